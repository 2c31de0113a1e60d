#!/usr/bin/env bash
# Times the CSV export of a 1 GB log's frames (about 1.5 million rows) against writing the same
# number of bytes with `dd bs=1M`. The export's time is measured inside csv_export_bench, the
# scan that fills the frame store left out. Medians of alternating runs.
# Usage: bench/csv_ratio.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail

build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/tolvane-bench}
runs=${RUNS:-7}
mkdir -p "$work"

[[ -s $work/big.txt ]] || "$build/bench/make_log" "$work/big.txt" 1000 1

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# Prints the seconds dd takes to write `count` MiB beside the CSV.
dd_seconds() {
  local start end
  start=$(now)
  dd if=/dev/zero of="$work/dd.out" bs=1M count="$1" status=none
  end=$(now)
  echo "$(((end - start) / 1000))e-6"
}

cat "$work/big.txt" >/dev/null  # into the page cache
read -r _ csv_bytes < <("$build/bench/csv_export_bench" "$work/big.txt" "$work/big.csv")
csv_mb=$(((csv_bytes + 1048575) / 1048576))

declare -a export_times dd_times
for ((i = 0; i < runs; i++)); do
  read -r seconds _ < <("$build/bench/csv_export_bench" "$work/big.txt" "$work/big.csv")
  export_times+=("$seconds")
  dd_times+=("$(dd_seconds "$csv_mb")")
done
export_median=$(median "${export_times[@]}")
dd_median=$(median "${dd_times[@]}")
echo "1 GB log, CSV of ${csv_mb} MB: dd ${dd_median}s   export ${export_median}s   ratio $(ratio "$export_median" "$dd_median") (goal <= 2)"
rm -f "$work/dd.out" "$work/big.csv"
