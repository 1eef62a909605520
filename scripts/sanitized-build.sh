#!/usr/bin/env bash
# Shared by scripts/sanitize.sh and scripts/fuzz.sh (sourced, not run): configures and
# builds a clang build folder with the given sanitizers, under the build lock.
SANITIZED_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SANITIZED_LOCK="${TMPDIR:-/tmp}/tarnwell-build.lock"

# build-asan (ASan+UBSan, also the fuzzer) or build-tsan, unless TARNWELL_<KIND>_DIR says otherwise.
sanitized_build_dir() {
    case "$1" in
        asan) printf '%s\n' "${TARNWELL_ASAN_DIR:-$SANITIZED_ROOT/build-asan}" ;;
        tsan) printf '%s\n' "${TARNWELL_TSAN_DIR:-$SANITIZED_ROOT/build-tsan}" ;;
    esac
}

# sanitized_build <dir> <sanitizers> <ninja targets...>
sanitized_build() {
    local dir="$1" sanitizers="$2"
    shift 2
    local juce_dir
    juce_dir="$(bash "$SANITIZED_ROOT/scripts/setup.sh")"
    local fuzzer=OFF
    [ "$sanitizers" = "address,undefined" ] && fuzzer=ON

    # Configuring compiles JUCE's juceaide, so it takes the lock as well.
    local configured_juce
    configured_juce=$(sed -n 's/^TARNWELL_JUCE_DIR:PATH=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
    if [ ! -f "$dir/build.ninja" ] || [ "$configured_juce" != "$juce_dir" ]; then
        [ -z "$configured_juce" ] || rm -rf "$dir"
        # Line tables are all a sanitizer report needs, and lld links the instrumented
        # bundle in seconds where ld takes minutes.
        flock "$SANITIZED_LOCK" cmake -S "$SANITIZED_ROOT" -B "$dir" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
            -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
            -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
            -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld \
            -DTARNWELL_JUCE_DIR="$juce_dir" \
            -DTARNWELL_SANITIZERS="$sanitizers" \
            -DTARNWELL_BUILD_FUZZER="$fuzzer" \
            -DTARNWELL_WARNINGS_AS_ERRORS=ON \
            -DTARNWELL_BUILD_BENCHMARKS=OFF >&2
    elif ! grep -q '^TARNWELL_WARNINGS_AS_ERRORS:' "$dir/CMakeCache.txt"; then
        flock "$SANITIZED_LOCK" cmake -S "$SANITIZED_ROOT" -B "$dir" -DTARNWELL_WARNINGS_AS_ERRORS=ON >&2
    fi
    # Tools run during the build (JUCE's VST3 helper loads the instrumented bundle) must
    # not fail it on their own leaks.
    ASAN_OPTIONS=detect_leaks=0 flock "$SANITIZED_LOCK" cmake --build "$dir" -- "$@" >&2
}
