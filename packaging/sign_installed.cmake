# Run at install (and so by CPack for the zip): signs every .exe and .dll
# installed into the programs' folder when the build or the environment gives
# a certificate (cmake/sign_file.cmake), and says in one line when not.
#   CARD_SIGN_CERT, CARD_SIGN_KEY, CARD_SIGN_PASSWORD_FILE, CARD_SIGN_FOLDER set before
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/sign_file.cmake)
card_signing_settings("${CARD_SIGN_CERT}" "${CARD_SIGN_KEY}" "${CARD_SIGN_PASSWORD_FILE}")
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${CARD_SIGN_FOLDER}")
if(CARD_SIGN_WITH)
  file(GLOB binaries ${folder}/*.dll ${folder}/*.exe)
  card_sign_files("${CARD_SIGN_WITH}" ${binaries})
  message(STATUS "Signed the programs and libraries of ${folder}")
else()
  message(STATUS "The programs and libraries of ${folder} are unsigned (no certificate given)")
endif()
