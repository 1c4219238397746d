# Installing like a package: `cmake --install build [--prefix DIR]`, and
# taking it away again with `make uninstall`, which removes what the last
# install wrote (build/install_manifest.txt).
#
#   bin/                         duvoread, duvostat, duvoread-window (when built)
#   share/man/man1/              a man page for each program installed
#   share/applications/          the desktop entry for duvoread-window
#   share/icons/hicolor/NxN/apps its icon, drawn at build time by tools/icongen
#   share/systemd/user/          the daily collect into the history and the report after it
#   share/duvoread/web/          the viewer's web page, when `make web` has built it, where
#                                duvostat report finds it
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

  # The icon, a small activity chart drawn for each size by tools/icongen
  # through the program's own PNG writer: the same bytes at every build.
  add_executable(duvo_icongen ${PROJECT_SOURCE_DIR}/tools/icongen/icongen.cpp)
  duvo_set_options(duvo_icongen)
  target_link_libraries(duvo_icongen PRIVATE platform_host)
  set_target_properties(duvo_icongen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icon_files)
  foreach(size ${icon_sizes})
    list(APPEND icon_files ${icon_dir}/hicolor/${size}x${size}/apps/duvoread-window.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icon_files}
    COMMAND duvo_icongen ${icon_dir} ${icon_sizes}
    DEPENDS duvo_icongen
    COMMENT "Drawing duvoread-window's icons"
    VERBATIM)
  add_custom_target(window_icons ALL DEPENDS ${icon_files})
  install(DIRECTORY ${icon_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# The viewer's web page is an emscripten build of its own (scripts/build-web,
# `make web`), into BUILD/web-files; installed when it is there.
install(DIRECTORY ${CMAKE_BINARY_DIR}/web-files/ DESTINATION ${CMAKE_INSTALL_DATADIR}/duvoread/web OPTIONAL)

# The daily collect into the history, and the report rewritten after it,
# as systemd user units. share/systemd/user is where the user manager looks
# under /usr/local as under ~/.local; a distribution's package puts them in
# lib/systemd/user. The units name the installed duvostat and its manual
# page by where this install puts them, whatever its prefix: the user
# manager's PATH and man's search path know neither ~/.local nor /opt.
set(DUVOREAD_SYSTEMD_USER_UNIT_DIR ${CMAKE_INSTALL_DATADIR}/systemd/user CACHE STRING
    "Where the systemd user units go, under the install prefix")
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  # A percent sign starts a specifier in a unit file.
  string(REPLACE \"%\" \"%%\" prefix \"\${prefix}\")
  set(DUVOSTAT \"\${prefix}/${CMAKE_INSTALL_BINDIR}/duvostat\")
  if(prefix STREQUAL \"/usr\")
    set(DOCUMENTATION \"Documentation=man:duvostat(1)\")
  elseif(prefix MATCHES \"[ \\t]\")
    set(DOCUMENTATION \"\")
  else()
    set(DOCUMENTATION \"Documentation=man:\${prefix}/${CMAKE_INSTALL_MANDIR}/man1/duvostat.1\")
  endif()
  foreach(unit duvoread-collect.service duvoread-collect.timer duvoread-report.service)
    configure_file(\"${PROJECT_SOURCE_DIR}/share/\${unit}\" \"${CMAKE_CURRENT_BINARY_DIR}/units/\${unit}\" @ONLY)
    file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/units/\${unit}\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${DUVOREAD_SYSTEMD_USER_UNIT_DIR}\")
  endforeach()
")

# `cmake --build build --target uninstall`: every file the last install
# listed, then the folders it made that are left empty. Nothing else.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing what the last install wrote"
  VERBATIM)
