#!/usr/bin/env bash
# Tells how this machine can execute 32-bit x86 programs (Wine's 32-bit
# loader needs that to run the i686 build), in one line on the standard output:
#   native               it executes them itself
#   emulated (qemu ...)  it refuses them, but qemu-user i386 runs them in a
#                        binfmt_misc instance of a private user namespace
#   none: REASON         neither
# The test is a 93-byte i386 Linux program that only exits, run directly and
# then, where that fails, through scripts/with-i686.sh --probe (which fetches
# qemu-user into build/cache/ the first time). Exit status 0 for native or
# emulated, 1 for none.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
# ELF header, one program header loading the file at 0x08048000, then
# mov eax, 1; xor ebx, ebx; int 0x80 (exit 0).
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$probe"
printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00' >>"$probe"
printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' >>"$probe"
printf '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' >>"$probe"
printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >>"$probe"
chmod +x "$probe"
if native=$("$probe" 2>&1); then
  echo "native"
  exit 0
fi
native=${native##*: }
refused="this machine cannot execute 32-bit code (${native:-it exits with an error})"

# binfmt_misc has an instance per user namespace from Linux 6.7 on.
if ! unshare --user --map-root-user --mount mount -t binfmt_misc probe /proc/sys/fs/binfmt_misc 2>/dev/null; then
  echo "none: $refused, and no binfmt_misc instance of its own can be mounted in a user namespace for qemu-user (Linux $(uname -r); 6.7 or later is needed)"
  exit 1
fi
if ! emulated=$(bash "$here/with-i686.sh" --probe "$probe" 2>&1); then
  echo "none: $refused, and qemu-user i386 could not run it either: $(tail -n 1 <<<"$emulated")"
  exit 1
fi
qemu_version=$(bash "$here/with-i686.sh" --probe bash -c '"$CARD_I686_QEMU" --version' 2>/dev/null | sed -n 's/^qemu-i386 version \([^ ]*\).*/\1/p')
echo "emulated (qemu-user ${qemu_version:-i386} in private namespaces; $refused)"
