# Code signing of the Windows deliverables: given a certificate and its key
# (cache variables, or the environment at the first configure), every shipped
# .exe and .dll is signed when it is linked, so the zip and the Windows
# Installer package carry signed copies, and the package is signed too.
set(CARD_SIGN_CERT "$ENV{CARD_SIGN_CERT}" CACHE FILEPATH "Code-signing certificate (PEM or DER); empty: unsigned")
set(CARD_SIGN_KEY "$ENV{CARD_SIGN_KEY}" CACHE FILEPATH "Private key of the code-signing certificate")
set(CARD_SIGN_PASSWORD_FILE "$ENV{CARD_SIGN_PASSWORD_FILE}" CACHE FILEPATH
    "File holding the private key's passphrase, if it has one (the passphrase itself is never a build setting)")
if(CARD_SIGN_CERT AND CARD_SIGN_KEY)
  set(CARD_SIGNING ON)
  message(STATUS "Windows binaries and package: signed with ${CARD_SIGN_CERT}")
else()
  set(CARD_SIGNING OFF)
  message(STATUS "Windows binaries and package: unsigned (no CARD_SIGN_CERT and CARD_SIGN_KEY)")
endif()
# What build_msi.cmake and other scripts take to sign with the same settings.
set(CARD_SIGN_ARGUMENTS -DSIGN_CERT=${CARD_SIGN_CERT} -DSIGN_KEY=${CARD_SIGN_KEY}
    -DSIGN_PASSWORD_FILE=${CARD_SIGN_PASSWORD_FILE})

# card_sign(<target>...): signs each target's file right after it is linked.
function(card_sign)
  if(NOT CARD_SIGNING)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DCERT=${CARD_SIGN_CERT} -DKEY=${CARD_SIGN_KEY}
              -DPASSWORD_FILE=${CARD_SIGN_PASSWORD_FILE} -P ${CMAKE_SOURCE_DIR}/cmake/sign_file.cmake
      COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
      VERBATIM)
  endforeach()
endfunction()
