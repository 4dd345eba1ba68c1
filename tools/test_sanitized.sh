#!/bin/sh
# test_sanitized.sh [BUILD_DIR]: builds with ASan+UBSan for the newest Python
# and runs every test there. The interpreter is not instrumented, so the
# sanitizer runtimes are preloaded; LeakSanitizer is off because it aborts
# inside the .NET runtime (leaks are caught by the handle and reference counts).
set -e
build="${1:-build-asan}"
py=$(ls -d /root/.pyenv/versions/3.11.*/bin/python3.11 2>/dev/null | sort -V | tail -n 1)
[ -n "$py" ] || py=$(ls /root/.pyenv/versions/3.*/bin/python3.* | grep -E 'python3\.([6-9]|1[01])$' | sort -V | tail -n 1)
"$(dirname "$0")/build.sh" "$build" -DKAVRIN_SANITIZE=ON -DKAVRIN_PYTHONS="$py"
LD_PRELOAD="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)"
ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LD_PRELOAD ASAN_OPTIONS UBSAN_OPTIONS
ctest --test-dir "$build" --output-on-failure -j4
