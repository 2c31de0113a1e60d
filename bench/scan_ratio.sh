#!/usr/bin/env bash
# Times the log scan against plain reading and writing, in one run, on generated logs:
#   1. tolvane-tlm --no-report on a 1 GB page-cached log, against `cat LOG >/dev/null`;
#   2. tolvane-tlm with the report on a 100 MB log, against the --no-report scan plus writing
#      the report's size with `dd bs=1M`.
#   3. with BASELINE naming another build's tolvane-tlm (an earlier commit's), both --no-report
#      on the 1 GB log, whose lines all begin with a time;
#   4. tolvane-tlm --no-report on the 1 GB log against the same lines without their times.
# Medians of alternating runs. Usage: [BASELINE=TLM] bench/scan_ratio.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail

build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/tolvane-bench}
runs=${RUNS:-7}
tlm=$build/app/tolvane-tlm
mkdir -p "$work"

[[ -s $work/big.txt ]] || "$build/bench/make_log" "$work/big.txt" 1000 1
[[ -s $work/mid.txt ]] || "$build/bench/make_log" "$work/mid.txt" 100 2

now() { date +%s%N; }
# Prints the seconds a command takes (its output discarded).
seconds() {
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo "$(((end - start) / 1000))e-6"
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

cat_log() { cat "$1" >/dev/null; }
write_like_report() { dd if=/dev/zero of="$work/dd.out" bs=1M count="$1" status=none; }
scan_then_write() { "$tlm" --no-report "$1"; write_like_report "$2"; }

cat "$work/big.txt" "$work/mid.txt" >/dev/null  # into the page cache

declare -a cat_times scan_times
for ((i = 0; i < runs; i++)); do
  cat_times+=("$(seconds cat_log "$work/big.txt")")
  scan_times+=("$(seconds "$tlm" --no-report "$work/big.txt")")
done
cat_median=$(median "${cat_times[@]}")
scan_median=$(median "${scan_times[@]}")
echo "1 GB log:   cat ${cat_median}s   tolvane-tlm --no-report ${scan_median}s   ratio $(ratio "$scan_median" "$cat_median") (goal <= 1.5)"

"$tlm" "$work/mid.txt" >/dev/null
report_mb=$(($(stat -c %s "$work/mid.tlm") / 1048576 + 1))
declare -a report_times base_times
for ((i = 0; i < runs; i++)); do
  base_times+=("$(seconds scan_then_write "$work/mid.txt" "$report_mb")")
  report_times+=("$(seconds "$tlm" "$work/mid.txt")")
done
base_median=$(median "${base_times[@]}")
report_median=$(median "${report_times[@]}")
echo "100 MB log: --no-report + dd ${report_mb} MB ${base_median}s   tolvane-tlm with report ${report_median}s   ratio $(ratio "$report_median" "$base_median") (goal <= 1.3)"
rm -f "$work/dd.out"

if [[ -n ${BASELINE:-} ]]; then
  declare -a baseline_times new_times
  for ((i = 0; i < runs; i++)); do
    baseline_times+=("$(seconds "$BASELINE" --no-report "$work/big.txt")")
    new_times+=("$(seconds "$tlm" --no-report "$work/big.txt")")
  done
  baseline_median=$(median "${baseline_times[@]}")
  new_median=$(median "${new_times[@]}")
  echo "1 GB log:   $BASELINE ${baseline_median}s   $tlm ${new_median}s   ratio $(ratio "$new_median" "$baseline_median") (goal <= 1.1)"
fi

[[ -s $work/big-untimed.txt ]] || sed -E 's/^[0-9-]+ [0-9:.]+ //' "$work/big.txt" >"$work/big-untimed.txt"
cat "$work/big-untimed.txt" >/dev/null
declare -a timed_times untimed_times
for ((i = 0; i < runs; i++)); do
  untimed_times+=("$(seconds "$tlm" --no-report "$work/big-untimed.txt")")
  timed_times+=("$(seconds "$tlm" --no-report "$work/big.txt")")
done
untimed_median=$(median "${untimed_times[@]}")
timed_median=$(median "${timed_times[@]}")
echo "1 GB log:   without times ${untimed_median}s   with times ${timed_median}s   ratio $(ratio "$timed_median" "$untimed_median") (goal <= 1.1)"
