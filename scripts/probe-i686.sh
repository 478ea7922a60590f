#!/usr/bin/env bash
# Tells whether this machine can execute 32-bit x86 programs (Wine's 32-bit
# loader needs that to run the i686 test programs). Runs a 93-byte i386 Linux
# program that only exits. Exit status 0 when it runs; otherwise 1, with the
# reason on the standard output.
set -uo pipefail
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
if reason=$("$probe" 2>&1); then
  exit 0
fi
reason=${reason##*: }
echo "this machine cannot execute 32-bit code (${reason:-exit status $?})"
exit 1
