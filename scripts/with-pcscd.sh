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
  driver=/usr/lib/pcsc/drivers/serial/libifdvpcd.so
  if [[ ! -f $driver ]] || ! command -v pcscd >/dev/null; then
    echo "with-pcscd.sh: pcscd or vsmartcard-vpcd is missing: run bash scripts/setup.sh" >&2
    exit 1
  fi
  mkdir -p "$work/reader.conf.d"
  cat > "$work/reader.conf.d/vpcd" <<CONF
FRIENDLYNAME "Virtual PCD"
DEVICENAME   /dev/null:0x8C7B
LIBPATH      $driver
CHANNELID    0x8C7B
CONF
  echo "with-pcscd.sh: starting pcscd with two virtual readers" >&2
  pcscd --foreground --config "$work/reader.conf.d" >"$work/pcscd.log" 2>&1 &
  pcscd_pid=$!
  for _ in $(seq 1 100); do
    [[ -S /run/pcscd/pcscd.comm ]] && break
    sleep 0.05
  done
  if [[ ! -S /run/pcscd/pcscd.comm ]]; then
    echo "with-pcscd.sh: pcscd did not start:" >&2
    cat "$work/pcscd.log" >&2
    exit 1
  fi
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
