#!/usr/bin/env bash
# The Windows cardread.exe (x86_64) with backend=pcsc, through Wine 10's
# winscard, trixie's pcscd, vpcd and vpcd_bridge, against the Linux cardread
# through Debian's pcscd, vpcd and the same bridge: for every case of
# pcscd_cases.sh (every sample card, the card taken away after k commands, a
# mute card, a reader that is not there, no service) the same exit status,
# the same standard output byte for byte and the same messages. So that the
# two cannot agree on a failure, the Linux reads are held to what the
# simulator in process gives (the line of every sample, the code of the card
# taken away) and the faults to their codes. Windows ends each line with
# CR LF, as its text output does: the lines are compared without the CR, and
# every line of Windows must have it.
#
#   windows_pcscd_test.sh WINDOWS_BIN LINUX_BIN
#
# WINDOWS_BIN: the win64 build's bin/; LINUX_BIN: an unsanitised Linux
# build's bin/ (linux-release): its libraries load pcsc-lite with dlopen,
# whose dynamic TLS gcc 12's LeakSanitizer misreads now and then. Needs root.
set -euo pipefail
windows_bin=$1 linux_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../../scripts" && pwd)

for file in "$windows_bin/cardread.exe" "$windows_bin/wait_for_readers.exe" "$linux_bin/cardread" \
  "$linux_bin/vpcd_bridge" "$linux_bin/wait_for_readers"; do
  if [[ ! -x $file && ! -f $file ]]; then
    echo "windows_pcscd_test: $file is missing: build the presets win64 and linux-release first" >&2
    exit 1
  fi
done
profiles=$linux_bin/profiles
work=$(mktemp -d /tmp/card-windows-pcscd.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$work/linux" "$work/windows"
echo "Linux: cardread through Debian's pcscd"
bash "$scripts/with-pcscd.sh" bash "$here/pcscd_cases.sh" "$work/linux" "$profiles" "$linux_bin/vpcd_bridge" \
  libreaderdrv.so "$linux_bin/cardread" -- "$linux_bin/wait_for_readers" >"$work/linux.txt"
echo "Windows: cardread.exe through Wine 10 and trixie's pcscd"
bash "$scripts/with-wine10-pcscd.sh" bash "$here/pcscd_cases.sh" "$work/windows" "$profiles" "$linux_bin/vpcd_bridge" \
  readerdrv.dll bash "$scripts/wine10-exec.sh" "$windows_bin/cardread.exe" -- \
  bash "$scripts/wine10-exec.sh" "$windows_bin/wait_for_readers.exe" >"$work/windows.txt"

# case_part FILE CASE PART: of one case, the profile behind the readers, the
# exit status, or the standard output or error.
case_part() {
  awk -v name="== $2" -v part="$3" '
    $0 == name { inside = 1; next }
    /^== / { inside = 0 }
    !inside { next }
    part == "profile" && /^profile / { print $2 }
    part == "status" && /^status / { print $2 }
    /^--- / { section = $0; next }
    part == "stdout" && section == "--- standard output" { print }
    part == "stderr" && section == "--- standard error" { print }
  ' "$1"
}

# The simulator in process, on Linux: what each read through pcscd must give
# (its standard output); its exit status in in_process_status.
in_process_status=0
in_process() {
  local folder=$work/in-process
  mkdir -p "$folder"
  printf '[dllname_config]\ndllname=libreaderdrv.so\n[reader_config]\npsamid=1\nsipsamid=1\n' >"$folder/CardReader_QK.INI"
  in_process_status=0
  (cd "$folder" && CARD_DEVICE_BACKEND=simulator CARD_SIM_PROFILE=$1 "$linux_bin/cardread" >"$work/in-process.out" \
    2>/dev/null) || in_process_status=$?
}

while IFS= read -r line; do
  [[ $line == *$'\r' ]] || fail "a line of Windows' output does not end with CR LF: $line"
done < <(for name in $(sed -n 's/^== //p' "$work/windows.txt"); do
  case_part "$work/windows.txt" "$name" stdout
  case_part "$work/windows.txt" "$name" stderr
done)
sed -i 's/\r$//' "$work/windows.txt"

cases=$(sed -n 's/^== //p' "$work/linux.txt")
[[ $(sed -n 's/^== //p' "$work/windows.txt") == "$cases" ]] ||
  fail "the two runs did not go through the same cases: $(sed -n 's/^== //p' "$work/windows.txt" | paste -sd' ')"
for name in $cases; do
  for part in status stdout stderr; do
    if [[ $(case_part "$work/linux.txt" "$name" $part) != "$(case_part "$work/windows.txt" "$name" $part)" ]]; then
      fail "$name: the $part differs: Linux then Windows:"
      diff <(case_part "$work/linux.txt" "$name" $part) <(case_part "$work/windows.txt" "$name" $part) >&2 || true
    fi
  done
  status=$(case_part "$work/linux.txt" "$name" status)
  out=$(case_part "$work/linux.txt" "$name" stdout)
  case $name in
    sample-* | card-removed-after-*)
      profile=$(case_part "$work/linux.txt" "$name" profile)
      in_process "$profile"
      expected=$(cat "$work/in-process.out")
      [[ $out == "$expected" ]] || fail "$name: Linux through pcscd gives $out, the simulator in process $expected"
      if [[ $name == sample-* ]] && grep -q '"card"[[:space:]]*:' "$profile"; then
        ((in_process_status == 0)) || fail "$name: the simulator in process did not read the card ($in_process_status)"
      fi
      [[ $name == sample-* || $status != 0 ]] || fail "$name: read although the card was taken away"
      ;;
    mute-card)
      # Unbounded, the read would hang until pcscd_cases.sh's timeout (status
      # 124, no output): the communication error of the card path says the
      # bound gave the stuck exchange up.
      [[ $out == *-200014 ]] || fail "$name: not the communication error of a read given up at the bound: $out"
      ;;
    reader-not-there | no-service)
      [[ $out == *-200001 ]] || fail "$name: not the failed open of a reader that is not there: $out"
      ;;
  esac
done
if ((failures > 0)); then
  echo "---- Linux ----" >&2
  cat "$work/linux.txt" >&2
  echo "---- Windows ----" >&2
  cat "$work/windows.txt" >&2
  exit 1
fi
echo "$(wc -w <<<"$cases") cases: Windows through Wine 10 and Linux alike"
