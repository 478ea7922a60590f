#!/usr/bin/env bash
# A Debian trixie root for the Windows build against a real pcscd: Wine 10
# (whose winscard reaches pcsc-lite; bookworm's Wine 8 has only a stub),
# pcscd and the virtual reader of vsmartcard-vpcd. Made with debootstrap
# (minbase) and apt inside it, in a private mount namespace; this machine's
# own apt sources are never touched (trixie's libc must not come near it).
#
#   trixie-root.sh        prints the root's folder, making it first when missing
#
# Cached in build/cache/trixie-KEY, keyed by the mirror and the package list:
# a second run finds it at once. Cold: about 5 minutes, 370 MB downloaded.
# CARD_DEBIAN_MIRROR chooses the mirror.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
mirror=${CARD_DEBIAN_MIRROR:-http://deb.debian.org/debian}
packages=(wine64 pcscd vsmartcard-vpcd locales)

key=$(printf '%s\n' "layout 1" "trixie" "$mirror" "${packages[@]}" | sha256sum | cut -c1-12)
cache=$root_dir/build/cache/trixie-$key
if [[ -f $cache/complete ]]; then
  echo "$cache/root"
  exit 0
fi
mkdir -p "$root_dir/build/cache"
exec 9>"$cache.lock"
flock 9
if [[ -f $cache/complete ]]; then
  echo "$cache/root"
  exit 0
fi

say() { echo "trixie-root: $*" >&2; }
for tool in debootstrap unshare chroot; do
  command -v "$tool" >/dev/null || { say "$tool is missing: run bash scripts/setup.sh"; exit 1; }
done
((EUID == 0)) || { say "making the root needs root (debootstrap, chroot)"; exit 1; }

started=$SECONDS
rm -rf "$cache"
mkdir -p "$cache"
log=$cache/make.log
say "making a Debian trixie root with ${packages[*]} in build/cache/trixie-$key (about 5 minutes)"
# In a mount namespace of its own: /proc and /dev of the chroot go away with it.
status=0
unshare --mount --pid --fork --kill-child -- bash -s "$cache/root" "$mirror" "${packages[@]}" >"$log" 2>&1 <<'MAKE' || status=$?
set -euxo pipefail
root=$1
mirror=$2
shift 2
mount --make-rprivate /
debootstrap --variant=minbase trixie "$root" "$mirror"
echo "debootstrap: done"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
# The mirror may be a snapshot whose Release files are past their date.
echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99snapshot"
# Packages unpacked here start no service.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get update
chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get install -y --no-install-recommends "$@"
# Wine takes the ANSI code page 936 from this locale.
echo "zh_CN.UTF-8 UTF-8" >"$root/etc/locale.gen"
chroot "$root" locale-gen
chroot "$root" apt-get clean
rm -rf "$root"/var/lib/apt/lists/*
MAKE
if ((status != 0)); then
  say "FAILED (status $status); the end of build/cache/trixie-$key/make.log:"
  tail -n 30 "$log" >&2
  exit "$status"
fi
chroot "$cache/root" dpkg-query -W -f '${Package} ${Version} ${Architecture}\n' >"$cache/versions.txt"
touch "$cache/complete"
say "done in $((SECONDS - started)) s ($(du -sh "$cache/root" | cut -f1)); $(grep -E '^(wine64|pcscd) ' "$cache/versions.txt" | paste -sd, | sed 's/,/, /')"
echo "$cache/root"
