#!/bin/sh
# build.sh [BUILD_DIR] [extra cmake arguments...]: configures (fetching the
# .NET runtime and mcs when missing) and builds everything.
set -e
build="${1:-build}"
[ $# -gt 0 ] && shift
cmake -S "$(dirname "$0")/.." -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
