#!/bin/sh
# Runs the example under every built Python, then once more with host tracing.
set -e
build="${1:-build}"
for py in "$build"/bin/python3.*; do
  echo "== $(basename "$py")"
  "$py" "$(dirname "$0")/hello.py"
done
newest=$(ls "$build"/bin/python3.* | sort -V | tail -n 1)
echo "== $(basename "$newest") with COREHOST_TRACE=1"
COREHOST_TRACE=1 "$newest" "$(dirname "$0")/hello.py"
