#!/usr/bin/env bash
# cardread --diagnose with the pcsc backend through a real pcscd, inside
# scripts/with-pcscd.sh: each row breaks one link of the PC/SC part of the
# chain, which must be the only link that faults, and the healthy chain
# through vpcd and vpcd_bridge faults nowhere.
#
#   diagnose_cases.sh MODE BIN
#
# MODE: "readers" (pcscd with the two virtual readers), "no-readers" (pcscd
# without them) or "no-daemon" (no pcscd), as with-pcscd.sh was started.
# BIN: the Linux build's bin/ (cardread, vpcd_bridge, wait_for_readers).
set -euo pipefail
mode=$1 bin=$2
work=$(mktemp -d /tmp/card-diagnose.XXXXXX)
failures=0
bridge_pid=""
stop_bridge() {
  if [[ -n $bridge_pid ]]; then
    kill "$bridge_pid" 2>/dev/null || true
    wait "$bridge_pid" 2>/dev/null || true
    bridge_pid=""
    "$bin/wait_for_readers" 0 0 10000 >&2
  fi
}
trap 'stop_bridge; rm -rf "$work"' EXIT

# start_bridge PROFILE CARD PSAM: the profile's card and PSAM into the
# readers, and pcscd seeing them there (1 or 0 each).
start_bridge() {
  "$bin/vpcd_bridge" --profile "$bin/profiles/$1" --card-back-after-ms 800 >>"$work/bridge.log" 2>&1 &
  bridge_pid=$!
  "$bin/wait_for_readers" "$2" "$3" 10000 >&2
}

# row NAME FAULT EXIT FOUND [CONFIG-LINES]: the diagnosis with backend=pcsc;
# FAULT is the one link that must fault ("null" for none) and FOUND a text
# its output must hold. The card service is looked for on port 1, where
# nothing listens: it only warns.
row() {
  local name=$1 fault=$2 exit=$3 found=$4 lines=${5:-} dir=$work/$1 status=0
  mkdir -p "$dir"
  printf '[dllname_config]\ndllname=libreaderdrv.so\n[reader_config]\npsamid=1\nsipsamid=1\n' >"$dir/CardReader_QK.INI"
  printf '[device_config]\nbackend=pcsc\npcsc_timeout_ms=800\n%s[cardd_config]\nport=1\n' "$lines" \
    >>"$dir/CardReader_QK.INI"
  (cd "$dir" && env -u CARD_DEVICE_BACKEND -u CARD_SIM_PROFILE -u CARD_TRACE WINDIR="$dir/windows" \
    timeout -k 5 60 "$bin/cardread" --diagnose --json >"$dir/out" 2>"$dir/err") || status=$?
  local out faults expected_fault=$fault
  out=$(cat "$dir/out")
  faults=$({ grep -o '"status":"fault"' <<<"$out" || true; } | wc -l)
  # Only the card service, on its empty port, may warn.
  local warnings
  warnings=$({ grep -o '"status":"warning"' <<<"$out" || true; } | wc -l)
  [[ $fault == null ]] || expected_fault="\"$fault\""
  local want_faults=1
  [[ $fault == null ]] && want_faults=0
  if [[ $status != "$exit" || $faults != "$want_faults" || $warnings != 1 || $out != *"\"fault\":$expected_fault,"* ||
    $out != *"$found"* || -s $dir/err ]]; then
    echo "FAILED $name: status $status (expected $exit), $faults faults (expected $want_faults in $fault)," \
      "$warnings warnings (expected 1), \"$found\":" >&2
    cat "$dir/out" "$dir/err" >&2
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

case $mode in
  readers)
    start_bridge city-card-protected.json 1 1
    row healthy null 0 '"found":"result 0; the fields'"'"' lengths in bytes: card_number 20'
    stop_bridge
    row no-card card 15 '"found":"no card in \"Virtual PCD 00 00\""'
    row reader-not-there readers 14 'device_config.pcsc_reader: no reader matches \"Kiosk\"' $'pcsc_reader=Kiosk\n'
    # A card that reads without a PSAM, and no PSAM in slot 0's reader.
    start_bridge city-card-open.json 1 0
    row psam-slot-empty psam_slots 16 'slot 0 (psamid=1, sipsamid=1): \"Virtual PCD 00 01\" holds no PSAM'
    stop_bridge
    ;;
  no-readers)
    row no-reader readers 14 '"found":"pcscd lists no reader"'
    ;;
  no-daemon)
    row no-service pcsc_service 13 '"found":"pcscd does not answer'
    ;;
esac
[[ $failures == 0 ]]
