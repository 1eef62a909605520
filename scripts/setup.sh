#!/usr/bin/env bash
# Installs what the build needs, only when it is missing. Safe to run again.
#   - Debian build packages (compiler and compiler cache, CMake, Ninja, JUCE's -dev
#     libraries, JACK for the standalone app, LV2 validation tools, test tools)
#   - JUCE 8.0.6 from Debian's juce source package: the newest Debian revision of
#     upstream 8.0.6 that the configured archive offers, unpacked with dpkg-source so
#     Debian's patches apply, then the project's own mends (patches/juce/*.patch), into
#     a cache folder outside the repo. The folder is made again whenever the chosen
#     revision or the set of mends changes.
# Prints the JUCE folder on success, nothing else on standard output.
#
#   usage: scripts/setup.sh [--dry-run]
#     --dry-run  print which juce source package would be used and where, then stop
#                (reads the archive's package lists, downloads no package)
#
# TARNWELL_JUCE_DIR=<tree> skips the download and uses that JUCE 8 tree, which must
# carry the mends already (CMake's configure step names any that is missing).
# TARNWELL_JUCE_OFFERED="<version> ..." stands in for the archive's list (for tests).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JUCE_UPSTREAM="8.0.6"
# Suites that may carry a Debian revision of it: the release and its point-release
# channels first, then testing and unstable while they still hold 8.0.6.
JUCE_SUITES=(trixie trixie-updates trixie-proposed-updates testing unstable)
CACHE_ROOT="${TARNWELL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwell}"
JUCE_DIR="$CACHE_ROOT/juce-$JUCE_UPSTREAM"
PATCH_DIR="$ROOT/patches/juce"

PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config dpkg-dev apt-utils patch ccache
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev
    lv2-dev lilv-utils sordi
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev llvm lld
    xvfb xauth
    graphviz
)

DRY_RUN=0
case "${1:-}" in
    --dry-run) DRY_RUN=1 ;;
    "") ;;
    *) echo "usage: scripts/setup.sh [--dry-run]" >&2; exit 2 ;;
esac

log() { printf '[setup] %s\n' "$*" >&2; }
die() { printf 'setup: %s\n' "$*" >&2; exit 1; }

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
    [ -n "$uri" ] || die "no Debian archive found in the apt configuration"
    printf '%s\n' "${uri%/}"
}

# A private apt state whose only sources are the juce suites' deb-src entries, so that
# neither the machine's own lists nor its configuration change.
APT_WORK="$CACHE_ROOT/apt-src"
APT_OPTS=(
    -o "Dir::Etc::SourceList=$APT_WORK/etc/sources.list"
    -o "Dir::Etc::SourceParts=$APT_WORK/etc/none"
    -o "Dir::Etc::PreferencesParts=$APT_WORK/etc/preferences.d"
    -o "Dir::State=$APT_WORK/state"
    -o "Dir::State::Lists=$APT_WORK/state/lists"
    -o "Dir::Cache=$APT_WORK/cache"
    -o "APT::Sandbox::User=root"
)

read_source_lists() {
    local mirror suite
    mirror=$(debian_mirror)
    rm -rf "$APT_WORK"
    mkdir -p "$APT_WORK/state/lists/partial" "$APT_WORK/cache/archives/partial" "$APT_WORK/etc/preferences.d"
    for suite in "${JUCE_SUITES[@]}"; do
        printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' "$mirror" "$suite"
    done > "$APT_WORK/etc/sources.list"
    # A suite the mirror lacks is an error for apt but not for us: what matters is
    # whether any suite offers the package.
    apt-get "${APT_OPTS[@]}" update -qq >/dev/null 2>&1 || true
}

# Every version of the juce source package on offer, one a line.
offered_versions() {
    if [ -n "${TARNWELL_JUCE_OFFERED+set}" ]; then
        printf '%s\n' $TARNWELL_JUCE_OFFERED
        return
    fi
    read_source_lists
    apt-cache "${APT_OPTS[@]}" showsrc juce 2>/dev/null | sed -n 's/^Version: *//p'
}

# The newest Debian revision of upstream $JUCE_UPSTREAM (a +ds repack counts), or nothing.
choose_version() {
    local best="" v
    while read -r v; do
        [ -n "$v" ] || continue
        v="${v#*:}"   # no epoch is expected; ignore one if it comes
        [[ "$v" =~ ^${JUCE_UPSTREAM//./\\.}(\+[A-Za-z0-9.~]*)?-[A-Za-z0-9.+~]+$ ]] || continue
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then
            best="$v"
        fi
    done
    printf '%s\n' "$best"
}

# What the unpacked tree must match: the Debian version and the mends' contents.
wanted_stamp() {
    printf 'juce %s\n' "$1"
    (cd "$PATCH_DIR" && sha256sum -- *.patch)
}

no_juce_offered() {
    die "no Debian source package of juce $JUCE_UPSTREAM is offered (suites: ${JUCE_SUITES[*]}); build against another JUCE 8 tree carrying patches/juce/*.patch with TARNWELL_JUCE_DIR=/path/to/JUCE (or cmake -DTARNWELL_JUCE_DIR=/path/to/JUCE)"
}

apply_mends() {
    local tree="$1" version="$2" p
    for p in "$PATCH_DIR"/*.patch; do
        patch -d "$tree" -p1 --forward -s -f < "$p" >/dev/null \
            || die "the mend patches/juce/$(basename "$p") does not apply to juce $version; point the build at a JUCE 8 tree that carries it with TARNWELL_JUCE_DIR=/path/to/JUCE"
    done
}

fetch_juce() {
    local version="$1"
    local sources="$CACHE_ROOT/sources/$version"
    if ! ls "$sources"/juce_*.dsc >/dev/null 2>&1; then
        log "fetching the juce $version source package"
        [ -f "$APT_WORK/etc/sources.list" ] || read_source_lists
        rm -rf "$sources" && mkdir -p "$sources"
        (cd "$sources" && apt-get "${APT_OPTS[@]}" source --download-only -qq "juce=$version") \
            || die "could not download the juce $version source package"
    fi

    local fresh="$CACHE_ROOT/juce-unpacking"
    rm -rf "$fresh"
    (cd "$sources" && dpkg-source --no-copy -x juce_*.dsc "$fresh" >/dev/null)
    apply_mends "$fresh" "$version"
    wanted_stamp "$version" > "$fresh/.tarnwell-stamp"
    rm -rf "$JUCE_DIR"
    mv "$fresh" "$JUCE_DIR"
    rm -rf "$APT_WORK"
    log "JUCE $version with $(ls "$PATCH_DIR"/*.patch | wc -l) mends is in $JUCE_DIR"
}

if [ "$DRY_RUN" -eq 1 ]; then
    version=$(offered_versions | choose_version)
    [ -n "$version" ] || no_juce_offered
    if [ -f "$JUCE_DIR/.tarnwell-stamp" ] && [ "$(wanted_stamp "$version")" = "$(cat "$JUCE_DIR/.tarnwell-stamp")" ]; then
        state="ready"
    else
        state="to be fetched and unpacked"
    fi
    printf 'juce %s -> %s (%s)\n' "$version" "$JUCE_DIR" "$state"
    exit 0
fi

install_packages

if [ -n "${TARNWELL_JUCE_DIR:-}" ]; then
    printf '%s\n' "$TARNWELL_JUCE_DIR"
    exit 0
fi

# A tree made for the same version and mends is kept as it is, without asking the archive.
# When mends were only added, just those are applied, so that a build recompiles only
# what they touch; any other change makes the tree again.
if [ -f "$JUCE_DIR/.tarnwell-stamp" ]; then
    current=$(sed -n '1s/^juce //p' "$JUCE_DIR/.tarnwell-stamp")
    if [ -n "$current" ]; then
        wanted=$(wanted_stamp "$current")
        if [ "$wanted" = "$(cat "$JUCE_DIR/.tarnwell-stamp")" ]; then
            printf '%s\n' "$JUCE_DIR"
            exit 0
        fi
        added=$(grep -vxF -f "$JUCE_DIR/.tarnwell-stamp" <<< "$wanted" | awk '{ print $2 }')
        if [ -z "$(grep -vxF -f <(printf '%s\n' "$wanted") "$JUCE_DIR/.tarnwell-stamp")" ]; then
            for name in $added; do
                log "applying the new mend patches/juce/$name"
                patch -d "$JUCE_DIR" -p1 --forward -s -f < "$PATCH_DIR/$name" >/dev/null \
                    || { rm -f "$JUCE_DIR/.tarnwell-stamp"; die "the mend patches/juce/$name does not apply to juce $current; point the build at a JUCE 8 tree that carries it with TARNWELL_JUCE_DIR=/path/to/JUCE"; }
            done
            printf '%s\n' "$wanted" > "$JUCE_DIR/.tarnwell-stamp"
            printf '%s\n' "$JUCE_DIR"
            exit 0
        fi
    fi
fi

version=$(offered_versions | choose_version)
[ -n "$version" ] || no_juce_offered
fetch_juce "$version"
printf '%s\n' "$JUCE_DIR"
