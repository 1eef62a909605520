#!/usr/bin/env bash
# Fuzzes the saved-state restore with libFuzzer under ASan+UBSan for a bounded time
# (60 s unless given), starting from the seed corpus in tests/fuzz/corpus. New inputs go
# to build-asan/fuzz-corpus; a failing input is written to build-asan/fuzz-artifacts.
#   usage: scripts/fuzz.sh [seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/sanitized-build.sh"

SECONDS_TO_RUN="${1:-60}"
DIR="$(sanitized_build_dir asan)"
sanitized_build "$DIR" "address,undefined" tarnwell_state_fuzzer

mkdir -p "$DIR/fuzz-corpus" "$DIR/fuzz-artifacts"
LOG="$DIR/fuzz.log"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$DIR/tests/tarnwell_state_fuzzer" \
    -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$ROOT/tests/fuzz/state.dict" -print_final_stats=1 \
    -artifact_prefix="$DIR/fuzz-artifacts/" \
    "$DIR/fuzz-corpus" "$ROOT/tests/fuzz/corpus" 2>&1 | tee "$LOG"

# The figures for the record: executions, and the coverage libFuzzer last reported.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG" | tail -n1)
coverage=$(grep -o 'cov: [0-9]*' "$LOG" | tail -n1)
features=$(grep -o 'ft: [0-9]*' "$LOG" | tail -n1)
printf '\n[fuzz] %s executions in %s s; %s edges, %s features\n' \
    "${runs:-?}" "$SECONDS_TO_RUN" "${coverage#cov: }" "${features#ft: }"
