#!/usr/bin/env bash
# cardread --diagnose beside a running card service (Linux): the service
# answering with no web origin allowed is a warning and no fault; with an
# origin allowed the whole chain is ok. The service takes a free port, which
# the configuration then names to cardread.
#
#   diagnose_service_cases.sh BIN WORK
set -euo pipefail
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
cardd_pid=""
stop_cardd() {
  if [[ -n $cardd_pid ]]; then
    kill "$cardd_pid" 2>/dev/null || true
    wait "$cardd_pid" 2>/dev/null || true
    cardd_pid=""
  fi
}
trap stop_cardd EXIT

# row NAME ORIGINS EXPECTED-WARNINGS FOUND: the service started with ORIGINS,
# then the diagnosis; EXPECTED-WARNINGS the number of links that warn.
row() {
  local name=$1 origins=$2 warnings=$3 found=$4 dir=$work/$1
  mkdir -p "$dir"
  printf '[cardd_config]\nport=0\nallowed_origins=%s\n' "$origins" >"$dir/cardd.ini"
  printf '[dllname_config]\ndllname=libreaderdrv.so\n[reader_config]\npsamid=1\nsipsamid=1\n' >"$dir/CardReader_QK.INI"
  (cd "$dir" && exec env -u CARD_DEVICE_BACKEND -u CARD_SIM_PROFILE WINDIR="$work" "$bin/cardd" --config cardd.ini \
    2>"$dir/cardd.log") &
  cardd_pid=$!
  local port=""
  # The service names its port once it listens.
  while :; do
    port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/cardd.log")
    [[ -n $port ]] && break
    kill -0 "$cardd_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -z $port ]]; then
    echo "FAILED $name: the service did not start:" >&2
    cat "$dir/cardd.log" >&2
    failures=$((failures + 1))
    stop_cardd
    return
  fi
  printf '[cardd_config]\nport=%s\nallowed_origins=%s\n' "$port" "$origins" >>"$dir/CardReader_QK.INI"
  local status=0
  (cd "$dir" && env -u CARD_DEVICE_BACKEND -u CARD_SIM_PROFILE WINDIR="$work" "$bin/cardread" --diagnose --json \
    >"$dir/out" 2>"$dir/err") || status=$?
  stop_cardd
  local out
  out=$(cat "$dir/out")
  local faults warned
  faults=$({ grep -o '"status":"fault"' <<<"$out" || true; } | wc -l)
  warned=$({ grep -o '"status":"warning"' <<<"$out" || true; } | wc -l)
  if [[ $status != 0 || $faults != 0 || $warned != "$warnings" || $out != *"$found"* || -s $dir/err ]]; then
    echo "FAILED $name: status $status, $faults faults, $warned warnings (expected 0, 0, $warnings and \"$found\"):" >&2
    cat "$dir/out" "$dir/err" >&2
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

row running-without-origin "" 1 '{"link":"card_service","status":"warning","found":"cardd 1.0.0 answers on 127.0.0.1:'
row running-with-origin "https://counter.example" 0 'allowed origins: https://counter.example"}'
[[ $failures == 0 ]]
