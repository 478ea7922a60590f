#!/usr/bin/env bash
# Sets up what is missing, builds the presets linux, linux-release,
# linux-arm64, win32 and win64, and runs the tests of both targets (the arm64
# build under qemu-user; the i686 build under 32-bit Wine, natively or
# emulated; the win64 build under Wine 8 and, for PC/SC, Wine 10) and of the
# three packages and of the web side (the card service's API description,
# the web client's types and npm package), then the tests of overlapping
# calls and of the PC/SC backend's session thread under ThreadSanitizer
# (preset tsan) and each fuzz target for 15 s (preset fuzz): a progress line
# at every tenth, then each failure with its output and CTest's summary, and
# at the end every step's time. Stops at the first preset whose build or tests
# fail, with that status.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

step "setting up (scripts/setup.sh: packages and locale; about 4 minutes on a fresh machine)"
bash scripts/setup.sh
step_done

# The npm tools of the web side's tests, kept in build/node-tools.
step "installing the web side's npm tools (scripts/node-tools.sh into build/node-tools; seconds when present)"
bash scripts/node-tools.sh || failed "the installation of the npm tools"
step_done

# Minutes on a 2-core machine, the first time; a rebuild takes seconds.
declare -A build_time=([linux]="about 3 minutes" [linux-release]="about 2 minutes" [win32]="about 2 minutes" [win64]="about 2 minutes")
for preset in linux linux-release win32 win64; do
  step "building $preset (${build_time[$preset]} the first time)"
  build "$preset" || failed "the build of $preset"
  step_done
done

step "testing linux (under AddressSanitizer; about 1 minute)"
ctest --preset linux -LE web 2>&1 | condensed "test linux" || failed "the tests of linux"
step_done

# The API description's lint, the client's declarations and its npm package
# (the check of the service's answers against the description ran with the
# tests of linux).
step "testing the web side (the API description's lint, the client's types and package)"
ctest --preset linux -L web 2>&1 | condensed "test web" || failed "the tests of the web side"
step_done

step "testing linux-release (the Debian package, unpacked into a scratch root)"
ctest --preset linux-release 2>&1 | condensed "test linux-release" || failed "the package tests of linux-release"
step_done

# arm64: cross-built and run under qemu-user (scripts/test-arm64.sh, which
# lists its own steps); its cardread is compared with linux-release's.
step "the arm64 phase (scripts/test-arm64.sh; 8 to 13 minutes the first time)"
bash scripts/test-arm64.sh || failed "the arm64 phase"
step_done

# The window tests need an X server: a virtual one of our own, started before
# Wine so that Wine's services take it too. Should the run stop before
# CTest's wine_stop, the Wine server goes with it.
source scripts/virtual-display.sh
trap 'bash scripts/wine-env.sh stop >/dev/null 2>&1 || true; display_stop' EXIT
step "starting a virtual X display for the window tests"
display_start || failed "the start of Xvfb"
step_done

# The i686 binaries are always read (export tables, imports, the calling
# convention of every export). Their test programs, cardread.exe and the test
# window run under 32-bit Wine where this machine executes 32-bit code, or
# else through qemu-user (scripts/with-i686.sh: the packages unpacked into
# build/cache/, private namespaces; nothing of the machine changes).
step "probing for 32-bit code (native, emulated or none; fetches qemu-user the first time)"
i686=$(bash scripts/probe-i686.sh) || true
step_done
echo "test: i686: $i686"
if [[ $i686 == native* || $i686 == emulated* ]]; then
  step "building the win32 test programs (about 3 minutes the first time)"
  build win32 -DCARD_RUN_TESTS=ON ||
    failed "the build of the win32 tests"
  step_done
  step "preparing 32-bit Wine (Debian's packages unpacked into build/cache/; about 1 minute the first time)"
  bash scripts/with-i686.sh true || failed "the preparation of 32-bit Wine"
  step_done
  step "testing win32 under 32-bit Wine, $i686 (about 6 minutes emulated; the Windows Installer package's install, upgrades and uninstall about 1 minute natively)"
  bash scripts/with-i686.sh ctest --preset win32 2>&1 | condensed "test win32" || failed "the tests of win32"
  step_done
else
  step "testing win32 (export tables, imports and calling convention, read from the binaries; the zip; the Windows Installer package's tables and signing)"
  ctest --preset win32 2>&1 | condensed "test win32" || failed "the tests of win32"
  step_done
  echo "test: i686 runtime tests skipped ($i686); the i686 binaries were only read"
fi

# The test wine_start of this preset starts the persistent Wine server and
# fails when it is not running; wine_stop stops it and fails when it went away.
# Preparing the prefix here shows that step's time.
step "preparing the Wine prefix build/wineprefix (under 1 minute; 10 s when it exists)"
bash scripts/wine-env.sh start || failed "the start of Wine"
step_done
# The Windows PC/SC test runs cardread.exe under Wine 10 of a Debian trixie
# root, made here with its own time (cached under build/cache/).
step "preparing the Debian trixie root with Wine 10 and pcscd (about 5 minutes the first time, then seconds)"
bash scripts/trixie-root.sh >/dev/null || failed "the preparation of the trixie root"
step_done
step "testing win64 under Wine (the PC/SC test under Wine 10)"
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

steps_summary
