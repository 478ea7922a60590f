#!/usr/bin/env bash
# Main job: sets up what is missing, builds, and reads the virtual card of a
# simulator profile through the real chain (card library -> reader driver ->
# device stand-in -> simulator), printing the holder's six fields in UTF-8 or
# the message of the failure.
#
#   bash scripts/run.sh                       the sample card (built-in profile)
#   bash scripts/run.sh --profile NAME|PATH   another profile: a sample name such as
#                                             social-security-card, or a file
#   bash scripts/run.sh --qr                  read a QR code instead of the card
#   bash scripts/run.sh --backend pcsc        read the card on a real PC/SC reader
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() { sed -n '7,11p' "$0" | sed 's/^# \{0,1\}//'; }

profile=""
mode=""
backend=""
while (($#)); do
  case "$1" in
    --profile)
      [[ $# -ge 2 ]] || { usage; exit 2; }
      profile=$2
      shift 2
      ;;
    --qr) mode="--qr"; shift ;;
    --backend)
      [[ $# -ge 2 ]] || { usage; exit 2; }
      backend=$2
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target cardread -j2 >/dev/null

unset CARD_DEVICE_BACKEND CARD_SIM_PROFILE
if [[ -n $backend ]]; then
  # pcsc: the readers come from [device_config] of the Windows directory's
  # CardReader_QK.INI ($WINDIR, else /etc) when it names any (README).
  export CARD_DEVICE_BACKEND=$backend
  echo "backend: $backend"
elif [[ -n $profile ]]; then
  # A bare name is one of the samples.
  if [[ ! -f $profile && $profile != */* ]]; then
    profile=$root/profiles/${profile%.json}.json
  fi
  [[ -f $profile ]] || { echo "run: no profile $profile" >&2; exit 2; }
  export CARD_SIM_PROFILE
  CARD_SIM_PROFILE=$(realpath "$profile")
  echo "profile: $CARD_SIM_PROFILE"
else
  echo "profile: built-in sample (profiles/city-card-protected.json)"
fi

# The card library finds its driver through the configuration file in the
# current directory; a bare name is looked for beside the card library.
run_dir=$root/build/run
mkdir -p "$run_dir"
printf '[dllname_config]\ndllname=libreaderdrv.so\n[reader_config]\npsamid=1\nsipsamid=1\n' \
  >"$run_dir/CardReader_QK.INI"
cd "$run_dir"
exec "$root/build/linux-release/bin/cardread" $mode
