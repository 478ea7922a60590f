#!/bin/bash
# Runs a command where 32-bit Wine can run the i686 build, without touching
# this machine's packages: Debian's 32-bit Wine (wine32:i386 and what it
# needs, of the version of the 64-bit Wine here) is unpacked into a cache
# (scripts/debs-cache.sh) and laid over /usr in a private mount namespace.
# Where this machine cannot execute 32-bit code, qemu-user (from
# bookworm-backports, the same cache) runs it: registered in a binfmt_misc
# instance of the command's own user namespace (Linux 6.7 and later).
#
#   with-i686.sh [--probe] COMMAND [ARGS...]
#
# The way is the answer of scripts/probe-i686.sh (native or emulated). With
# --probe only qemu is set up (no Wine): the probe's own test. Needs root;
# everything it starts ends with the command (a PID namespace).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# qemu-user of bookworm-backports: version 10 follows Wine's address hints
# (bookworm's 7.2 takes a minute or more for each Wine process).
qemu_cache() { bash "$here/debs-cache.sh" --suite bookworm-backports --no-deps qemu-user qemu-user; }

# The i386 files laid over /usr: 32-bit Wine of the 64-bit Wine's version.
wine32_root() {
  local wine_version cache
  wine_version=$(dpkg-query -W -f '${Version}' wine64 2>/dev/null) ||
    { echo "with-i686.sh: wine64 is not installed: run bash scripts/setup.sh" >&2; return 1; }
  cache=$(bash "$here/debs-cache.sh" --arch i386 wine32-i386 "wine32=$wine_version" "libwine=$wine_version")
  # libwine's post-install step, skipped by unpacking: its zlib1.dll, marked
  # as a Wine built-in DLL, into the i386 Windows folder (without it, making
  # a prefix fails: "zlib1.dll ... not found", then c0000135).
  local in=$cache/root/usr/i686-w64-mingw32/lib/zlib1.dll
  local out=$cache/root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll
  if [[ ! -f $out ]]; then
    [[ -f $in ]] || { echo "with-i686.sh: $in is missing from the cache" >&2; return 1; }
    { head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } >"$out.partial"
    mv "$out.partial" "$out"
  fi
  echo "$cache/root"
}

if [[ "${CARD_I686_NAMESPACE:-}" != "inside" ]]; then
  probe_only=0
  if [[ ${1:-} == --probe ]]; then
    probe_only=1
    shift
    way=emulated
  else
    way=$(bash "$here/probe-i686.sh") || { echo "with-i686.sh: $way" >&2; exit 1; }
  fi
  command -v unshare >/dev/null || { echo "with-i686.sh: unshare (util-linux) is missing" >&2; exit 1; }
  export CARD_I686_NAMESPACE=inside CARD_I686=${way%% *} CARD_I686_QEMU="" CARD_I686_ROOT=""
  if [[ $CARD_I686 == emulated ]]; then
    CARD_I686_QEMU=$(qemu_cache)/root/usr/bin/qemu-i386
  fi
  ((probe_only)) || CARD_I686_ROOT=$(wine32_root)
  if [[ $CARD_I686 == emulated ]]; then
    # A user namespace of its own for a binfmt_misc instance of its own;
    # root is mapped to root, so files keep their owners.
    exec unshare --user --map-root-user --mount --pid --fork --kill-child --mount-proc bash "$0" "$@"
  fi
  exec unshare --mount --pid --fork --kill-child --mount-proc bash "$0" "$@"
fi

mount --make-rprivate /
if [[ -n $CARD_I686_QEMU ]]; then
  mount -t binfmt_misc card-binfmt /proc/sys/fs/binfmt_misc
  # i386 ELF executables and shared objects; F: the interpreter is opened
  # now, so it is found whatever the program's mounts; O: it gets the file
  # opened; P: it gets argv[0] as given.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:$CARD_I686_QEMU:OPF" >/proc/sys/fs/binfmt_misc/register
fi
if [[ -n $CARD_I686_ROOT ]]; then
  # The machine's own files first, the i386 ones where it has none.
  mount -t overlay card-i386 -o "lowerdir=/usr:$CARD_I686_ROOT/usr" /usr
  # The loader finds the i386 libraries through its cache, as after an
  # install: one for the machine's folders and theirs, over the machine's.
  cache_dir=$(mktemp -d /tmp/card-i686.XXXXXX)
  trap 'rm -rf "$cache_dir"' EXIT
  printf 'include /etc/ld.so.conf.d/*.conf\ninclude %s/etc/ld.so.conf.d/*.conf\n' "$CARD_I686_ROOT" >"$cache_dir/ld.so.conf"
  ldconfig -X -f "$cache_dir/ld.so.conf" -C "$cache_dir/ld.so.cache"
  mount --bind "$cache_dir/ld.so.cache" /etc/ld.so.cache
fi
# Run as a child: this shell, the namespace's first process, collects the
# processes the command leaves behind (Wine's server and services).
"$@"
