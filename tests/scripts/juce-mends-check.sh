#!/usr/bin/env bash
# Configuring against a JUCE tree that lacks one of the project's mends stops with one
# line naming it. The tree here is a copy of just the files the mends touch (and a
# CMakeLists.txt), from the mended tree the build uses, with one mend taken out again.
#   usage: tests/scripts/juce-mends-check.sh <source dir> <mended JUCE tree>
set -uo pipefail
SOURCE="$1"
JUCE="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

tree="$work/juce"
mkdir -p "$tree"
cp "$JUCE/CMakeLists.txt" "$tree/"
for p in "$SOURCE"/patches/juce/*.patch; do
    for f in $(sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' "$p"); do
        mkdir -p "$tree/$(dirname "$f")"
        cp "$JUCE/$f" "$tree/$f"
    done
done

for p in "$SOURCE"/patches/juce/*.patch; do
    name="patches/juce/$(basename "$p")"
    rm -rf "$work/t" && cp -R "$tree" "$work/t"
    patch -d "$work/t" -p1 -R -s -f < "$p" >/dev/null || { echo "FAIL cannot take $name out again"; failures=$((failures + 1)); continue; }
    out=$(cmake -S "$SOURCE" -B "$work/build" -DTARNWELL_JUCE_DIR="$work/t" -DTARNWELL_BUILD_TESTS=OFF 2>&1)
    rc=$?
    rm -rf "$work/build"
    if [ "$rc" -eq 0 ] || ! grep -q "^The JUCE tree at '.*' lacks the mend $name: apply it with" <<< "$out"; then
        echo "FAIL without $name configuring went on (exit $rc):"
        printf '%s\n' "$out" | tail -n 5
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] && echo "juce mends: configuring stops for each missing one"
exit "$failures"
