#!/usr/bin/env bash
# Times the window's open of one log in this build against another build's (an earlier
# commit's), in one run: in each round each build's window_bench opens LOG OPENS times (the first
# open of a log, then the same log again, as Reload does), the two taking turns (the other build
# first in even rounds), and the medians of their open-to-plotted medians and of the memory the
# open log holds are compared.
#
#   bench/open_ratio.sh OTHER_BUILD_DIR LOG [ROUNDS] [BUILD_DIR] [OPENS]
#
# LOG from bench/make_log (e.g. `make_log big.txt 1000 1`, a time on every line), page-cached.
set -euo pipefail

if (($# < 2)); then
  echo "usage: bench/open_ratio.sh OTHER_BUILD_DIR LOG [ROUNDS] [BUILD_DIR] [OPENS]" >&2
  exit 2
fi
other=$1/bench/window_bench
log=$2
rounds=${3:-6}
this=${4:-build}/bench/window_bench
opens=${5:-3}

# Prints "SECONDS MEGABYTES": one open's open-to-plotted and the memory the open log holds.
open_once() {
  QT_QPA_PLATFORM=offscreen "$1" "$log" "$opens" |
    awk '/^open to plotted/ {s = $4} /^memory held by the open log/ {m = $7} END {print s, m}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

cat "$log" >/dev/null # into the page cache
declare -a this_s this_mb other_s other_mb
for ((i = 0; i < rounds; i++)); do
  if ((i % 2 == 0)); then
    read -r s mb < <(open_once "$other") && other_s+=("$s") other_mb+=("$mb")
    read -r s mb < <(open_once "$this") && this_s+=("$s") this_mb+=("$mb")
  else
    read -r s mb < <(open_once "$this") && this_s+=("$s") this_mb+=("$mb")
    read -r s mb < <(open_once "$other") && other_s+=("$s") other_mb+=("$mb")
  fi
done
t=$(median "${this_s[@]}")
o=$(median "${other_s[@]}")
echo "open to plotted, medians of $rounds rounds of $opens opens: $other ${o}s   $this ${t}s   ratio $(awk -v a="$t" -v b="$o" 'BEGIN {printf "%.3f", a / b}') (goal <= 1.05)"
echo "memory held by the open log: $other $(median "${other_mb[@]}") MB   $this $(median "${this_mb[@]}") MB (goal <= 125 MB)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
