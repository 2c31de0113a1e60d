#!/usr/bin/env bash
# Builds the decoder core and its tests with sanitizers and runs the tests through ctest, twice:
# under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/), and under
# ThreadSanitizer for the scan's reading and memory threads (build-tsan/). Any memory error,
# leak, undefined behaviour or data race fails the run.
#
# Usage: bash scripts/sanitize.sh   (from the repository root)
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
trap 'echo "sanitize: FAILED (see the output above)" >&2' ERR

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# Builds the core's tests with the given sanitizers in the given folder (not the Python module:
# Python itself would have to load the sanitizer's runtime first), runs them, and prints
# ctest's summary line after the given name.
run_sanitized() {
  local sanitizers=$1 build_dir=$2 name=$3
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON \
    -DTOLVANE_SANITIZERS="$sanitizers" -DTOLVANE_BUILD_UI=OFF -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_BUILD_PYTHON=OFF \
    -DTOLVANE_BUILD_TESTS=ON >/dev/null
  cmake --build "$build_dir" -j2
  (cd "$build_dir" && ctest --output-on-failure --no-tests=error -j2) | tee "$build_dir/ctest.log"
  local summary
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$build_dir/ctest.log" || true)
  echo "sanitize: PASSED under $name: ${summary}"
}

run_sanitized address,undefined build-sanitize "AddressSanitizer + UndefinedBehaviorSanitizer"
run_sanitized thread build-tsan "ThreadSanitizer"
