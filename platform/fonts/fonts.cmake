# The built-in fonts and graphics images. tools/fontgen, a small C++ program
# built first, turns Debian's font files into one generated source that the
# platform library compiles in, so the program reads no font file at run time.
find_package(ZLIB REQUIRED)

# Order matters: it is the generator's argument order.
set(duvo_font_files
  /usr/share/consolefonts/Uni2-VGA8.psf.gz      # console-setup-linux: the 8x8 default font
  /usr/share/consolefonts/default8x16.psf.gz    # console-data: the 8x16 VGA font, and 8x8 fill-ins
  /usr/share/hershey-fonts/rowmant.jhf          # hershey-fonts-data: Triplex
  /usr/share/hershey-fonts/rowmans.jhf          #   Small
  /usr/share/hershey-fonts/futural.jhf          #   SansSerif
  /usr/share/hershey-fonts/gothgbt.jhf)         #   Gothic
foreach(font_file ${duvo_font_files})
  if(NOT EXISTS ${font_file})
    message(FATAL_ERROR "${font_file} is missing: run scripts/install-deps")
  endif()
endforeach()

file(GLOB fontgen_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/fontgen/*.cpp)
add_executable(duvo_fontgen ${fontgen_sources} ${PROJECT_SOURCE_DIR}/platform/cp437.cpp)
duvo_set_options(duvo_fontgen)
target_link_libraries(duvo_fontgen PRIVATE ZLIB::ZLIB)
set_target_properties(duvo_fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(duvo_generated_fonts ${CMAKE_CURRENT_BINARY_DIR}/generated/built_in_fonts.cpp)
add_custom_command(
  OUTPUT ${duvo_generated_fonts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND duvo_fontgen ${duvo_generated_fonts} ${duvo_font_files}
  DEPENDS duvo_fontgen ${duvo_font_files}
  COMMENT "Generating the built-in fonts and graphics images"
  VERBATIM)
target_sources(platform PRIVATE ${duvo_generated_fonts})
