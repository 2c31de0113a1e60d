#!/usr/bin/env bash
# Times tolvane-tlm --no-report --limits on a 1 GB page-cached log against the same scan without
# --limits, in one run (goal: at most 1.1 times). Two limits files: bounds the generated values
# cross now and then, as a pass's would, and the sample's limits, which the generated values
# cross in most frames (a row for every few frames: the rows' own cost).
# Medians of alternating runs, in elapsed and in processor time (user + system, both threads).
# A busy machine disturbs both; with valgrind at hand, the instructions of both runs on a 100 MB
# log are counted too (cachegrind), which no other process changes (the system's own reading
# of the log is not counted, so that ratio is on the high side).
#   Usage: bench/limits_ratio.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail

build=${1:-build}
work=${2:-${TMPDIR:-/tmp}/tolvane-bench}
runs=${RUNS:-7}
tlm=$build/app/tolvane-tlm
sample_limits=$(dirname "${BASH_SOURCE[0]}")/../samples/limits.toml
mkdir -p "$work"

[[ -s $work/big.txt ]] || "$build/bench/make_log" "$work/big.txt" 1000 1
[[ -s $work/mid.txt ]] || "$build/bench/make_log" "$work/mid.txt" 100 2
# About one frame in 40 out of limits somewhere: Solar Charge above 495 (yellow) or 498 (red),
# internal Temp 4 above 58.
cat >"$work/now-and-then.toml" <<'EOF'
[channel.0]
yellow_high = 495
red_high = 498
[channel."internal Temp 4"]
red_high = 58
EOF

# Prints "ELAPSED CPU" in seconds for a command, its standard output discarded (its exit
# status too: 3 says a frame was red).
times_of() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time" | awk '{printf "%s %.2f\n", $1, $2 + $3}'
}
# Prints the instructions a command runs in user space (whatever its exit status).
instructions_of() {
  { valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$@" 2>&1 >/dev/null ||
    true; } | sed -nE 's/.*I +refs: +([0-9,]+).*/\1/p' | tr -d ,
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
  if command -v valgrind >/dev/null; then
    base=$(instructions_of "$tlm" --no-report "$work/mid.txt")
    checked=$(instructions_of "$tlm" --no-report --limits "$limits" "$work/mid.txt")
    echo "  100 MB log, instructions: --no-report $base   --limits $checked" \
      "  ratio $(ratio "$checked" "$base")"
  fi
done
rm -f "$work/time"
