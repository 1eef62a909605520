#!/usr/bin/env bash
# The whole test suite from a fresh machine: installs what is missing, builds the
# plug-in, its tests and tools, and runs every test under a virtual X display.
#
#   scripts/test.sh           everything, as CI runs it: the tests, then the sanitizer
#                             builds and a fuzz run of the saved-state reader
#   scripts/test.sh --quick   for everyday work: the build and the tests only
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

quick=false
case "${1:-}" in
    --quick) quick=true ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

start=$(date +%s)
step() { printf '\n== %s (%ds)\n' "$*" "$(( $(date +%s) - start ))"; }

step "build"
bash scripts/build.sh

step "tests"
BUILD_DIR="${TARNWELL_BUILD_DIR:-$ROOT/build}"
# One test at a time: the editor tests need the keyboard focus of the one display.
(cd "$BUILD_DIR" && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --timeout 900) | tee "$BUILD_DIR/ctest.log"
tests_run=$(grep -o 'tests failed out of [0-9]*' "$BUILD_DIR/ctest.log" | tail -n1 | grep -o '[0-9]*$')

if ! $quick; then
    # The same code again under the sanitizers (clang, JUCE built in build folders of
    # their own); any report fails the run.
    step "AddressSanitizer + UndefinedBehaviorSanitizer: unit, host and stress tests"
    bash scripts/sanitize.sh asan

    step "saved-state fuzzing (60 s, ASan + UBSan)"
    bash scripts/fuzz.sh 60

    step "ThreadSanitizer: cross-thread tests and a 30 s stress run"
    bash scripts/sanitize.sh tsan
fi

step "done"
printf 'ctest: %s passed, 0 failed\n' "${tests_run:-0}"
