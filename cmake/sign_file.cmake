# Authenticode signature (SHA-256, no time stamp: these machines have no
# network) of a Windows binary or package, with Debian's osslsigncode.
#   cmake -DFILE=... -DCERT=... -DKEY=... [-DPASSWORD_FILE=...] -P sign_file.cmake
# or include() it and call card_sign_file(). The key's passphrase, if any, is
# read by osslsigncode from PASSWORD_FILE: it never is on a command line.
function(card_sign_file file cert key password_file)
  set(read_password "")
  if(password_file)
    set(read_password -readpass ${password_file})
  endif()
  execute_process(COMMAND osslsigncode sign -certs ${cert} -key ${key} ${read_password} -h sha256
                          -n "Citizen card middleware" -in ${file} -out ${file}.signed
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(REMOVE ${file}.signed)
    message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${out}")
  endif()
  file(RENAME ${file}.signed ${file})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  card_sign_file("${FILE}" "${CERT}" "${KEY}" "${PASSWORD_FILE}")
endif()
