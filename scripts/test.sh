#!/usr/bin/env bash
# Sets up what is missing, builds the presets linux, linux-release, win32 and
# win64, and runs the tests of both targets and of the two packages, then the
# tests of overlapping calls and of the PC/SC backend's session thread under
# ThreadSanitizer (preset tsan) and each fuzz target for 15 s (preset fuzz): a
# progress line at every tenth, then each failure with its output and CTest's
# summary. Stops at the first preset whose build or tests fail, with that
# status.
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
declare -A build_time=([linux]="about 3 minutes" [linux-release]="about 2 minutes" [win32]="about 2 minutes" [win64]="about 2 minutes")
for preset in linux linux-release win32 win64; do
  step "building $preset (${build_time[$preset]} the first time)"
  build "$preset" || failed "the build of $preset"
  step_done
done

step "testing linux (under AddressSanitizer; about 1 minute)"
ctest --preset linux 2>&1 | condensed "test linux" || failed "the tests of linux"
step_done

step "testing linux-release (the Debian package, unpacked into a scratch root)"
ctest --preset linux-release 2>&1 | condensed "test linux-release" || failed "the package tests of linux-release"
step_done

# The i686 binaries are always read (export tables, imports, the calling
# convention of every export); their test programs run under 32-bit Wine
# only where this machine executes 32-bit code.
if i686_skipped=$(bash scripts/probe-i686.sh); then
  step "building the win32 test programs (32-bit code runs here)"
  cmake --preset win32 -DCARD_RUN_TESTS=ON >/dev/null && build win32 || failed "the build of the win32 tests"
  step_done
  bash scripts/wine-env.sh start || failed "the start of Wine"
fi
step "testing win32 (export tables, imports and calling convention, read from the binaries; the zip)"
ctest --preset win32 2>&1 | condensed "test win32" || failed "the tests of win32"
step_done
[[ -n $i686_skipped ]] && echo "test: i686 runtime tests skipped: $i686_skipped; the i686 binaries were only read"

# The test wine_start of this preset starts the persistent Wine server and
# fails when it is not running; wine_stop stops it and fails when it went away.
# Preparing the prefix here shows that step's time.
# Should the run stop before CTest's wine_stop, the server goes with it.
# The window tests need an X server: a virtual one of our own, started before
# Wine so that Wine's services take it too.
source scripts/virtual-display.sh
trap 'bash scripts/wine-env.sh stop >/dev/null 2>&1 || true; display_stop' EXIT
step "starting a virtual X display for the window tests"
display_start || failed "the start of Xvfb"
step_done
step "preparing the Wine prefix build/wineprefix (under 1 minute; 10 s when it exists)"
bash scripts/wine-env.sh start || failed "the start of Wine"
step_done
step "testing win64 under Wine"
ctest --preset win64 2>&1 | condensed "test win64" || failed "the tests of win64"
step_done

# Overlapping calls from several threads, and the PC/SC backend handing its
# steps to a thread of its own, under ThreadSanitizer: the two test programs
# and the libraries they load.
step "building tsan (the tests of overlapping calls and of the PC/SC session's thread; about 4 minutes the first time)"
build tsan || failed "the build of tsan"
step_done
step "testing tsan (overlapping calls and the PC/SC session's thread under ThreadSanitizer)"
ctest --preset tsan 2>&1 | condensed "test tsan" || failed "the tests of tsan"
step_done

# Each fuzz target for a short fixed time over its seed corpus.
step "building the fuzz targets (clang 14, libFuzzer; about 2 minutes the first time)"
build fuzz || failed "the build of fuzz"
step_done
step "running each fuzz target for 15 s"
ctest --preset fuzz 2>&1 | condensed "fuzz" || failed "the fuzz runs"
step_done
