# Authenticode signatures (SHA-256, no time stamp: these machines have no
# network) of Windows binaries and packages, with Debian's osslsigncode.
# Included by the packaging steps; the settings are the build's
# (CARD_SIGN_CERT, CARD_SIGN_KEY, CARD_SIGN_PASSWORD_FILE), else the
# environment's of the same names. The key's passphrase, if any, is read by
# osslsigncode from the password file: it never is on a command line.

# card_signing_settings(<cert> <key> <password file>): the build's values given,
# or the environment's; sets CARD_SIGN_WITH to the three, or empty for none.
function(card_signing_settings cert key password_file)
  if(NOT cert AND NOT key)
    set(cert "$ENV{CARD_SIGN_CERT}")
    set(key "$ENV{CARD_SIGN_KEY}")
    set(password_file "$ENV{CARD_SIGN_PASSWORD_FILE}")
  endif()
  if(cert AND key)
    set(CARD_SIGN_WITH "${cert};${key};${password_file}" PARENT_SCOPE)
  else()
    set(CARD_SIGN_WITH "" PARENT_SCOPE)
  endif()
endfunction()

# card_sign_files(<settings> <file>...): signs each file in place.
function(card_sign_files settings)
  list(GET settings 0 cert)
  list(GET settings 1 key)
  list(GET settings 2 password_file)
  set(read_password "")
  if(password_file)
    set(read_password -readpass ${password_file})
  endif()
  foreach(file IN LISTS ARGN)
    execute_process(COMMAND osslsigncode sign -certs ${cert} -key ${key} ${read_password} -h sha256
                            -n "Citizen card middleware" -in ${file} -out ${file}.signed
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      file(REMOVE ${file}.signed)
      message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${out}")
    endif()
    file(RENAME ${file}.signed ${file})
  endforeach()
endfunction()
