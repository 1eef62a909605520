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

best() {
    local jobs="$1" best="" start end took
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$RENDER" --plugin "$VST3_BUNDLE" "$WORK/in" --out-dir "$WORK/out" --jobs "$jobs" > /dev/null
        end=$(date +%s.%N)
        took=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best="$took"; fi
    done
    echo "$best"
}

one=$(best 1)
all=$(best "$CORES")
printf 'batch of %d files of %d s: 1 thread %.2f s, %d threads %.2f s\n' "$FILES" "$SECONDS_EACH" "$one" "$CORES" "$all"
printf 'speed-up: %.2fx on %d cores (goal: close to %dx)\n' "$(awk -v a="$one" -v b="$all" 'BEGIN { print a / b }')" "$CORES" "$CORES"
