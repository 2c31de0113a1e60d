#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number of executions,
# starting from the seeds in tests/fuzz/corpus/<target>. A broken rule or a sanitizer report
# stops the run and leaves the input in <build folder>/findings/.
#
# Usage: bash scripts/fuzz.sh [--short | --long]   (from the repository root)
#   --short  the CI pass, about a minute in all (the default): every target under
#            AddressSanitizer + UndefinedBehaviorSanitizer, in build-fuzz/.
#   --long   the same targets for longer, then 10 million runs of the log scan target under
#            UndefinedBehaviorSanitizer alone (build-fuzz-fast/): AddressSanitizer makes the
#            2 MiB frame chunk each scan takes cost hundreds of page faults, which holds the
#            scan target to about 150 runs a second.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
pass=${1:---short}
case "$pass" in
  --short | --long) ;;
  *)
    echo "usage: bash scripts/fuzz.sh [--short | --long]" >&2
    exit 2
    ;;
esac

trap 'echo "fuzz: FAILED (see the output above; the input is kept in build-fuzz*/findings/)" >&2' ERR

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The scan target writes a log and its report in every run; memory is much faster than a disk.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

# The frame decoder only ever sees frame texts of up to 40 bytes.
declare -A max_len=([leading_number]=1024 [decode_frame]=40 [log_scan]=4096 [limits_file]=2048)
summary=()

# build <folder> <sanitizers>
build() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVANE_FUZZ=ON -DTOLVANE_FUZZ_SANITIZERS="$2" -DTOLVANE_BUILD_UI=OFF \
    -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$1" -j2 --target fuzz_leading_number fuzz_decode_frame fuzz_log_scan \
    fuzz_limits_file
}

# run <build folder> <target> <executions>
run() {
  local folder=$1 name=$2 runs=$3
  # New inputs go to a working corpus in the build folder; the seeds stay as they are.
  local corpus="$folder/corpus/$name" log="$folder/fuzz_$name.log"
  mkdir -p "$corpus" "$folder/findings"
  echo "fuzz: $name in $folder, $runs executions"
  local start=$SECONDS
  "$folder/tests/fuzz/fuzz_$name" -runs="$runs" -max_len="${max_len[$name]}" \
    -print_final_stats=1 -artifact_prefix="$folder/findings/$name-" \
    "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    false
  }
  local coverage
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n1)
  summary+=("$name ($folder): $runs runs in $((SECONDS - start)) s, $coverage")
}

build build-fuzz address,undefined
if [[ $pass == --short ]]; then
  run build-fuzz leading_number 400000
  run build-fuzz decode_frame 400000
  run build-fuzz log_scan 5000
  run build-fuzz limits_file 100000
else
  run build-fuzz leading_number 20000000
  run build-fuzz decode_frame 20000000
  run build-fuzz log_scan 100000
  run build-fuzz limits_file 5000000
  build build-fuzz-fast undefined
  run build-fuzz-fast log_scan 10000000
fi

echo "fuzz: PASSED ${pass#--} pass, no findings"
printf 'fuzz:   %s\n' "${summary[@]}"
