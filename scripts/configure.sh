#!/usr/bin/env bash
# Installs what is missing, then configures the build tree (build/ in the repo
# unless TARNWELL_BUILD_DIR says otherwise). Prints the build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JUCE_DIR="$(bash "$ROOT/scripts/setup.sh")"
BUILD_DIR="${TARNWELL_BUILD_DIR:-$ROOT/build}"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTARNWELL_JUCE_DIR="$JUCE_DIR" "$@" >&2
fi
printf '%s\n' "$BUILD_DIR"
