#!/usr/bin/env bash
# Prints the folder of the arm64 root that the linux-arm64 preset builds
# against and runs over, fetching it the first time (about 110 MB, 560 MB
# unpacked): Debian's arm64 packages of the libraries the build links
# (libgcrypt, pcsc-lite, Qt 5 Widgets) with everything they need at run time,
# unpacked into build/cache/ by scripts/debs-cache.sh, never installed. The
# folder holds root/ (the files) and dpkg/ (a database in which those
# packages own them, for dpkg-shlibdeps). The compilers are Debian's
# aarch64-linux-gnu cross compilers, with C and C++ libraries of their own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/debs-cache.sh" --arch arm64 --dpkg-database arm64-root \
  libgcrypt20-dev libgpg-error-dev libpcsclite-dev qtbase5-dev
