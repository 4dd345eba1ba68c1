#!/bin/sh
# gen_diff.sh REV [BUILD_DIR]: generates the sources of commit REV and those
# of the working tree into the same folder (BUILD_DIR/generated, default
# build) in turn, and prints the difference (nothing when the generated
# output is identical). Exits 1 when they differ.
set -e
rev="${1:?usage: gen_diff.sh REV [BUILD_DIR]}"
build="${2:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
py="${PYTHON:-python3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$root/$build/generated"

mkdir -p "$work/src"
git -C "$root" archive "$rev" | tar -x -C "$work/src"
rm -rf "$out" && "$py" "$work/src/tools/gen/generate.py" "$work/src" "$out" && mv "$out" "$work/before"
rm -rf "$out" && "$py" "$root/tools/gen/generate.py" "$root" "$out" && cp -r "$out" "$work/after"
diff -r "$work/before" "$work/after"
