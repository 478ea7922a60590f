#!/usr/bin/env bash
# Sets up what is missing, builds the presets linux, win32 and win64, and runs
# the tests of both targets: a progress line at every tenth, then each
# failure with its output and CTest's summary. Stops at the first preset
# whose build or tests fail, with that status.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

# failed WHAT: ends the run with the status of the command that failed.
failed() {
  local status=$?
  echo "test: FAILED: $1 (status $status); the messages are above" >&2
  exit "$status"
}

bash scripts/setup.sh

# Minutes on a 2-core machine, the first time; a rebuild takes seconds.
declare -A build_time=([linux]="about 3 minutes" [win32]="about 2 minutes" [win64]="about 2 minutes")
for preset in linux win32 win64; do
  step "building $preset (${build_time[$preset]} the first time)"
  build "$preset" || failed "the build of $preset"
  step_done
done

step "testing linux (under AddressSanitizer; about 1 minute)"
ctest --preset linux 2>&1 | condensed "test linux" || failed "the tests of linux"
step_done

# The i686 deliverables cannot run on these machines; their checks read the binaries.
step "testing win32 (export tables and imports, read from the binaries)"
ctest --preset win32 2>&1 | condensed "test win32" || failed "the checks of win32"
step_done

# The test wine_start of this preset starts the persistent Wine server and
# fails when it is not running; wine_stop stops it and fails when it went away.
# Preparing the prefix here shows that step's time.
# Should the run stop before CTest's wine_stop, the server goes with it.
trap 'bash scripts/wine-env.sh stop >/dev/null 2>&1 || true' EXIT
step "preparing the Wine prefix build/wineprefix (under 1 minute; 10 s when it exists)"
bash scripts/wine-env.sh start || failed "the start of Wine"
step_done
step "testing win64 under Wine"
ctest --preset win64 2>&1 | condensed "test win64" || failed "the tests of win64"
step_done
