#!/usr/bin/env bash
# Which juce source package scripts/setup.sh picks from what the archive offers, shown
# with --dry-run (no download). Each case: the versions on offer, then the version it
# must choose, or "none" for the one-line refusal.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
failures=0

check() {
    local offered="$1" expected="$2" out rc
    out=$(TARNWELL_JUCE_OFFERED="$offered" bash "$ROOT/scripts/setup.sh" --dry-run 2>&1)
    rc=$?
    if [ "$expected" = none ]; then
        if [ "$rc" -eq 0 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] \
            || ! grep -q 'no Debian source package of juce 8.0.6 is offered.*TARNWELL_JUCE_DIR' <<< "$out"; then
            printf 'FAIL offered [%s]: expected one refusal line, got (exit %s):\n%s\n' "$offered" "$rc" "$out"
            failures=$((failures + 1))
        fi
    elif [ "$rc" -ne 0 ] || ! grep -q "^juce $expected -> " <<< "$out"; then
        printf 'FAIL offered [%s]: expected juce %s, got (exit %s):\n%s\n' "$offered" "$expected" "$rc" "$out"
        failures=$((failures + 1))
    fi
}

check "8.0.6+ds-2"                                  "8.0.6+ds-2"
check "8.0.6+ds-2 8.0.6+ds-2+deb13u1"               "8.0.6+ds-2+deb13u1"
check "8.0.6+ds-2+deb13u1 8.0.6+ds-2"               "8.0.6+ds-2+deb13u1"
check "8.0.6+ds-2+deb13u2 8.0.6+ds-3 8.0.10+ds-1"   "8.0.6+ds-3"
check "8.0.6-1 8.0.6+ds-1"                          "8.0.6+ds-1"
check "8.0.10+ds-1 8.0.60-1 8.0.5+ds-1 8.0.6~rc1-1" none
check ""                                            none

# The real archive, when it can be reached: the answer is one line either way.
out=$(bash "$ROOT/scripts/setup.sh" --dry-run 2>&1)
if [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || ! grep -qE '^juce 8\.0\.6[+-]|^setup: no Debian source package' <<< "$out"; then
    printf 'FAIL the archive: expected one line, got:\n%s\n' "$out"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "setup version choice: all cases pass"
exit "$failures"
