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
# The window tests need an X server; Wine's services take it at start.
source scripts/virtual-display.sh
display_start
trap 'wine_stop; display_stop' EXIT
wine_start
ctest --preset win64
