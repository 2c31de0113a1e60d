#!/usr/bin/env bash
# Times tolvane-tlm --summary against the tool's scan of the same logs, in one run: a season of
# 100 generated logs of 10 MB each (1 GB), page-cached, both without reports. Medians of
# alternating runs. Usage: bench/summary_ratio.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail

build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/tolvane-bench}/season
runs=${RUNS:-5}
tlm=$build/app/tolvane-tlm
mkdir -p "$work"

for ((i = 1; i <= 100; i++)); do
  [[ -s $work/pass$i.txt ]] || "$build/bench/make_log" --pass "$i" "$work/pass$i.txt" 10 "$i"
done
cat "$work"/pass*.txt >/dev/null  # into the page cache

now() { date +%s%N; }
seconds() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1
  end=$(now)
  echo "$(((end - start) / 1000))e-6"
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

declare -a scan_times summary_times
for ((i = 0; i < runs; i++)); do
  scan_times+=("$(seconds "$tlm" --no-report "$work"/pass*.txt)")
  summary_times+=("$(seconds "$tlm" --no-report --summary "$work"/pass*.txt)")
done
scan_median=$(median "${scan_times[@]}")
summary_median=$(median "${summary_times[@]}")
echo "100 logs, 1 GB:   tolvane-tlm --no-report ${scan_median}s   --summary ${summary_median}s" \
  "  ratio $(ratio "$summary_median" "$scan_median") (goal <= 1.1)"
