#!/usr/bin/env bash
# The main job, from any clone and as often as you like: builds the plug-in in all its
# formats and the offline renderer (installing what is missing on the way), installs
#   Tarnwell.vst3  into ~/.vst3, its factory presets into ~/.vst3/presets/Quillmoor/Tarnwell
#   Tarnwell.lv2   into ~/.lv2, with the factory presets inside
#   the Tarnwell app into ~/.local/bin, with its menu entry and icon under ~/.local/share
# and renders the built-in demo signal through the installed VST3. The WAV and the PNG
# picture of the pass go to out/ in the repository; the last lines printed say where.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$ROOT/scripts/build.sh" Tarnwell_VST3 Tarnwell_LV2 Tarnwell_Standalone tarnwell-render tarnwell_presets >&2

BUILD_DIR="${TARNWELL_BUILD_DIR:-$ROOT/build}"
source "$BUILD_DIR/artefacts.env"

# install <built file or folder> <destination>: replaced whole, so that nothing of an
# earlier build stays behind, and never half-copied.
install_whole() {
    local from="$1" to="$2"
    mkdir -p "$(dirname "$to")"
    rm -rf "$to.new"
    cp -R "$from" "$to.new"
    rm -rf "$to"
    mv "$to.new" "$to"
    printf 'Installed %s\n' "$to"
}

install_whole "$VST3_BUNDLE" "$HOME/.vst3/Tarnwell.vst3"
install_whole "$LV2_BUNDLE" "$HOME/.lv2/Tarnwell.lv2"
# The VST3 user preset folder on Linux: hosts' preset browsers look there.
bash "$ROOT/scripts/install-presets.sh" "$VST3_PRESETS" "$HOME/.vst3/presets/Quillmoor/Tarnwell"
install_whole "$STANDALONE_APP" "$HOME/.local/bin/Tarnwell"

SHARE="${XDG_DATA_HOME:-$HOME/.local/share}"
install_whole "$ROOT/resources/tarnwell.svg" "$SHARE/icons/hicolor/scalable/apps/tarnwell.svg"
mkdir -p "$SHARE/applications"
sed "s|@TARNWELL_APP@|$HOME/.local/bin/Tarnwell|" "$ROOT/resources/tarnwell.desktop.in" > "$SHARE/applications/tarnwell.desktop.new"
mv "$SHARE/applications/tarnwell.desktop.new" "$SHARE/applications/tarnwell.desktop"
printf 'Installed %s\n' "$SHARE/applications/tarnwell.desktop"

mkdir -p "$ROOT/out"
cd "$ROOT/out"
exec "$BUILD_DIR/tools/render/tarnwell-render"
