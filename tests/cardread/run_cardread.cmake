# Runs cardread once in a scratch folder and checks its exit status and output.
#   PROGRAM, EMULATOR (may be empty), WORK (scratch folder), ARGS (list),
#   CONFIG (text of .\CardReader_QK.INI, "" for none), PROFILE (simulator profile, "" for the built-in),
#   EXIT (expected status), STDOUT, STDERR (regular expressions; "" for no check),
#   STDERR_LINES (expected number of lines on standard error, "" for no check)
include(${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cmake)
set(ENV{CARD_SIM_PROFILE} "${PROFILE}")
separate_arguments(args NATIVE_COMMAND "${ARGS}")
# Standard input is no console, as for a script: --pause must not wait.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${args}
  WORKING_DIRECTORY ${WORK} INPUT_FILE /dev/null
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
# Both streams are taken as they come, also under Wine: nothing but
# cardread's own output may appear on them.
set(failures "")
if(NOT status STREQUAL "${EXIT}")
  list(APPEND failures "exit status ${status}, expected ${EXIT}")
endif()
if(NOT STDOUT STREQUAL "" AND NOT out MATCHES "${STDOUT}")
  list(APPEND failures "standard output does not match ${STDOUT}")
endif()
if(NOT STDERR STREQUAL "" AND NOT err MATCHES "${STDERR}")
  list(APPEND failures "standard error does not match ${STDERR}")
endif()
if(NOT STDERR_LINES STREQUAL "")
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  if(NOT lines EQUAL STDERR_LINES)
    list(APPEND failures "${lines} lines on standard error, expected ${STDERR_LINES}")
  endif()
endif()
if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "cardread ${ARGS}:\n  ${text}\n--- stdout\n${out}--- stderr\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
