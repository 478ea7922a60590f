#!/usr/bin/env bash
# Runs one x86_64 Windows program under Wine 10 of the trixie root, in the
# checkout's prefix build/wineprefix-wine10 and the current folder; only
# inside scripts/with-wine10-pcscd.sh, which mounts that root.
#   wine10-exec.sh PROGRAM [ARGUMENT...]
set -euo pipefail
if [[ -z ${CARD_WINE10_ROOT:-} ]]; then
  echo "wine10-exec.sh: run it inside scripts/with-wine10-pcscd.sh" >&2
  exit 2
fi
checkout=$(cd "$(dirname "$0")/.." && pwd -P)
exec chroot "$CARD_WINE10_ROOT" /bin/bash -c 'cd "$1" && shift && exec bash "$@"' - \
  "$(pwd -P)" "$checkout/scripts/wine-exec.sh" wine10 "$@"
