#!/usr/bin/env bash
# The main job, from any clone and as often as you like: builds the plug-in and the
# offline renderer (installing what is missing on the way), installs Tarnwell.vst3
# into ~/.vst3, and renders the built-in demo signal through the installed bundle.
# The WAV and the PNG picture of the pass go to out/ in the repository; the last
# lines printed say where.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$ROOT/scripts/build.sh" Tarnwell_VST3 tarnwell-render >&2

BUILD_DIR="${TARNWELL_BUILD_DIR:-$ROOT/build}"
BUNDLE="$(cat "$BUILD_DIR/tools/render/vst3-bundle-path.txt")"
INSTALLED="$HOME/.vst3/Tarnwell.vst3"

# The whole bundle is replaced, so that nothing of an earlier build stays inside it.
mkdir -p "$HOME/.vst3"
rm -rf "$INSTALLED.new"
cp -R "$BUNDLE" "$INSTALLED.new"
rm -rf "$INSTALLED"
mv "$INSTALLED.new" "$INSTALLED"
printf 'Installed %s\n' "$INSTALLED"

mkdir -p "$ROOT/out"
cd "$ROOT/out"
exec "$BUILD_DIR/tools/render/tarnwell-render"
