#!/usr/bin/env bash
# Sets up what is missing, builds every preset and runs all tests of both targets.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

for preset in linux win32 win64; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

echo "== test linux"
ctest --preset linux

# The i686 deliverables cannot run on these machines; their checks read the binaries.
echo "== test win32 (export tables and imports)"
ctest --preset win32

echo "== test win64 under Wine"
source scripts/wine-env.sh
wine_start
trap wine_stop EXIT
ctest --preset win64
wine_stop
trap - EXIT

# Overlapping calls from several threads, under ThreadSanitizer: one test
# program and the libraries it loads.
echo "== build and test tsan (overlapping calls under ThreadSanitizer)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan

# Each fuzz target for a short fixed time over its seed corpus (clang's libFuzzer).
echo "== build and run the fuzz targets (${CARD_FUZZ_SECONDS:-15} s each)"
cmake --preset fuzz -DCARD_FUZZ_SECONDS="${CARD_FUZZ_SECONDS:-15}" >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
