#!/usr/bin/env bash
# Times tolvane-tlm --no-report --limits on a 1 GB page-cached log against the same scan without
# --limits, in one run (goal: at most 1.1 times). Two limits files: bounds the generated values
# cross now and then, as a pass's would, and the sample's limits, which the generated values
# cross in most frames (a row for every few frames: the rows' own cost).
# Medians of alternating runs, in elapsed and in processor time (user + system, both threads),
# the latter less disturbed by a busy machine.
#   Usage: bench/limits_ratio.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail

build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/tolvane-bench}
runs=${RUNS:-7}
tlm=$build/app/tolvane-tlm
sample_limits=$(dirname "${BASH_SOURCE[0]}")/../samples/limits.toml
mkdir -p "$work"

[[ -s $work/big.txt ]] || "$build/bench/make_log" "$work/big.txt" 1000 1
cat >"$work/now-and-then.toml" <<'EOF'
[channel.0]
yellow_high = 490
red_high = 497
[channel.1]
yellow_low = 11.05
red_high = 13.3
[channel."internal Temp 4"]
yellow_low = 1
yellow_high = 57
red_high = 58
EOF

# Prints "ELAPSED CPU" in seconds for a command, its standard output discarded (its exit
# status too: 3 says a frame was red).
times_of() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time" | awk '{printf "%s %.2f\n", $1, $2 + $3}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

cat "$work/big.txt" >/dev/null  # into the page cache
for limits in "$work/now-and-then.toml" "$sample_limits"; do
  rows=$("$tlm" --no-report --limits "$limits" "$work/big.txt" 2>/dev/null | wc -l || true)
  declare -a base_wall=() base_cpu=() check_wall=() check_cpu=()
  for ((i = 0; i < runs; i++)); do
    read -r wall cpu < <(times_of "$tlm" --no-report "$work/big.txt")
    base_wall+=("$wall") base_cpu+=("$cpu")
    read -r wall cpu < <(times_of "$tlm" --no-report --limits "$limits" "$work/big.txt")
    check_wall+=("$wall") check_cpu+=("$cpu")
  done
  bw=$(median "${base_wall[@]}") bc=$(median "${base_cpu[@]}")
  cw=$(median "${check_wall[@]}") cc=$(median "${check_cpu[@]}")
  echo "1 GB log, $(basename "$limits") ($((rows - 1)) rows):" \
    "--no-report ${bw}s (cpu ${bc}s)   --limits ${cw}s (cpu ${cc}s)" \
    "  ratio $(ratio "$cw" "$bw") (cpu $(ratio "$cc" "$bc"); goal <= 1.1)"
done
rm -f "$work/time"
