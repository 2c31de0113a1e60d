#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each for a fixed number of executions, starting from the seeds in tests/fuzz/corpus/<target>.
# A broken rule or a sanitizer report stops the run and leaves the input in build-fuzz/findings/.
#
# Usage: bash scripts/fuzz.sh [--short | --long]   (from the repository root)
#   --short  the CI pass, about a minute in all (the default)
#   --long   10 million executions of the log scan target, the others in proportion
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build_dir=build-fuzz
pass=${1:---short}

# Executions per target: name, then runs for --short and --long.
case "$pass" in
  --short) column=1 ;;
  --long) column=2 ;;
  *)
    echo "usage: bash scripts/fuzz.sh [--short | --long]" >&2
    exit 2
    ;;
esac
targets=(
  "leading_number 400000 20000000"
  "decode_frame 400000 20000000"
  "log_scan 15000 10000000"
)
# The frame decoder only ever sees frame texts of up to 40 bytes.
declare -A max_len=([leading_number]=1024 [decode_frame]=40 [log_scan]=4096)

trap 'echo "fuzz: FAILED (see the output above; inputs kept in $build_dir/findings/)" >&2' ERR

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON -DTOLVANE_BUILD_UI=OFF \
  -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j2 --target fuzz_leading_number fuzz_decode_frame fuzz_log_scan

mkdir -p "$build_dir/findings"
summary=()
for entry in "${targets[@]}"; do
  read -r name short_runs long_runs <<<"$entry"
  runs=$([[ $column == 1 ]] && echo "$short_runs" || echo "$long_runs")
  # New inputs go to a working corpus in the build folder; the seeds stay as they are.
  work_corpus="$build_dir/corpus/$name"
  mkdir -p "$work_corpus"
  log="$build_dir/fuzz_$name.log"
  echo "fuzz: $name, $runs executions"
  start=$SECONDS
  "$build_dir/tests/fuzz/fuzz_$name" -runs="$runs" -max_len="${max_len[$name]}" \
    -print_final_stats=1 -artifact_prefix="$build_dir/findings/$name-" \
    "$work_corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    false
  }
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n1)
  summary+=("$name: $runs runs in $((SECONDS - start)) s, $coverage")
done

echo "fuzz: PASSED ${pass#--} pass, no findings"
printf 'fuzz:   %s\n' "${summary[@]}"
