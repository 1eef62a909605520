#!/usr/bin/env bash
# Configures (installing what is missing) and builds the given targets, or everything.
# Builds take a lock, so that builds started from several shells (the sanitized ones
# included) run one after the other instead of sharing the cores.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$(bash "$ROOT/scripts/configure.sh")"
exec flock "${TMPDIR:-/tmp}/tarnwell-build.lock" cmake --build "$BUILD_DIR" -- "$@"
