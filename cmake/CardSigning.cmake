# Code signing of the shipped Windows files: given a certificate and its key
# (these cache variables, or the environment's variables of the same names,
# at configure or when the packages are made), every .exe and .dll of the zip
# and of the Windows Installer package is signed as it is packed
# (cmake/sign_file.cmake), and the package itself too. The build folder's
# own binaries, which the tests run, stay as linked.
set(CARD_SIGN_CERT "$ENV{CARD_SIGN_CERT}" CACHE FILEPATH "Code-signing certificate (PEM); empty: unsigned")
set(CARD_SIGN_KEY "$ENV{CARD_SIGN_KEY}" CACHE FILEPATH "Private key of the code-signing certificate")
set(CARD_SIGN_PASSWORD_FILE "$ENV{CARD_SIGN_PASSWORD_FILE}" CACHE FILEPATH
    "File holding the private key's passphrase, if it has one (the passphrase itself is never a build setting)")
if(CARD_SIGN_CERT AND CARD_SIGN_KEY)
  message(STATUS "Windows binaries and package: signed with ${CARD_SIGN_CERT}")
else()
  message(STATUS "Windows binaries and package: unsigned (no CARD_SIGN_CERT and CARD_SIGN_KEY)")
endif()
set(CARD_SIGN_ARGUMENTS -DSIGN_CERT=${CARD_SIGN_CERT} -DSIGN_KEY=${CARD_SIGN_KEY}
    -DSIGN_PASSWORD_FILE=${CARD_SIGN_PASSWORD_FILE})
