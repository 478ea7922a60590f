# Makes the Windows Installer package: stages the files where the WiX source
# names them, runs wixl, then adds with msibuild what wixl cannot write. With a
# certificate (the build's, or the environment's) the staged programs and
# libraries, the custom actions' DLL included, are signed before they are
# packed, and the package after.
#   -DWIXL= -DMSIBUILD= -DMSIINFO= -DWXS= -DSTAGE= -DFILES=<from|to;...> -DOUTPUT=
#   [-DSIGN_CERT= -DSIGN_KEY= -DSIGN_PASSWORD_FILE=]
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/sign_file.cmake)
card_signing_settings("${SIGN_CERT}" "${SIGN_KEY}" "${SIGN_PASSWORD_FILE}")

# run(<what> <program> <arguments...>); query(<what> <SQL>), whose text may hold semicolons.
function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
endfunction()

function(query what sql)
  execute_process(COMMAND ${MSIBUILD} ${partial} -q "${sql}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "msibuild (${what}) failed: ${sql}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${STAGE})
set(files ${FILES})
foreach(pair IN LISTS files)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  get_filename_component(folder ${STAGE}/${to} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${from} ${STAGE}/${to})
endforeach()

file(GLOB_RECURSE binaries ${STAGE}/*.dll ${STAGE}/*.exe)
if(CARD_SIGN_WITH)
  card_sign_files("${CARD_SIGN_WITH}" ${binaries})
endif()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
set(partial ${OUTPUT}.partial)
file(REMOVE ${partial})
run(wixl ${WIXL} --arch x86 -o ${partial} ${WXS})
# wixl drops Property/@Secure: the public properties that reach the
# installation from the command line or a user interface join its own list.
execute_process(COMMAND ${MSIINFO} export ${partial} Property OUTPUT_VARIABLE properties RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT properties MATCHES "\nSecureCustomProperties\t([^\r\n]*)")
  message(FATAL_ERROR "${partial}: no SecureCustomProperties from wixl")
endif()
set(secure "${CMAKE_MATCH_1};PORT;ALLOWED_ORIGINS;DEVICE_BACKEND;STANDIN")
query(SecureCustomProperties
    "UPDATE `Property` SET `Value` = '${secure}' WHERE `Property` = 'SecureCustomProperties'")
# wixl has no component conditions: STANDIN=0 keeps our stand-in out.
query("component conditions"
    "UPDATE `Component` SET `Condition` = 'STANDIN<>\"0\"' WHERE `Component` = 'StandInReader' OR `Component` = 'StandInScanner'")
# wixl puts every custom action after InstallFinalize: the settings are
# prepared right after AppSearch (before anything is written, and before the
# component conditions are evaluated), written after InstallFiles and before
# the service starts (its rollback scheduled just before it), and removed
# before RemoveFiles.
foreach(place "PrepareSettings|51" "UndoSettings|4001" "WriteSettings|4002" "RemoveSettings|3401")
  string(REPLACE "|" ";" place "${place}")
  list(GET place 0 action)
  list(GET place 1 sequence)
  query("the place of ${action}" "UPDATE `InstallExecuteSequence` SET `Sequence` = ${sequence} WHERE `Action` = '${action}'")
endforeach()
# wixl has no RemoveFile element: the service's log files go at uninstall.
foreach(log cardd.log cardd.log.1)
  string(MAKE_C_IDENTIFIER "${log}" key)
  query("removal of ${log}" "INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `FileName`, `DirProperty`, `InstallMode`) VALUES ('Remove_${key}', 'ServiceLog', '${log}', 'LogFolder', 2)")
endforeach()
# Texts that are not ASCII: wixl drops them, so they come here, in the
# package's code page (936, GBK), which Chinese Windows reads.
file(WRITE ${STAGE}/_ForceCodepage.idt "\r\n\r\n936\t_ForceCodepage\r\n")
run("msibuild (code page)" ${MSIBUILD} ${partial} -i _ForceCodepage.idt)
query("menu folder" "UPDATE `Directory` SET `DefaultDir` = '市民卡' WHERE `Directory` = 'MenuFolder'")
query("test window's menu entry" "UPDATE `Shortcut` SET `Name` = '市民卡测试' WHERE `Shortcut` = 'TestWindowShortcut'")
query("diagnosis's menu entry" "UPDATE `Shortcut` SET `Name` = '读卡诊断' WHERE `Shortcut` = 'DiagnoseShortcut'")
get_filename_component(name ${OUTPUT} NAME)
if(CARD_SIGN_WITH)
  card_sign_files("${CARD_SIGN_WITH}" ${partial})
  message(STATUS "${name}: signed, with its programs and libraries")
else()
  message(STATUS "${name}: unsigned (no certificate given)")
endif()
file(RENAME ${partial} ${OUTPUT})
