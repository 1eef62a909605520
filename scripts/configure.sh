#!/usr/bin/env bash
# Installs what is missing, then configures the build tree (build/ in the repo
# unless TARNWELL_BUILD_DIR says otherwise). Prints the build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JUCE_DIR="$(bash "$ROOT/scripts/setup.sh")"
BUILD_DIR="${TARNWELL_BUILD_DIR:-$ROOT/build}"

# Configure a new tree, or one that was made against another JUCE folder.
configured_juce=$(sed -n 's/^TARNWELL_JUCE_DIR:PATH=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null || true)
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ "$configured_juce" != "$JUCE_DIR" ]; then
    # JUCE configures helpers of its own inside the tree: start it afresh.
    [ -z "$configured_juce" ] || rm -rf "$BUILD_DIR"
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTARNWELL_JUCE_DIR="$JUCE_DIR" -DTARNWELL_WARNINGS_AS_ERRORS=ON "$@" >&2
elif ! grep -q '^TARNWELL_WARNINGS_AS_ERRORS:' "$BUILD_DIR/CMakeCache.txt"; then
    # A warning in our code fails the project's builds, so that none slips in unseen
    # (a tree configured with it OFF keeps that).
    flock "${TMPDIR:-/tmp}/tarnwell-build.lock" cmake -S "$ROOT" -B "$BUILD_DIR" -DTARNWELL_WARNINGS_AS_ERRORS=ON >&2
fi
printf '%s\n' "$BUILD_DIR"
