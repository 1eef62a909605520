#!/usr/bin/env bash
# Configures (installing what is missing) and builds the given targets, or everything.
# Builds take a lock so that several shells never compile at once on this machine.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$(bash "$ROOT/scripts/configure.sh")"
exec flock "${TMPDIR:-/tmp}/tarnwell-build.lock" cmake --build "$BUILD_DIR" -- "$@"
