#!/usr/bin/env bash
# The batch renderer's speed-up: the same folder of files rendered by tarnwell-render with
# one worker thread and with one per core, in one run, best of three each.
#   usage: benchmarks/batch-speedup.sh [build folder] [files] [seconds per file]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-${TARNWELL_BUILD_DIR:-$ROOT/build}}"
FILES="${2:-8}"
SECONDS_EACH="${3:-20}"
RENDER="$BUILD_DIR/tools/render/tarnwell-render"
source "$BUILD_DIR/artefacts.env"
CORES=$(nproc)

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/in" "$WORK/out"

# Inputs: the demo signal through different settings, so that no two files are alike.
for i in $(seq 1 "$FILES"); do
    "$RENDER" --plugin "$VST3_BUNDLE" --seconds "$SECONDS_EACH" --angle $((i * 37 % 360)) -o "$WORK/in/take$i.wav" > /dev/null
done
rm -f "$WORK/in"/*.png

# Best of three, in milliseconds.
best() {
    local jobs="$1" best=0 start took
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$RENDER" --plugin "$VST3_BUNDLE" "$WORK/in" --out-dir "$WORK/out" --jobs "$jobs" > /dev/null
        took=$(( ($(date +%s%N) - start) / 1000000 ))
        if [ "$best" -eq 0 ] || [ "$took" -lt "$best" ]; then best="$took"; fi
    done
    echo "$best"
}

one=$(best 1)
all=$(best "$CORES")
printf 'batch of %d files of %d s: 1 thread %d ms, %d threads %d ms\n' "$FILES" "$SECONDS_EACH" "$one" "$CORES" "$all"
printf 'speed-up: %d.%02dx on %d cores (goal: close to %dx)\n' $((one / all)) $((one * 100 / all % 100)) "$CORES" "$CORES"
