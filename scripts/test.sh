#!/usr/bin/env bash
# Sets up what is missing, builds every preset and runs all tests of both targets.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

for preset in linux linux-release win32 win64; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

echo "== test linux"
ctest --preset linux

echo "== test linux-release (the Debian package, installed into a scratch root)"
ctest --preset linux-release

# The i686 deliverables cannot run on these machines; their checks read the binaries.
echo "== test win32 (export tables, imports and the zip)"
ctest --preset win32

echo "== test win64 under Wine"
source scripts/wine-env.sh
wine_start
trap wine_stop EXIT
ctest --preset win64
