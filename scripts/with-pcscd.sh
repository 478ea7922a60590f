#!/bin/bash
# Runs a command beside a private pcscd with the virtual-reader driver of
# Debian's vsmartcard-vpcd (two virtual readers on 127.0.0.1:35963/35964).
#
#   with-pcscd.sh [--no-daemon | --no-readers] COMMAND [ARGS...]
#
# Everything happens in private namespaces: a mount namespace with a folder of
# its own over /run (pcscd always binds /run/pcscd), a network namespace of
# its own (vpcd listens on every address) and a PID namespace, so that every
# process started here ends with the command, whatever becomes of it. With
# --no-daemon, no pcscd runs: the clients find no service; with --no-readers
# pcscd runs without the virtual readers: it lists none.
#
# The command finds in CARD_PCSCD_CONTROL a program that stops the daemon
# ("$CARD_PCSCD_CONTROL stop") and starts it again ("... start"), for tests
# of a daemon restarted under a running client.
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
elif [[ "${1:-}" == "--no-readers" ]]; then
  export CARD_PCSCD_NO_READERS=1
  shift
fi

work=$(mktemp -d /tmp/card-pcscd.XXXXXX)
cleanup() {
  local status=$?
  # PID namespace: what is left is stopped when this script, its first process, ends.
  [[ -x "$work/pcscd-control" ]] && "$work/pcscd-control" stop
  umount /run 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

mount --make-rprivate / 2>/dev/null || true
mount -t tmpfs -o mode=0755 card-pcscd-run /run
mkdir -p /run/pcscd
ip link set lo up

source "$(dirname "$0")/vpcd-pcscd.sh"
# The daemon's start and stop, as a program of its own for the command too.
cat > "$work/pcscd-control" <<CONTROL
#!/bin/bash
set -euo pipefail
case "\${1:-}" in
  start)
    source "$(cd "$(dirname "$0")" && pwd)/vpcd-pcscd.sh"
    start_vpcd_pcscd with-pcscd.sh "$work" pcscd || exit 1
    echo "\$pcscd_pid" > "$work/pcscd.pid" ;;
  stop)
    [[ -f "$work/pcscd.pid" ]] || exit 0
    pid=\$(cat "$work/pcscd.pid")
    rm -f "$work/pcscd.pid"
    kill "\$pid" 2>/dev/null || exit 0
    # Gone, or a zombie: the daemon has been reparented to this namespace's first process.
    while [[ -r /proc/\$pid/stat && "\$(cut -d' ' -f3 /proc/\$pid/stat 2>/dev/null)" != Z ]]; do sleep 0.02; done
    # A socket left behind would look like a daemon started.
    rm -f /run/pcscd/pcscd.comm ;;
  *)
    echo "usage: \$0 start|stop" >&2
    exit 2 ;;
esac
CONTROL
chmod +x "$work/pcscd-control"
export CARD_PCSCD_CONTROL="$work/pcscd-control"

if [[ $daemon == 1 ]]; then
  if [[ ! -f $vpcd_driver ]] || ! command -v pcscd >/dev/null; then
    echo "with-pcscd.sh: pcscd or vsmartcard-vpcd is missing: run bash scripts/setup.sh" >&2
    exit 1
  fi
  "$work/pcscd-control" start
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
