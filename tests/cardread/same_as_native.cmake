# A cross build's cardread (arm64, under its emulator) against this machine's
# cardread (x86_64): for every sample profile, read as scripts read it
# (labelled lines, --json, --qr --json), the same exit status and the same
# bytes on both streams. So that the two cannot agree on a failure, this
# machine's plain read of every sample that holds a card must succeed.
#   PROGRAM, EMULATOR (the cross build's), NATIVE (this machine's cardread),
#   PROFILES (folder of the sample profiles), DRIVER (the driver's file
#   name), WORK (scratch folder)
if(NOT EXISTS ${NATIVE})
  message(FATAL_ERROR "${NATIVE} is missing: build the preset linux-release first")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/windows)
file(WRITE ${WORK}/CardReader_QK.INI "[dllname_config]\ndllname=${DRIVER}\n[reader_config]\npsamid=1\nsipsamid=1\n")
# No copy of the configuration file from this machine's Windows directory.
set(ENV{WINDIR} ${WORK}/windows)
unset(ENV{CARD_DEVICE_BACKEND})
unset(ENV{CARD_TRACE})

# read(<prefix> <program...>): sets <prefix>_status, <prefix>_out, <prefix>_err.
macro(read prefix)
  execute_process(COMMAND ${ARGN} ${args} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE ${prefix}_status OUTPUT_VARIABLE ${prefix}_out ERROR_VARIABLE ${prefix}_err TIMEOUT 60)
endmacro()

set(failures "")
set(count 0)
file(GLOB samples ${PROFILES}/*.json)
foreach(sample IN LISTS samples)
  get_filename_component(name ${sample} NAME)
  file(READ ${sample} text)
  set(ENV{CARD_SIM_PROFILE} ${sample})
  foreach(arguments "" "--json" "--qr --json")
    separate_arguments(args NATIVE_COMMAND "${arguments}")
    read(native ${NATIVE})
    read(cross ${EMULATOR} ${PROGRAM})
    set(read "${name}, cardread ${arguments}")
    if(arguments STREQUAL "" AND text MATCHES "\"card\"[ \t\r\n]*:" AND NOT native_status EQUAL 0)
      list(APPEND failures "${read}: this machine's read failed (${native_status}): ${native_out}${native_err}")
    endif()
    foreach(part status out err)
      if(NOT native_${part} STREQUAL cross_${part})
        list(APPEND failures "${read}: ${part} differs\n--- this machine's\n${native_${part}}\n--- the cross build's\n${cross_${part}}")
      endif()
    endforeach()
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no sample profile in ${PROFILES}")
endif()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${count} reads, the same bytes from both builds")
file(REMOVE_RECURSE ${WORK})
