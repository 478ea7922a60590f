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
#   bash scripts/run.sh --window              open the test window (Qt) over the profile
#   bash scripts/run.sh --screenshot OUT.png  no display needed: draw the window after a
#                                             scripted read (with --qr, a QR read too)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() { sed -n '7,13p' "$0" | sed 's/^# \{0,1\}//'; }

profile=""
mode=""
window=""
screenshot=""
while (($#)); do
  case "$1" in
    --profile)
      [[ $# -ge 2 ]] || { usage; exit 2; }
      profile=$2
      shift 2
      ;;
    --qr) mode="--qr"; shift ;;
    --window) window=yes; shift ;;
    --screenshot)
      [[ $# -ge 2 ]] || { usage; exit 2; }
      window=yes
      screenshot=$(realpath -m "$2")
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
cmake --preset linux-release >/dev/null
if [[ -n $window ]]; then
  echo "run: building the test window"
  cmake --build --preset linux-release --target cardtest cardtest_screenshot -j2 >/dev/null
else
  cmake --build --preset linux-release --target cardread -j2 >/dev/null
fi

unset CARD_DEVICE_BACKEND CARD_SIM_PROFILE
if [[ -n $profile ]]; then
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
bin=$root/build/linux-release/bin
if [[ -n $screenshot ]]; then
  QT_QPA_PLATFORM=offscreen exec "$bin/cardtest_screenshot" "$screenshot" $mode
elif [[ -n $window ]]; then
  exec "$bin/cardtest"
fi
exec "$bin/cardread" $mode
