# Installing like a package: `cmake --install build [--prefix DIR]`.
#
#   bin/                      duvoread, duvostat, duvoread-window (when built)
#   share/man/man1/           a man page for each program installed
#   share/applications/       the desktop entry for duvoread-window
#   share/systemd/user/       the daily collect into the history (service and timer)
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

# The daily collect into the history, as a systemd user service and timer
# (share/systemd/user is where the user manager looks, under /usr/local as
# under ~/.local). The service names the installed duvostat, whatever
# prefix the install is given.
install(FILES ${PROJECT_SOURCE_DIR}/share/duvoread-collect.timer DESTINATION ${CMAKE_INSTALL_DATADIR}/systemd/user)
install(CODE "
  set(DUVOSTAT \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/duvostat\")
  configure_file(\"${PROJECT_SOURCE_DIR}/share/duvoread-collect.service\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/duvoread-collect.service\" @ONLY)
  file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/duvoread-collect.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/systemd/user\")
")
