#!/usr/bin/env bash
# Prints the path of qemu-user's emulator for one architecture (i386,
# aarch64...), fetching Debian's qemu-user of bookworm-backports into
# build/cache/ the first time (62 MB; scripts/debs-cache.sh): version 10
# follows Wine's address hints, where bookworm's 7.2 takes a minute or more
# for each Wine process. Its libraries are this machine's.
#   qemu-user.sh ARCH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$(bash "$here/debs-cache.sh" --suite bookworm-backports --no-deps qemu-user qemu-user)
echo "$cache/root/usr/bin/qemu-$1"
