#!/usr/bin/env bash
# Fuzzes the saved state with libFuzzer under ASan+UBSan for a bounded time each (60 s
# unless given):
#   state  the plug-in's own reader, in-process (seeds: tests/fuzz/corpus)
#   vst3   the built bundle through IComponent::setState and its controller, the way a
#          host hands the state over (seeds: tests/fuzz/vst3-corpus, plus real states the
#          bundle writes at the start of each run)
# New inputs go to build-asan/fuzz-corpus-<target>; a failing input is written to
# build-asan/fuzz-artifacts.
#   usage: scripts/fuzz.sh [seconds] [state|vst3|all]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/sanitized-build.sh"

SECONDS_TO_RUN="${1:-60}"
WHICH="${2:-all}"
DIR="$(sanitized_build_dir asan)"
sanitized_build "$DIR" "address,undefined" tarnwell_state_fuzzer tarnwell_vst3_state_fuzzer
mkdir -p "$DIR/fuzz-artifacts"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# run_fuzzer <name> <binary> <seed folders...>: the log goes to fuzz-<name>.log, the
# figures and any failure to the terminal.
run_fuzzer() {
    local name="$1" binary="$2"
    shift 2
    local log="$DIR/fuzz-$name.log" status=0
    mkdir -p "$DIR/fuzz-corpus-$name"
    "$binary" \
        -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -dict="$ROOT/tests/fuzz/state.dict" -print_final_stats=1 \
        -artifact_prefix="$DIR/fuzz-artifacts/$name-" \
        "$DIR/fuzz-corpus-$name" "$@" > "$log" 2>&1 || status=$?

    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        printf '\n[fuzz %s] FAILED (exit %s); the whole log is %s\n' "$name" "$status" "$log"
        return "$status"
    fi

    # The figures for the record: executions, and the coverage libFuzzer last reported.
    local runs coverage features
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n1)
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -n1)
    printf '[fuzz %s] %s executions in %s s; %s edges, %s features\n' \
        "$name" "${runs:-?}" "$SECONDS_TO_RUN" "${coverage#cov: }" "${features#ft: }"
}

fuzz_state() {
    run_fuzzer state "$DIR/tests/tarnwell_state_fuzzer" "$ROOT/tests/fuzz/corpus"
}

fuzz_vst3() {
    local seeds="$DIR/fuzz-seeds-vst3"
    rm -rf "$seeds" && mkdir -p "$seeds"
    TARNWELL_WRITE_SEEDS="$seeds" "$DIR/tests/tarnwell_vst3_state_fuzzer"
    run_fuzzer vst3 "$DIR/tests/tarnwell_vst3_state_fuzzer" "$ROOT/tests/fuzz/vst3-corpus" "$seeds"
}

case "$WHICH" in
    state) fuzz_state ;;
    vst3) fuzz_vst3 ;;
    all)
        # Each fuzzer keeps one core busy: side by side, both take the time of one.
        fuzz_state & state=$!
        fuzz_vst3 & vst3=$!
        failed=0
        wait "$state" || failed=1
        wait "$vst3" || failed=1
        exit "$failed" ;;
    *)
        echo "usage: scripts/fuzz.sh [seconds] [state|vst3|all]" >&2
        exit 2 ;;
esac
