#!/usr/bin/env bash
# The arm64 phase of the test command (scripts/test.sh), also run on its own
# after the preset linux-release is built (its cardread is the one the arm64
# cardread is compared with): the preset linux-arm64, cross-built against
# Debian's arm64 packages unpacked into build/cache/ (nothing of the machine
# changes), and its tests. Its test programs, its cardread and its package run
# under qemu-user (scripts/with-arm64.sh) where this machine can register it
# for a namespace of its own; elsewhere the arm64 binaries are only read.
# Lists its steps with their times at the end.
#   test-arm64.sh [CTEST ARGS...]   e.g. -R cardread: only some tests
set -euo pipefail
cd "$(dirname "$0")/.."
steps_name=test-arm64
source scripts/steps.sh

step "preparing the arm64 root (Debian's arm64 packages unpacked into build/cache/; about 1 minute the first time)"
bash scripts/arm64-root.sh >/dev/null || failed "the preparation of the arm64 root"
step_done
step "probing for arm64 execution (fetches qemu-user the first time)"
arm64=$(bash scripts/with-arm64.sh --probe) || true
step_done
echo "test-arm64: arm64: $arm64"
if [[ $arm64 == emulated* ]]; then
  step "building linux-arm64 (6 to 9 minutes the first time)"
  build linux-arm64 -DCARD_RUN_TESTS=ON ||
    failed "the build of linux-arm64"
  step_done
  step "testing linux-arm64 under qemu-user (2 to 3 minutes)"
  ctest --preset linux-arm64 "$@" 2>&1 | condensed "test linux-arm64" || failed "the tests of linux-arm64"
  step_done
else
  step "building linux-arm64 without its test programs (about 4 minutes the first time)"
  build linux-arm64 -DCARD_RUN_TESTS=OFF ||
    failed "the build of linux-arm64"
  step_done
  step "testing linux-arm64 (hardening and export tables, read from the binaries)"
  ctest --preset linux-arm64 -R 'hardening|exports' 2>&1 | condensed "test linux-arm64" ||
    failed "the tests of linux-arm64"
  step_done
  echo "test-arm64: arm64 runtime tests skipped ($arm64); the arm64 binaries were only read"
fi
steps_summary
