# The libraries that make pictures: libpng and zlib (every program), and
# libsixel, which only the tests and the bench link, to read sixel back: the
# terminal program writes its sixel itself, and its cell mosaic is its own
# (only the bench's anchor links chafa).
#
# They are linked from their static archives where the system has them and
# DUVOREAD_STATIC_LIBRARIES is on (DuvoOptions.cmake says why): each shared
# library a program maps costs it about a tenth of a millisecond before
# main, for the terminal program's six more than drawing its first screen.
#
# Each becomes an interface target: duvo_png, and duvo_sixel where the
# tests or the bench are built.
find_package(Threads REQUIRED)

# Sets `out` to the archives lib<name>.a for `names`, in order, or to nothing
# if any is missing.
function(duvo_find_archives out)
  set(archives "")
  foreach(name IN LISTS ARGN)
    find_library(DUVO_ARCHIVE_${name} NAMES lib${name}.a)
    if(NOT DUVO_ARCHIVE_${name})
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND archives ${DUVO_ARCHIVE_${name}})
  endforeach()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# duvo_picture_library(target INCLUDES <dirs> ARCHIVES <names> SHARED <target>)
function(duvo_picture_library target)
  cmake_parse_arguments(PICTURE "" "SHARED" "INCLUDES;ARCHIVES;EXTRA" ${ARGN})
  add_library(${target} INTERFACE)
  set(archives "")
  if(DUVOREAD_STATIC_LIBRARIES)
    duvo_find_archives(archives ${PICTURE_ARCHIVES})
  endif()
  if(archives)
    target_include_directories(${target} SYSTEM INTERFACE ${PICTURE_INCLUDES})
    target_link_libraries(${target} INTERFACE ${archives} ${PICTURE_EXTRA} m)
    message(STATUS "${target}: static (${PICTURE_ARCHIVES})")
  else()
    target_link_libraries(${target} INTERFACE ${PICTURE_SHARED})
    message(STATUS "${target}: shared")
  endif()
endfunction()

duvo_picture_library(duvo_png INCLUDES ${PNG_INCLUDE_DIRS} ARCHIVES png16 z SHARED PNG::PNG)
# zopfli (no pkg-config file): the kitty PNG of every screen but the title,
# and the title's own, made at build time.
find_path(ZOPFLI_INCLUDE_DIR zopfli/zopfli.h REQUIRED)
find_library(ZOPFLI_SHARED_LIBRARY NAMES zopfli REQUIRED)
duvo_picture_library(duvo_zopfli INCLUDES ${ZOPFLI_INCLUDE_DIR} ARCHIVES zopfli SHARED ${ZOPFLI_SHARED_LIBRARY})
if(DUVOREAD_TESTS OR DUVOREAD_BENCH)
  pkg_check_modules(SIXEL REQUIRED IMPORTED_TARGET libsixel)
  duvo_picture_library(duvo_sixel INCLUDES ${SIXEL_INCLUDE_DIRS} ARCHIVES sixel SHARED PkgConfig::SIXEL)
endif()
