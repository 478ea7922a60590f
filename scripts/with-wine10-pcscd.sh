#!/bin/bash
# Runs a command beside a private pcscd of a Debian trixie root
# (scripts/trixie-root.sh: Wine 10, pcscd, vsmartcard-vpcd), so that Windows
# programs reach real PC/SC through Wine 10's winscard:
#
#   with-wine10-pcscd.sh COMMAND [ARGS...]
#
# In the command, `bash scripts/wine10-exec.sh PROGRAM.exe [ARGS...]` runs a
# Windows program (x86_64) under that Wine 10, in the checkout's prefix
# build/wineprefix-wine10 (made on first use), with the current folder kept;
# Linux programs such as bridge/vpcd_bridge run as usual and reach the same
# virtual readers (127.0.0.1:35963 and 35964). As scripts/with-pcscd.sh, it
# needs root and works in private mount, network and PID namespaces: nothing
# of it outlives the command, and nothing of this machine is changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/.." && pwd -P)

if [[ "${CARD_WINE10_NAMESPACE:-}" != "inside" ]]; then
  command -v unshare >/dev/null || { echo "with-wine10-pcscd.sh: unshare (util-linux) is missing" >&2; exit 1; }
  # Made (or found in its cache) before the namespaces: its own step, its own output.
  root=$(bash "$here/trixie-root.sh")
  export CARD_WINE10_NAMESPACE=inside CARD_WINE10_ROOT=$root
  exec unshare --mount --net --pid --fork --kill-child --mount-proc bash "$0" "$@"
fi

root=$CARD_WINE10_ROOT
work=$(mktemp -d /tmp/card-wine10.XXXXXX)
cleanup() {
  local status=$?
  [[ -n "${pcscd_pid:-}" ]] && kill "$pcscd_pid" 2>/dev/null && wait "$pcscd_pid" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

mount --make-rprivate /
mount -t tmpfs -o mode=0755 card-wine10-run /run
mkdir -p /run/pcscd
ip link set lo up
# The root, read-only, with this namespace's /proc, /dev, /run and /tmp and
# the checkout at its own path; what runs in it writes only there.
mkdir -p "$root$checkout"
mount --bind "$root" "$root"
mount -o remount,bind,ro "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind /run "$root/run"
mount --bind /tmp "$root/tmp"
mount --bind "$checkout" "$root$checkout"

source "$here/vpcd-pcscd.sh"
# No polkit daemon runs there to ask whether a client may connect.
start_vpcd_pcscd with-wine10-pcscd.sh "$work" chroot "$root" pcscd --disable-polkit || exit 1

# A persistent server in the Wine 10 prefix (made on first use, 10 to 30 s),
# so that no program of the command pays Wine's start or prints its notes.
chroot "$root" bash "$checkout/scripts/wine-env.sh" start wine10 >&2

set +e
"$@"
status=$?
set -e
chroot "$root" bash "$checkout/scripts/wine-env.sh" stop wine10 >&2 || true
if [[ $status != 0 ]]; then
  echo "with-wine10-pcscd.sh: the command failed ($status); pcscd's log:" >&2
  tail -n 30 "$work/pcscd.log" >&2
fi
exit $status
