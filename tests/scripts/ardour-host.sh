#!/usr/bin/env bash
# The built bundles in headless Ardour 7 (Debian 12's ardour package, Dummy backend), the
# DAW our users meet first. Skipped (exit 77) where Ardour is not installed.
#   - choosing a factory preset returns (Ardour 7.3 froze there with the VST3) and sounds
#     the same in both formats;
#   - the LV2 and the VST3 export the same samples from the first frame on;
#   - the LV2's ten parameters are automatable, their automation plays and comes back
#     with the saved project.
#   usage: tests/scripts/ardour-host.sh <Tarnwell.vst3> <Tarnwell.lv2> <folder of .vstpreset files>
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VST3="$(cd "$1" && pwd)"
LV2="$(cd "$2" && pwd)"
PRESETS="$(cd "$3" && pwd)"

if ! command -v ardour7-lua >/dev/null; then
    echo "ardour7-lua is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { printf 'FAIL %s\n' "$*"; failures=$((failures + 1)); }

# A home of its own: the bundles, the presets, a noise generator that starts with the
# transport, and a 32-bit float export.
home="$work/home"
config="$home/.config/ardour7"
mkdir -p "$home/.vst3/presets/Quillmoor/Tarnwell" "$home/.lv2" "$config/scripts" "$config/export"
cp -R "$VST3" "$home/.vst3/"
cp -R "$LV2" "$home/.lv2/"
cp "$PRESETS"/*.vstpreset "$home/.vst3/presets/Quillmoor/Tarnwell/"
cat > "$config/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="plugin-path-vst3" value="$home/.vst3"/></Config></Ardour>
XML
cat > "$config/scripts/_tarnwell_test_noise.lua" <<'LUA'
ardour { ["type"] = "dsp", name = "Tarnwell Test Noise", category = "Utility", license = "MIT",
         author = "Quillmoor", description = [[The same noise in every session, from the transport's start.]] }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
local state = 22222
function dsp_run (ins, outs, n_samples)
	for c = 1, 2 do
		local o = outs[c]:array()
		for s = 1, n_samples do
			if Session:transport_rolling () then
				state = (state * 1103515245 + 12345) % 2147483648
				o[s] = (state / 1073741824.0 - 1.0) * 0.5
			else
				o[s] = 0
			end
		end
	end
end
LUA
cat > "$config/export/tarnwell-test.preset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5f1c7e2a-9d3b-4c61-8a47-0d5a3e7b2c91" name="Tarnwell test">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="/tmp"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
XML
# Ardour reads VST3 bundles from its scanner's cache; a cache older than the bundle is
# stale, so the bundle is dated back first.
find "$home/.vst3" -exec touch -d "@$(( $(date +%s) - 60 ))" {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 HOME="$home" /usr/lib/ardour7/ardour-vst3-scanner -q "$home/.vst3/Tarnwell.vst3" \
    || fail "Ardour's VST3 scanner refuses the bundle"

# ardour <mode> <format>: runs the Lua script, bounded in time, into a folder of its own.
# Ardour 7.3 itself crashes now and then in a Lua session, whatever the plug-in (seen with
# its own ACE Reverb too: a heap corrupted around its exporter): a run that dies by a
# signal before its end is run again, up to three times. A run that hangs is not.
ardour() {
    local out="$work/$1-$2" attempt rc
    for attempt in 1 2 3; do
        rm -rf "$out" && mkdir -p "$out"
        HOME="$home" MODE="$1" FORMAT="$2" OUT="$out" NOISE="Tarnwell Test Noise" PRESET="Car Passing" SAVED="$work/automation-LV2/session" \
            timeout 120 ardour7-lua "$HERE/ardour-host.lua" > "$out/log" 2>&1
        rc=$?
        grep -qx finished "$out/log" && return
        [ "$rc" -eq 124 ] && { fail "Ardour hung ($1, $2)"; return; }
        [ "$rc" -gt 128 ] || break
        echo "Ardour died with $rc ($1, $2, run $attempt)"
    done
    fail "Ardour stopped with $rc ($1, $2): $(grep -v 'Ignored format' "$out/log" | tail -n 3)"
}
printed() { cat "$work/$1/log"; }

# The samples of a run's export, a float WAV of 12 s stereo at 48 kHz (its data chunk
# comes last).
frames_bytes() { echo $(( $1 * 2 * 4 )); }
samples() { tail -c "$(frames_bytes 576000)" "$(find "$work/$1" -maxdepth 1 -name '*.wav' | head -n 1)"; }

ardour preset VST3
grep -q "^parameters changed: [1-9]" <(printed preset-VST3) || fail "loading the VST3 preset changed no value"
ardour preset LV2

ardour pass VST3
ardour pass LV2
cmp -s <(samples pass-VST3) <(samples pass-LV2) \
    || fail "the LV2 and the VST3 export different samples: $(cmp <(samples pass-VST3) <(samples pass-LV2) 2>&1 | head -n 1)"
# The same preset chosen in either format sounds the same, and not as the defaults do.
cmp -s <(samples preset-VST3) <(samples preset-LV2) || fail "the LV2 and the VST3 preset sound different"
cmp -s <(samples preset-LV2) <(samples pass-LV2) && fail "choosing the LV2 preset changed nothing"

ardour automation LV2
ardour automation VST3
ardour reload LV2
grep -q "^automatable parameters: 10$" <(printed automation-LV2) \
    || fail "Ardour does not offer the ten parameters for automation: $(grep automatable <(printed automation-LV2))"
grep -q "^reloaded mix automation points: [1-9][0-9]*, playing$" <(printed reload-LV2) \
    || fail "the Mix automation did not come back with the project: $(grep reloaded <(printed reload-LV2))"
# From 6.1 s on the automated LV2 is the untouched input, as the VST3 at Mix 0 %; before
# 6 s it is not.
after=$(frames_bytes $(( 576000 - 6100 * 48 )))
cmp -s <(samples automation-LV2 | tail -c "$after") <(samples automation-VST3 | tail -c "$after") \
    || fail "the Mix automation does not reach the LV2"
cmp -s <(samples automation-LV2 | head -c "$(frames_bytes 96000)") <(samples automation-VST3 | head -c "$(frames_bytes 96000)") \
    && fail "the LV2 sounds untouched before its Mix automation goes to 0 %"

[ "$failures" -eq 0 ] && echo "ardour: preset, same samples, automation: all checks pass"
exit "$failures"
