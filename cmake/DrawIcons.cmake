# Draws duvoread-window's desktop icons from the program's own title screen,
# in script mode at build time:
#   cmake -DHEADLESS=build/duvoread-headless -DCONVERT=convert -DOUTPUT=DIR -P DrawIcons.cmake
# The headless viewer runs on a board of its own (the title does not depend
# on the data) and writes the title as its first frame, 640x200; ImageMagick
# gives it back the PC screen's 4:3 shape and fits it, centred on a clear
# square, into each size of the hicolor theme:
#   DIR/hicolor/NxN/apps/duvoread-window.png
set(sizes 16 24 32 48 64 128 256)
set(work ${OUTPUT}/title)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/frames)
file(WRITE ${work}/DuvoRead.Cfg "Icon\r\nIcon\r\n.\r\n1\r\n")
string(REPEAT " " 1125 day_table)
file(WRITE ${work}/DUVO.DAT "${day_table}")
# Enter leaves the title, x the record screen.
file(WRITE ${work}/keys "\nx")

execute_process(COMMAND ${HEADLESS} frames WORKING_DIRECTORY ${work} INPUT_FILE ${work}/keys
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS ${work}/frames/001.png)
  message(FATAL_ERROR "the title screen could not be drawn for the icons (exit ${result}): ${errors}")
endif()

foreach(size ${sizes})
  math(EXPR picture_height "${size} * 3 / 4")
  set(folder ${OUTPUT}/hicolor/${size}x${size}/apps)
  file(MAKE_DIRECTORY ${folder})
  # The PC's pixels stretched to 4:3 with no blending, then averaged down.
  execute_process(
    COMMAND ${CONVERT} ${work}/frames/001.png -filter point -resize 640x480! -filter Box
            -resize ${size}x${picture_height}! -background none -gravity center -extent ${size}x${size}
            PNG32:${folder}/duvoread-window.png
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${size}x${size} icon could not be made: ${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE ${work})
