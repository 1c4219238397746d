# Installing like a package: `cmake --install build [--prefix DIR]`.
#
#   bin/                      duvoread, duvostat, duvoread-window (when built)
#   share/man/man1/           a man page for each program installed
#   share/applications/       the desktop entry for duvoread-window
#
# The demo board and the tests are not installed.
include(GNUInstallDirs)

install(TARGETS duvoread duvostat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/duvoread.1 ${PROJECT_SOURCE_DIR}/man/duvostat.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The window program, its page and its menu entry come together, so that a
# desktop never lists a program that is not there.
if(TARGET duvoread-window)
  install(TARGETS duvoread-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/duvoread-window.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/share/duvoread-window.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
