#!/usr/bin/env bash
# The reads of the pcscd end-to-end cases with one cardread (Linux's or, under
# Wine 10, Windows'), inside scripts/with-pcscd.sh or with-wine10-pcscd.sh:
# every sample card behind the virtual readers, the card taken away after k
# commands, a card that stops answering, a reader that is not there (the
# configured name matches none) and no PC/SC service at all. Each case prints
# its name, the profile behind the readers, cardread's exit status, standard
# output and standard error, for windows_pcscd_test.sh to compare, and the
# seconds it took, for whoever reads a failure.
#
#   pcscd_cases.sh WORK PROFILES BRIDGE DRIVER CARDREAD... -- WAIT...
#
# WORK: an empty folder for the cases (the profiles made for the faults stay
# there); PROFILES: the sample profiles' folder; BRIDGE: vpcd_bridge (Linux);
# DRIVER: the driver's file name for CardReader_QK.INI; CARDREAD and WAIT:
# the command words that run cardread and wait_for_readers.
set -euo pipefail
work=$1 profiles=$2 bridge=$3 driver=$4
shift 4
cardread=()
while [[ $1 != -- ]]; do cardread+=("$1"); shift; done
shift
wait_for=("$@")

bridge_pid="" profile=""
stop_bridge() {
  if [[ -n $bridge_pid ]]; then
    kill "$bridge_pid" 2>/dev/null || true
    wait "$bridge_pid" 2>/dev/null || true
    bridge_pid="" profile=""
  fi
}
trap stop_bridge EXIT

# start_bridge PROFILE [ARGS...]: the profile's card and PSAM into the readers.
start_bridge() {
  profile=$1
  "$bridge" --profile "$@" --card-back-after-ms 800 >>"$work/bridge.log" 2>&1 &
  bridge_pid=$!
}
# readers CARD PSAM: waits until pcscd sees the readers hold that (1 or 0 each).
readers() { "${wait_for[@]}" "$1" "$2" 10000 >&2; }

config() {
  printf '[dllname_config]\ndllname=%s\n[reader_config]\npsamid=1\nsipsamid=1\n' "$driver"
  printf '[device_config]\nbackend=pcsc\npcsc_timeout_ms=800\n%s' "$1"
}
named_readers=$'pcsc_reader=Virtual PCD 00 00\npcsc_slot0=Virtual PCD 00 01\n'

# read CASE [CONFIG-LINES]: one cardread in a folder of its own, the
# configuration naming the readers unless other lines are given.
read_case() {
  local name=$1 lines=${2-$named_readers} status=0 started=$SECONDS
  mkdir -p "$work/$name"
  config "$lines" >"$work/$name/CardReader_QK.INI"
  # A read that hangs is a failure of its own (status 124), not the test's end.
  (cd "$work/$name" && env -u CARD_DEVICE_BACKEND -u CARD_SIM_PROFILE -u CARD_TRACE \
    timeout -k 5 60 "${cardread[@]}" >"$work/out" 2>"$work/err") || status=$?
  echo "== $name"
  echo "profile ${profile:-none}"
  echo "status $status"
  echo "--- standard output"
  cat "$work/out"
  echo "--- standard error"
  cat "$work/err"
  echo "--- took $((SECONDS - started)) s"
}

# Every sample: what lies in the readers follows from the profile.
for profile in "$profiles"/*.json; do
  name=$(basename "$profile" .json)
  card=0 psam=0
  grep -q '"card"[[:space:]]*:' "$profile" && card=1
  grep -q '"psams"[[:space:]]*:' "$profile" && psam=1
  start_bridge "$profile"
  readers "$card" "$psam"
  read_case "sample-$name"
  stop_bridge
  readers 0 0
done

# The card taken away after k commands.
for k in 0 2 4; do
  variant=$work/removed-after-$k.json
  # The sample with the fault added to its top object (its last line is "}").
  sed '$ s/}[[:space:]]*$//' "$profiles/city-card-protected.json" >"$variant"
  printf ', "faults": {"card_removed_after_commands": %d}}\n' "$k" >>"$variant"
  start_bridge "$variant"
  readers 1 1
  read_case "card-removed-after-$k-commands"
  stop_bridge
  readers 0 0
done

# A card that stops answering after two commands.
start_bridge "$profiles/city-card-protected.json" --mute-card-after 2
readers 1 1
read_case "mute-card"
stop_bridge
readers 0 0

# The configured reader is not there; then no PC/SC service at all (the
# client looks for the service's socket where none is).
read_case "reader-not-there" $'pcsc_reader=Kiosk\n'
PCSCLITE_CSOCK_NAME=/run/pcscd/none.comm read_case "no-service"
