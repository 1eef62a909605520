#!/usr/bin/env bash
# Installs the factory presets (the .vstpreset files the build made) into a preset folder,
# as often as you like:
#   - a factory preset is replaced by this build's copy, and one that is no longer in the
#     table is removed;
#   - every other file is left alone: presets you saved there, and a factory preset you
#     changed and saved under its own name (it is kept, and a note says so).
# The folder's .tarnwell-factory-presets lists what the last install wrote, with checksums,
# which is how a factory file is told from yours.
#   usage: scripts/install-presets.sh <folder of .vstpreset files> <preset folder>
set -euo pipefail
FROM="${1:?usage: scripts/install-presets.sh <folder of .vstpreset files> <preset folder>}"
TO="${2:?usage: scripts/install-presets.sh <folder of .vstpreset files> <preset folder>}"
LIST="$TO/.tarnwell-factory-presets"

mkdir -p "$TO"
checksum() { sha256sum < "$1" | cut -d' ' -f1; }

# What the last install wrote: "<sha256> <file name>" a line.
declare -A installed=()
if [ -f "$LIST" ]; then
    while IFS= read -r line; do
        [ -n "$line" ] && installed["${line#* }"]="${line%% *}"
    done < "$LIST"
fi

# Still ours: written by the last install and unchanged since.
ours() {
    local name="$1"
    [ -n "${installed[$name]:-}" ] && [ -f "$TO/$name" ] && [ "$(checksum "$TO/$name")" = "${installed[$name]}" ]
}

declare -A current=()
new_list=""
count=0
for preset in "$FROM"/*.vstpreset; do
    [ -f "$preset" ] || continue
    name="$(basename "$preset")"
    current["$name"]=1
    target="$TO/$name"
    if [ -e "$target" ] && ! ours "$name" && ! cmp -s "$preset" "$target"; then
        printf 'Kept %s: it is not the factory copy (your own, or changed since)\n' "$target"
        continue
    fi
    cp "$preset" "$target.new"
    mv "$target.new" "$target"
    new_list+="$(checksum "$target") $name"$'\n'
    count=$((count + 1))
done

for name in "${!installed[@]}"; do
    if [ -z "${current[$name]:-}" ] && ours "$name"; then
        rm -f "$TO/$name"
    fi
done

printf '%s' "$new_list" > "$LIST.new"
mv "$LIST.new" "$LIST"
printf 'Installed %d factory presets into %s\n' "$count" "$TO"
