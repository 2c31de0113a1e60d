#!/usr/bin/env bash
# Builds the decoder core and its tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests through ctest. Any memory error, leak or undefined behaviour fails the run.
#
# Usage: bash scripts/sanitize.sh   (from the repository root; build in build-sanitize/)
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build_dir=build-sanitize
trap 'echo "sanitize: FAILED (see the output above)" >&2' ERR

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON \
  -DTOLVANE_BUILD_UI=OFF -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" -j2
(cd "$build_dir" && ctest --output-on-failure --no-tests=error -j2) | tee "$build_dir/ctest.log"

summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$build_dir/ctest.log" || true)
echo "sanitize: PASSED under AddressSanitizer + UndefinedBehaviorSanitizer: ${summary}"
