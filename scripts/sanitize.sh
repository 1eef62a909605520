#!/usr/bin/env bash
# Sanitised test runs, each in a build folder of its own (JUCE compiled again, with clang):
#   asan   AddressSanitizer + UndefinedBehaviorSanitizer over the unit and host-level
#          suites and a short stress run, in build-asan/ (which also holds the state fuzzer)
#   tsan   ThreadSanitizer over the stress run and the cross-thread engine test, in build-tsan/
# Any sanitizer report fails the run. Builds take the same lock as scripts/build.sh.
#   usage: scripts/sanitize.sh asan|tsan [stress seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/sanitized-build.sh"

MODE="${1:?usage: scripts/sanitize.sh asan|tsan [stress seconds]}"
SUPPRESSIONS="$ROOT/tests/sanitizers"
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24")

case "$MODE" in
    asan)
        SECONDS_OF_STRESS="${2:-10}"
        DIR="$(sanitized_build_dir asan)"
        # The state fuzzer shares this folder; building it here leaves scripts/fuzz.sh only to run.
        sanitized_build "$DIR" "address,undefined" tarnwell_tests tarnwell_host_tests tarnwell_stress \
            tarnwell_state_fuzzer tarnwell_vst3_state_fuzzer

        export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
        export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        "${XVFB[@]}" "$DIR/tests/tarnwell_tests"
        "${XVFB[@]}" "$DIR/tests/tarnwell_host_tests"
        "${XVFB[@]}" "$DIR/tests/tarnwell_stress" --seconds "$SECONDS_OF_STRESS"
        ;;
    tsan)
        SECONDS_OF_STRESS="${2:-30}"
        DIR="$(sanitized_build_dir tsan)"
        sanitized_build "$DIR" "thread" tarnwell_tests tarnwell_stress

        # Any report makes the process exit with 66 at the end, after all reports are shown.
        # The lock-order checker stays off: JUCE's MessageManagerLock leaves a mutex locked
        # each time it is taken on the message thread (see tsan.supp), and with hundreds of
        # them held the checker's own bookkeeping fails and hangs the process.
        export TSAN_OPTIONS="suppressions=$SUPPRESSIONS/tsan.supp:detect_deadlocks=0:history_size=4"
        "${XVFB[@]}" "$DIR/tests/tarnwell_tests"
        "${XVFB[@]}" "$DIR/tests/tarnwell_stress" --seconds "$SECONDS_OF_STRESS"
        ;;
    *)
        echo "usage: scripts/sanitize.sh asan|tsan [stress seconds]" >&2
        exit 2
        ;;
esac
