# cmake -DWINE=<wine64> -DPROGRAM=<cardtest.exe> -DFOLDER=<scratch> -P check_no_display.cmake
# Started under Wine with no X display, the window program ends at once with
# a line that says why, instead of waiting for a display.
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" WINE "${WINE}")
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(WRITE ${FOLDER}/CardReader_QK.INI "[dllname_config]\ndllname=readerdrv.dll\n[reader_config]\npsamid=1\nsipsamid=1\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${WINE} ${PROGRAM}
                WORKING_DIRECTORY ${FOLDER} TIMEOUT 60
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${FOLDER})
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "cardtest.exe without a display: result '${rc}', expected 1\n${err}")
endif()
if(NOT err MATCHES "cardtest: the window cannot be created")
  message(FATAL_ERROR "cardtest.exe without a display said nothing about it:\n${err}")
endif()
message(STATUS "cardtest.exe without a display ends with 1: ${err}")
