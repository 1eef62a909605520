#!/usr/bin/env bash
# The built Tarnwell.lv2 as LV2 tools see it: lv2_validate on its Turtle, lv2ls and
# lv2info with the bundle's folder as the only LV2 path.
#   usage: tests/scripts/lv2-metadata.sh <Tarnwell.lv2 bundle> <plug-in URI>
set -uo pipefail
BUNDLE="$(cd "$1" && pwd)"
URI="$2"
failures=0
fail() { printf 'FAIL %s\n' "$*"; failures=$((failures + 1)); }

# lv2_validate: no error but the parameter hints that hosts read to show a drop-down
# ("Speed BPM") and a switch ("Speed Sync"): lv2:portProperty is defined for ports only.
[ -f "$BUNDLE/presets.ttl" ] || fail "the bundle has no presets.ttl (the factory presets)"
report=$(cd "$BUNDLE" && lv2_validate manifest.ttl dsp.ttl ui.ttl presets.ttl 2>&1)
errors=$(awk '/^error:/ { if (e != "") print e; e = $0; next }
              /^Found/ { if (e != "") print e; e = ""; next }
              e != "" && NF { e = e " " $1 }
              END { if (e != "") print e }' <<< "$report")
expected_hints=$(grep -c "lv2core#portProperty" <<< "$errors")
unexpected=$(grep -v -E "tarnwell:(speedBpm|speedSync) http://lv2plug.in/ns/lv2core#portProperty http://lv2plug.in/ns/lv2core#(enumeration|toggled)$" <<< "$errors" | grep .)
[ -z "$unexpected" ] || fail "lv2_validate reports: $unexpected"
[ "$expected_hints" -eq 3 ] || fail "expected the 3 parameter hints (drop-down and switch), found $expected_hints"
grep -q "^Found .* errors" <<< "$report" || grep -q "^Found 0 errors" <<< "$report" || fail "lv2_validate did not run: $report"

export LV2_PATH="$(dirname "$BUNDLE")"
lv2ls | grep -qx "$URI" || fail "lv2ls does not list $URI"

info=$(lv2info "$URI" 2>&1)
grep -q "Name: *Tarnwell$" <<< "$info" || fail "lv2info: no name Tarnwell"
grep -q "Author Email: *mailto:plugins@quillmoor.example$" <<< "$info" || fail "lv2info: the e-mail is not a mailto: address: $(grep 'Author Email' <<< "$info")"
# No preset with an empty name. lv2info prints "Presets:", then one line a preset
# ("<tab><spaces><name>") up to a blank line: an unnamed preset is a line of blanks.
presets=$(awk '/^\tPresets:/ { on = 1; next } on && /^$/ { on = 0 } on { print }' <<< "$info")
if grep -qx '[[:space:]]\+' <<< "$presets"; then
    fail "lv2info lists a preset with an empty name"
fi
# Every factory preset the manifest declares, listed by its name.
declared=$(sed -n 's/^[[:space:]]*rdfs:label "\(.*\)" ;$/\1/p' "$BUNDLE/manifest.ttl" | sort)
listed=$(sed 's/^[[:space:]]*//' <<< "$presets" | grep . | sort)
[ -n "$declared" ] || fail "the manifest declares no presets"
[ "$declared" = "$listed" ] || fail "lv2info lists the presets '$listed', the manifest declares '$declared'"
# The class hosts file it under, as lilv reads it with the LV2 core's class tree (from
# lv2-dev) beside the bundle.
spec="$(dirname "$(dirname "$(command -v lv2_validate)")")/lib/lv2/core.lv2"
if [ -d "$spec" ]; then
    with_core=$(mktemp -d)
    ln -s "$BUNDLE" "$spec" "$with_core/"
    class=$(LV2_PATH="$with_core" lv2info "$URI" 2>&1 | sed -n 's/^[[:space:]]*Class:[[:space:]]*//p' | head -n 1)
    rm -rf "$with_core"
    [ "$class" = "Spatial Plugin" ] || fail "lv2info gives the class '$class', not 'Spatial Plugin'"
else
    fail "no LV2 core bundle at $spec (lv2-dev)"
fi
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -q "Symbol: *$symbol$" <<< "$info" || fail "lv2info: no port $symbol"
done

[ "$failures" -eq 0 ] && echo "lv2 metadata: all checks pass"
exit "$failures"
