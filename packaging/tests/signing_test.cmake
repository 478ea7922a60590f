# Signs with a throw-away certificate made here (openssl; its key under a
# passphrase) what the build ships: the installed tree that the zip packs
# (cmake --install of the build, which signs as it installs) and the Windows
# Installer package made by its own script; then verifies every signature
# with osslsigncode, and that the passphrase was never shown.
#   -DBUILD_DIR= -DSCRATCH= -DMSI_SCRIPT= -DMSI_ARGUMENTS=<-D settings of the package's build>
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
string(RANDOM LENGTH 24 passphrase)
file(WRITE ${SCRATCH}/passphrase.txt "${passphrase}\n")
execute_process(COMMAND openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Citizen card test signing"
                        -addext extendedKeyUsage=codeSigning -keyout ${SCRATCH}/key.pem -out ${SCRATCH}/cert.pem
                        -passout file:${SCRATCH}/passphrase.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "openssl could not make a certificate:\n${out}")
endif()
set(ENV{CARD_SIGN_CERT} ${SCRATCH}/cert.pem)
set(ENV{CARD_SIGN_KEY} ${SCRATCH}/key.pem)
set(ENV{CARD_SIGN_PASSWORD_FILE} ${SCRATCH}/passphrase.txt)

set(shown "")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/zip
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(APPEND shown "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the signed install failed:\n${out}")
endif()
set(msi_arguments ${MSI_ARGUMENTS})
execute_process(COMMAND ${CMAKE_COMMAND} ${msi_arguments} -DSTAGE=${SCRATCH}/stage -DOUTPUT=${SCRATCH}/signed.msi
                        -P ${MSI_SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(APPEND shown "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the signed package failed:\n${out}")
endif()

set(failures "")
file(GLOB zip_binaries ${SCRATCH}/zip/bin/*.dll ${SCRATCH}/zip/bin/*.exe)
file(GLOB_RECURSE msi_binaries ${SCRATCH}/stage/*.dll ${SCRATCH}/stage/*.exe)
list(LENGTH zip_binaries zip_count)
list(LENGTH msi_binaries msi_count)
# cardapp, readerdrv, mt_32, mthy_32, cardread, cardd, cardtest; and the custom actions' DLL.
if(zip_count LESS 7 OR msi_count LESS 8)
  list(APPEND failures "only ${zip_count} binaries installed and ${msi_count} staged")
endif()
foreach(file IN LISTS zip_binaries msi_binaries ITEMS ${SCRATCH}/signed.msi)
  execute_process(COMMAND osslsigncode verify -CAfile ${SCRATCH}/cert.pem -in ${file}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Signature verification: ok" OR NOT out MATCHES "Message digest algorithm *: SHA256")
    list(APPEND failures "${file}: no valid SHA-256 signature:\n${out}")
  endif()
endforeach()
string(FIND "${shown}" "${passphrase}" at)
if(NOT at EQUAL -1)
  list(APPEND failures "the key's passphrase was shown")
endif()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${zip_count} installed and ${msi_count} packed binaries and the package: signed and verified")
