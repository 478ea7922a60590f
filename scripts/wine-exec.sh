#!/usr/bin/env bash
# Runs one Windows program under Wine with this checkout's prefix and settings
# (scripts/wine-env.sh): CTest's emulator for the Windows presets, so that
# `ctest --preset win64` run by hand writes nothing outside the checkout.
#   wine-exec.sh KIND PROGRAM [ARGUMENT...]      KIND: win64, win32 or wine10
CARD_WINE=$1
shift
source "$(dirname "$0")/wine-env.sh"
exec "$wine_loader" "$@"
