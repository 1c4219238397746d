# The one place that says how DuvoRead's own code is compiled and linked.

# The libraries the programs link, zlib, libpng, tinfo and the C++ runtime
# (and libsixel for the tests), are linked from their static archives where
# the system has them: a sysop starts the viewer at every look at the board,
# often over SSH, and each shared library a program maps costs its start
# time before main (the bench's start-time rows put both linkings side by
# side). The price is that a security fix to one of them needs a rebuild to
# reach DuvoRead, so a distribution's package links them all shared (OFF),
# as debian/rules does.
option(DUVOREAD_STATIC_LIBRARIES "Link zlib, libpng, tinfo and the C++ runtime statically where their archives are installed" ON)

function(duvo_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(DUVOREAD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12's optimiser warns about overlapping copies inside std::string's own
  # code ("text" + string, assigning a literal) that cannot happen: GCC bug
  # 105329, fixed in GCC 13.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Sanitizers instrument every target, libraries included, so a fault is
# caught where it happens rather than where it surfaces.
if(DUVOREAD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
