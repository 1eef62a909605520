#!/usr/bin/env bash
# docs/architecture.md names every unit of source/, every folder of tools/ and every mend
# of patches/juce/, and its picture is the one docs/architecture.dot draws (checked where
# Graphviz is installed).
#   usage: architecture-doc.sh <repository root>
set -euo pipefail
ROOT="${1:?usage: architecture-doc.sh <repository root>}"
DOC="$ROOT/docs/architecture.md"
missing=0

expect() {
    if ! grep -qF -- "$1" "$DOC"; then
        echo "docs/architecture.md does not mention $2 '$1'"
        missing=1
    fi
}

for header in "$ROOT"/source/*.h; do
    expect "$(basename "$header" .h)" "the unit"
done
for folder in "$ROOT"/tools/*/; do
    expect "$(basename "$folder")/" "the tools folder"
done
for mend in "$ROOT"/patches/juce/*.patch; do
    expect "$(basename "$mend" .patch)" "the mend"
done

if command -v dot > /dev/null; then
    if ! dot -Tsvg "$ROOT/docs/architecture.dot" | cmp -s - "$ROOT/docs/architecture.svg"; then
        echo "docs/architecture.svg is not what docs/architecture.dot draws:" \
             "dot -Tsvg docs/architecture.dot -o docs/architecture.svg"
        missing=1
    fi
fi

exit "$missing"
