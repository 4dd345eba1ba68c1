#!/bin/sh
# Runs the example under every built Python in version order (3.6 ... 3.11),
# then once more under the newest with host tracing.
set -e
build="${1:-build}"
ls "$build"/bin/python3.* | sort -V | while IFS= read -r py; do
  echo "== $(basename "$py")"
  "$py" "$(dirname "$0")/hello.py"
done
newest=$(ls "$build"/bin/python3.* | sort -V | tail -n 1)
echo "== $(basename "$newest") with COREHOST_TRACE=1"
COREHOST_TRACE=1 "$newest" "$(dirname "$0")/hello.py"
