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
#
# Exit status: cardread's (0 read, 1 the read or the library's load failed),
# 2 for a wrong command line, or the status of the set-up or build that failed.
set -euo pipefail
caller_dir=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/steps.sh"

usage() { sed -n '7,10p' "$root/scripts/run.sh" | sed 's/^# \{0,1\}//'; }
samples() { (cd "$root/profiles" && ls -- *.json | sed 's/\.json$//' | paste -sd, | sed 's/,/, /g'); }
wrong() {
  echo "run: $*" >&2
  usage >&2
  exit 2
}

profile=""
mode=""
while (($#)); do
  case "$1" in
    --profile)
      [[ $# -ge 2 && -n $2 ]] || wrong "--profile needs a sample name ($(samples)) or the path of a profile file"
      profile=$2
      shift 2
      ;;
    --qr) mode="--qr"; shift ;;
    -h | --help) usage; exit 0 ;;
    *) wrong "unknown option $1" ;;
  esac
done

# A profile is a file (a path, relative to the folder the command was run in)
# or, given as a bare name, one of the samples.
if [[ -n $profile ]]; then
  if [[ $profile == */* || -f $caller_dir/$profile ]]; then
    [[ $profile == /* ]] || profile=$(realpath -m "$caller_dir/$profile")
    [[ -f $profile ]] || { echo "run: no profile file $profile" >&2; exit 2; }
  else
    name=${profile%.json}
    [[ -f $root/profiles/$name.json ]] || {
      echo "run: no sample profile named $name (and no file of that name in $caller_dir)" >&2
      echo "run: the samples are: $(samples)" >&2
      exit 2
    }
    profile=$root/profiles/$name.json
  fi
  profile=$(realpath "$profile")
fi

cd "$root"
bash scripts/setup.sh
step "building cardread and the libraries (preset linux-release; about 2 minutes the first time)"
build linux-release cardread || { echo "run: the build failed; the compiler's messages are above" >&2; exit 1; }
step_done

unset CARD_DEVICE_BACKEND CARD_SIM_PROFILE
if [[ -n $profile ]]; then
  export CARD_SIM_PROFILE=$profile
  echo "profile: $CARD_SIM_PROFILE"
else
  echo "profile: built-in sample (profiles/city-card-protected.json)"
fi

# cardread runs beside the libraries, where the sample configuration file
# (CardReader_QK.INI, found in the current directory) names the driver.
cd build/linux-release/bin
exec ./cardread $mode
