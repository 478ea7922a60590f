#!/bin/bash
# Runs a command beside a private pcscd with the virtual-reader driver of
# Debian's vsmartcard-vpcd (two virtual readers on 127.0.0.1:35963/35964).
#
#   with-pcscd.sh [--no-daemon] COMMAND [ARGS...]
#
# Everything happens in private namespaces: a mount namespace with a folder of
# its own over /run (pcscd always binds /run/pcscd), a network namespace of
# its own (vpcd listens on every address) and a PID namespace, so that every
# process started here ends with the command, whatever becomes of it. With
# --no-daemon, no pcscd runs: the clients find no service.
set -euo pipefail

if [[ "${CARD_PCSCD_NAMESPACE:-}" != "inside" ]]; then
  if ! command -v unshare >/dev/null; then
    echo "with-pcscd.sh: unshare (util-linux) is missing" >&2
    exit 1
  fi
  export CARD_PCSCD_NAMESPACE=inside
  exec unshare --mount --net --pid --fork --kill-child --mount-proc "$0" "$@"
fi

daemon=1
if [[ "${1:-}" == "--no-daemon" ]]; then
  daemon=0
  shift
fi

work=$(mktemp -d /tmp/card-pcscd.XXXXXX)
cleanup() {
  local status=$?
  # PID namespace: what is left is stopped when this script, its first process, ends.
  [[ -n "${pcscd_pid:-}" ]] && kill "$pcscd_pid" 2>/dev/null && wait "$pcscd_pid" 2>/dev/null
  umount /run 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

mount --make-rprivate / 2>/dev/null || true
mount -t tmpfs -o mode=0755 card-pcscd-run /run
mkdir -p /run/pcscd
ip link set lo up

if [[ $daemon == 1 ]]; then
  source "$(dirname "$0")/vpcd-pcscd.sh"
  if [[ ! -f $vpcd_driver ]] || ! command -v pcscd >/dev/null; then
    echo "with-pcscd.sh: pcscd or vsmartcard-vpcd is missing: run bash scripts/setup.sh" >&2
    exit 1
  fi
  start_vpcd_pcscd with-pcscd.sh "$work" pcscd || exit 1
fi

set +e
"$@"
status=$?
set -e
if [[ $status != 0 && $daemon == 1 ]]; then
  echo "with-pcscd.sh: the command failed ($status); pcscd's log:" >&2
  tail -n 30 "$work/pcscd.log" >&2
fi
exit $status
