# The scratch folder WORK that a cardread test runs in, for the scripts that
# include this: emptied, holding .\CardReader_QK.INI made from CONFIG ("" for
# none). A Linux cardread, native or emulated, gets a Windows directory of its
# own holding WINDOWS_CONFIG ("" for none), so that no copy from this
# machine's /etc is read; Wine's Windows directory lies in the test prefix.
# No device backend or trace is taken from the environment of the test run.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/windows)
if(NOT CONFIG STREQUAL "")
  string(REPLACE "\\n" "\n" config_text "${CONFIG}")
  file(WRITE ${WORK}/CardReader_QK.INI "${config_text}")
endif()
if(NOT PROGRAM MATCHES "\\.exe$")
  set(ENV{WINDIR} ${WORK}/windows)
  if(NOT "${WINDOWS_CONFIG}" STREQUAL "")
    string(REPLACE "\\n" "\n" config_text "${WINDOWS_CONFIG}")
    file(WRITE ${WORK}/windows/CardReader_QK.INI "${config_text}")
  endif()
endif()
unset(ENV{CARD_DEVICE_BACKEND})
unset(ENV{CARD_TRACE})
