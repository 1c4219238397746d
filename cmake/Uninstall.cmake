# Takes an install away again, in script mode:
#   cmake -DMANIFEST=build/install_manifest.txt [-DPREFIX=DIR] -P Uninstall.cmake
# Removes exactly the files the last install listed in MANIFEST, and then
# the manifest. Folders stay, since others may share them (bin/, man1/).
# With PREFIX, every listed file must lie under it, or nothing is removed: a
# prefix that differs from the install's is a mistake to point out, not a
# reason to delete somewhere else.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)

if(PREFIX)
  get_filename_component(prefix "${PREFIX}" ABSOLUTE)
  foreach(file IN LISTS installed)
    string(FIND "${file}" "${prefix}/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "${file} is not under ${prefix}: the last install went elsewhere; "
                          "give its prefix (make uninstall PREFIX=...)")
    endif()
  endforeach()
endif()

foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
file(REMOVE "${MANIFEST}")
