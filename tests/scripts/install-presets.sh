#!/usr/bin/env bash
# scripts/install-presets.sh: factory presets are replaced and removed as the table
# changes; a user's own presets in the same folder are never touched.
#   usage: tests/scripts/install-presets.sh <repository root>
set -uo pipefail
INSTALL="$1/scripts/install-presets.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { printf 'FAIL %s\n' "$*"; failures=$((failures + 1)); }
install() { bash "$INSTALL" "$1" "$WORK/dest" > "$WORK/out" 2>&1 || fail "install from $1 failed: $(cat "$WORK/out")"; }
files() { (cd "$WORK/dest" && ls -A | sort | tr '\n' '|'); }

# Two builds' factory sets: the second drops "Old One" and changes "Car Passing".
mkdir -p "$WORK/v1" "$WORK/v2" "$WORK/dest"
printf 'car 1' > "$WORK/v1/Car Passing.vstpreset"
printf 'jet 1' > "$WORK/v1/Jet Fly-By.vstpreset"
printf 'old 1' > "$WORK/v1/Old One.vstpreset"
printf 'gone 1' > "$WORK/v1/Gone Too.vstpreset"
printf 'car 2' > "$WORK/v2/Car Passing.vstpreset"
printf 'jet 1' > "$WORK/v2/Jet Fly-By.vstpreset"
printf 'new 2' > "$WORK/v2/Brand New.vstpreset"
# The user's own presets, one of them named like a factory preset of the next build.
printf 'mine' > "$WORK/dest/My Sweep.vstpreset"
printf 'my own new' > "$WORK/dest/Brand New.vstpreset"

install "$WORK/v1"
install "$WORK/v1"
[ "$(files)" = ".tarnwell-factory-presets|Brand New.vstpreset|Car Passing.vstpreset|Gone Too.vstpreset|Jet Fly-By.vstpreset|My Sweep.vstpreset|Old One.vstpreset|" ] \
    || fail "after installing twice: $(files)"
[ "$(wc -l < "$WORK/dest/.tarnwell-factory-presets")" -eq 4 ] || fail "the list holds $(wc -l < "$WORK/dest/.tarnwell-factory-presets") lines, not 4"
cmp -s "$WORK/v1/Car Passing.vstpreset" "$WORK/dest/Car Passing.vstpreset" || fail "Car Passing is not the factory copy"

# The user changes one factory preset and saves it under its own name.
printf 'gone, but changed' > "$WORK/dest/Gone Too.vstpreset"
install "$WORK/v2"
[ "$(files)" = ".tarnwell-factory-presets|Brand New.vstpreset|Car Passing.vstpreset|Gone Too.vstpreset|Jet Fly-By.vstpreset|My Sweep.vstpreset|" ] \
    || fail "after the second build's install: $(files)"
[ "$(cat "$WORK/dest/Car Passing.vstpreset")" = "car 2" ] || fail "Car Passing was not replaced by the new build's copy"
[ "$(cat "$WORK/dest/My Sweep.vstpreset")" = "mine" ] || fail "the user's own preset changed"
[ "$(cat "$WORK/dest/Brand New.vstpreset")" = "my own new" ] || fail "the user's preset of a factory name was replaced"
grep -q "Kept .*Brand New.vstpreset" "$WORK/out" || fail "no note on the kept Brand New: $(cat "$WORK/out")"
[ "$(cat "$WORK/dest/Gone Too.vstpreset")" = "gone, but changed" ] || fail "a changed factory preset was removed"

# Once the user's file is gone, the factory preset of that name goes in.
rm "$WORK/dest/Brand New.vstpreset"
install "$WORK/v2"
[ "$(cat "$WORK/dest/Brand New.vstpreset")" = "new 2" ] || fail "Brand New was not installed"

[ "$failures" -eq 0 ] && echo "install-presets: all checks pass"
exit "$failures"
