#!/usr/bin/env bash
# Runs a command where this x86_64 machine runs arm64 (aarch64) Linux
# programs as an arm64 desktop with Debian's libraries would: qemu-user's
# qemu-aarch64 (scripts/qemu-user.sh) is registered in a binfmt_misc instance
# of the command's own user namespace (Linux 6.7 and later), and the arm64
# root (scripts/arm64-root.sh) is laid under /usr in a private mount
# namespace, where this machine has no file of its own (its libraries in
# /usr/lib/aarch64-linux-gnu, its loader /usr/lib/ld-linux-aarch64.so.1).
# The command and whatever it starts run there: x86_64 programs natively,
# arm64 ones emulated. Nothing of the machine changes.
#
#   with-arm64.sh COMMAND [ARGS...]
#   with-arm64.sh --probe
#
# --probe prints in one line how arm64 programs run here, from a 132-byte
# arm64 program that only exits: "emulated (qemu-user VERSION in private
# namespaces)", or "none: REASON" with status 1.
#
# This is also the emulator of the linux-arm64 preset
# (CMAKE_CROSSCOMPILING_EMULATOR): each test program runs through it, and a
# command already inside is only started. The preset names the emulator and
# the root (CARD_ARM64_QEMU, CARD_ARM64_ROOT), which are otherwise looked up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

case ${CARD_ARM64_NAMESPACE:-} in
  inside)
    exec "$@"
    ;;
  entering)
    mount --make-rprivate /
    mount -t binfmt_misc card-binfmt /proc/sys/fs/binfmt_misc
    # arm64 ELF executables and shared objects, as Debian's qemu-user-binfmt
    # registers them; F: the interpreter is opened now, so it is found
    # whatever the program's mounts; O: it gets the file opened; P: it gets
    # argv[0] as given.
    magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-aarch64:M::$magic:$mask:$CARD_ARM64_QEMU:OPF" >/proc/sys/fs/binfmt_misc/register
    # The machine's own files first, the arm64 root's where it has none.
    mount -t overlay card-arm64 -o "lowerdir=/usr:$CARD_ARM64_ROOT/usr" /usr
    export CARD_ARM64_NAMESPACE=inside
    exec "$@"
    ;;
esac

if [[ ${1:-} == --probe ]]; then
  probe=$(mktemp)
  trap 'rm -f "$probe"' EXIT
  # ELF header, one program header loading the file at 0x400000, then
  # mov x0, #0; mov x8, #93 (exit); svc #0.
  printf '\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$probe"
  printf '\x02\x00\xb7\x00\x01\x00\x00\x00\x78\x00\x40\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x40\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x00\x00\x00\x00\x40\x00\x38\x00\x01\x00\x00\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x01\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x84\x00\x00\x00\x00\x00\x00\x00\x84\x00\x00\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x00\x10\x00\x00\x00\x00\x00\x00' >>"$probe"
  printf '\x00\x00\x80\xd2\xa8\x0b\x80\xd2\x01\x00\x00\xd4' >>"$probe"
  chmod +x "$probe"
  if ! unshare --user --map-root-user --mount mount -t binfmt_misc probe /proc/sys/fs/binfmt_misc 2>/dev/null; then
    echo "none: no binfmt_misc instance of its own can be mounted in a user namespace for qemu-user (Linux $(uname -r); 6.7 or later is needed)"
    exit 1
  fi
  if ! out=$(bash "$0" "$probe" 2>&1); then
    echo "none: qemu-user could not run an arm64 program: $(tail -n 1 <<<"$out")"
    exit 1
  fi
  qemu_version=$("$(bash "$here/qemu-user.sh" aarch64)" --version | sed -n 's/^qemu-aarch64 version \([^ ]*\).*/\1/p')
  echo "emulated (qemu-user $qemu_version in private namespaces)"
  exit 0
fi

command -v unshare >/dev/null || { echo "with-arm64.sh: unshare (util-linux) is missing" >&2; exit 1; }
[[ -n ${CARD_ARM64_QEMU:-} ]] || CARD_ARM64_QEMU=$(bash "$here/qemu-user.sh" aarch64)
[[ -n ${CARD_ARM64_ROOT:-} ]] || CARD_ARM64_ROOT=$(bash "$here/arm64-root.sh")/root
export CARD_ARM64_NAMESPACE=entering CARD_ARM64_QEMU CARD_ARM64_ROOT
# root is mapped to root, so files keep their owners.
exec unshare --user --map-root-user --mount bash "$0" "$@"
