# arm64 (aarch64) Linux desktops, cross-built with Debian's aarch64-linux-gnu
# compilers against an arm64 root of Debian's packages (libgcrypt, pcsc-lite,
# Qt 5), which scripts/arm64-root.sh unpacks into build/cache/ the first time:
# this machine's packages stay as they are. The programs run under qemu-user
# through scripts/with-arm64.sh.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Asked at every configure (and for each check CMake compiles): a moment
# when the folders are there; the root takes about 3 minutes the first time.
function(card_script_answer out script)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/${script} ${ARGN}
    OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/${script} failed (${status}); its messages are above")
  endif()
  set(${out} ${answer} PARENT_SCOPE)
endfunction()
card_script_answer(CARD_ARM64_CACHE arm64-root.sh)
card_script_answer(CARD_ARM64_QEMU qemu-user.sh aarch64)
set(CMAKE_SYSROOT ${CARD_ARM64_CACHE}/root)
# The Debian package names the packages of the arm64 libraries it needs.
set(CARD_DEBIAN_ARCHITECTURE arm64)
set(CARD_DPKG_DATABASE ${CARD_ARM64_CACHE}/dpkg)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs, and every arm64 program they start, run under qemu-user;
# with-arm64.sh is told the two folders, which it would look up each time.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env CARD_ARM64_QEMU=${CARD_ARM64_QEMU}
    CARD_ARM64_ROOT=${CMAKE_SYSROOT} ${CMAKE_CURRENT_LIST_DIR}/../scripts/with-arm64.sh)
