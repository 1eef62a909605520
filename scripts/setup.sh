#!/usr/bin/env bash
# Installs what the build needs, only when it is missing. Safe to run again.
#   - Debian build packages (compiler, CMake, Ninja, JUCE's -dev libraries, test tools)
#   - JUCE 8.0.6 from Debian's juce source package (8.0.6+ds-2, trixie), unpacked
#     with dpkg-source so Debian's patches apply, into a cache folder outside the repo.
# Prints nothing but progress; exits non-zero on failure.
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
JUCE_SUITE="trixie"
CACHE_ROOT="${TARNWELL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwell}"
JUCE_DIR="$CACHE_ROOT/juce-$JUCE_VERSION"

PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config dpkg-dev apt-utils
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev llvm lld
    xvfb xauth
)

log() { printf '[setup] %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return
    fi
    log "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The first Debian archive URI that apt is configured with, from deb822 .sources
# files or one-line .list files. The mirror stays whatever this machine uses.
debian_mirror() {
    local uri=""
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        uri=$(awk '
            /^[[:space:]]*$/ { if (u != "" && s ~ /(^| )(bookworm|trixie|stable)( |$)/) { print u; exit } u=""; s=""; next }
            /^URIs:/ { u=$2 }
            /^Suites:/ { $1=""; s=$0 }
            END { if (u != "" && s ~ /(^| )(bookworm|trixie|stable)( |$)/) print u }' "$f" | head -n1)
        [ -n "$uri" ] && break
    done
    if [ -z "$uri" ]; then
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            uri=$(awk '$1 ~ /^deb(-src)?$/ && $0 !~ /security/ {
                for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' "$f" | head -n1)
            [ -n "$uri" ] && break
        done
    fi
    if [ -z "$uri" ]; then
        log "no Debian archive found in the apt configuration"
        return 1
    fi
    printf '%s\n' "${uri%/}"
}

fetch_juce() {
    if [ -f "$JUCE_DIR/CMakeLists.txt" ] && [ -f "$JUCE_DIR/.tarnwell-ok" ]; then
        return
    fi
    local mirror
    mirror=$(debian_mirror)
    local work="$CACHE_ROOT/apt-src"
    rm -rf "$work"
    mkdir -p "$work/state/lists/partial" "$work/cache/archives/partial" "$work/etc/preferences.d" "$work/dl"
    printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
        "$mirror" "$JUCE_SUITE" > "$work/etc/sources.list"
    local opts=(
        -o "Dir::Etc::SourceList=$work/etc/sources.list"
        -o "Dir::Etc::SourceParts=$work/etc/none"
        -o "Dir::Etc::PreferencesParts=$work/etc/preferences.d"
        -o "Dir::State=$work/state"
        -o "Dir::State::Lists=$work/state/lists"
        -o "Dir::Cache=$work/cache"
        -o "APT::Sandbox::User=root"
    )
    log "fetching the juce $JUCE_VERSION source package"
    apt-get "${opts[@]}" update -qq
    (cd "$work/dl" && apt-get "${opts[@]}" source --download-only -qq "juce=$JUCE_VERSION")
    rm -rf "$JUCE_DIR"
    (cd "$work/dl" && dpkg-source --no-copy -x juce_*.dsc "$JUCE_DIR" >/dev/null)
    touch "$JUCE_DIR/.tarnwell-ok"
    rm -rf "$work"
    log "JUCE is in $JUCE_DIR"
}

install_packages
fetch_juce
printf '%s\n' "$JUCE_DIR"
