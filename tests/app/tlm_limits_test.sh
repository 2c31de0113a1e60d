#!/usr/bin/env bash
# Drives tolvane-tlm --limits as a user would: the runs out of limits as CSV, the exit status,
# refused limits files, and following a log.
#   tlm_limits_test.sh TOLVANE_TLM SAMPLE_LOG SAMPLE_LIMITS
set -uo pipefail
tlm=$(realpath "$1")
sample=$(realpath "$2")
sample_limits=$(realpath "$3")
work=$(mktemp -d)
follower=
trap '[[ -n $follower ]] && kill "$follower" 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

header="log,channel,side,level,first_frame,last_frame,frames,worst,first_time,last_time"
crlf() { sed 's/$/\r/'; }  # the rows' line ends

# A frame line with the given Solar Charge and Battery 1 fields (three digits each), a second
# after the frame line before.
second=0
frame() {
  second=$((second + 1))
  printf '2026-11-28 14:12:%02d telemetry data:%s%s12520212223242526X35ABC\r\n' "$second" "$1" "$2"
}
at() { echo "2026-11-28T14:12:$1"; }  # the time of a frame line as the rows write it

cat >"$work/limits.toml" <<'EOF'
[channel."Solar Charge"]
red_low = 50
yellow_low = 60
yellow_high = 200
red_high = 300
[channel.1]
red_low = 11.0
yellow_low = 11.5
EOF

# Every kind of run, Solar Charge / Battery 1 frame by frame:
#   1 yellow high / red low   2 red high / at yellow_low   3 within / yellow low
#   4 yellow low / within     5 yellow high / within       6 yellow high / red low
{
  frame 250 100; printf "station chatter\r\n"; frame 350 115; frame 100 112
  frame 055 120; frame 250 120; frame 250 105
} >"$work/runs, all.txt"
frame 250 120 >"$work/yellow.txt"
out=$("$tlm" --no-report --limits "$work/limits.toml" "$work/runs, all.txt" "$work/yellow.txt" \
  2>"$work/err"); status=$?
check "one row per run, by log, first frame and channel" "$(crlf <<EOF
$header
"$work/runs, all.txt",Solar Charge [mA],high,red,1,2,2,350,$(at 01),$(at 02)
"$work/runs, all.txt",Battery 1 [V],low,red,1,1,1,10,$(at 01),$(at 01)
"$work/runs, all.txt",Battery 1 [V],low,yellow,3,3,1,11.2,$(at 03),$(at 03)
"$work/runs, all.txt",Solar Charge [mA],low,yellow,4,4,1,55,$(at 04),$(at 04)
"$work/runs, all.txt",Solar Charge [mA],high,yellow,5,6,2,250,$(at 05),$(at 06)
"$work/runs, all.txt",Battery 1 [V],low,red,6,6,1,10.5,$(at 06),$(at 06)
$work/yellow.txt,Solar Charge [mA],high,yellow,1,1,1,250,$(at 07),$(at 07)
EOF
)" "$out"
check "red: exit status 3" 3 "$status"
check "the frame counts go to standard error" \
  "$work/runs, all.txt: 6 frames, $(at 01) to $(at 06)|$work/yellow.txt: 1 frame, $(at 07) to $(at 07)" \
  "$(paste -sd'|' "$work/err")"

out=$("$tlm" --no-report --limits "$work/limits.toml" "$work/yellow.txt" 2>/dev/null); status=$?
check "yellow runs are listed, the status stays 0" "2 0" "$(wc -l <<<"$out") $status"
"$tlm" --no-report --limits "$work/limits.toml" "$work/missing.txt" "$work/yellow.txt" \
  >/dev/null 2>&1
check "a failure outranks red" 1 $?

cp "$sample" "$work/pass.txt"
out=$(cd "$work" && "$tlm" --limits "$sample_limits" pass.txt 2>"$work/err"); status=$?
check "the sample limits on the sample log" "$(crlf <<EOF
$header
pass.txt,Battery 1 [V],low,yellow,7,7,1,11.8,2026-11-28T14:13:38,2026-11-28T14:13:38
pass.txt,Solar Charge [mA],high,red,16,18,3,224,2026-11-28T14:14:58,2026-11-28T14:15:11
pass.txt,Battery 1 [V],low,yellow,18,18,1,11.8,2026-11-28T14:15:11,2026-11-28T14:15:11
pass.txt,internal Temp 2 [°C],high,red,26,28,3,43,2026-11-28T14:16:10,2026-11-28T14:16:17
pass.txt,internal Temp 6 [°C],high,red,31,36,6,47,2026-11-28T14:16:33,2026-11-28T14:17:28
pass.txt,Battery 1 [V],low,yellow,33,33,1,11.8,2026-11-28T14:16:49,2026-11-28T14:16:49
EOF
)|3|pass.txt: 36 frames, 2026-11-28T14:12:24 to 2026-11-28T14:17:28, report pass.tlm" \
  "$out|$status|$(cat "$work/err")"

# A refused limits file is named with its line and key; no log is read.
printf '[channel.1]\nred_low = 6\n\n[channel.12]\nred_high = 9\n' >"$work/bad.toml"
rm -f "$work/pass.tlm"
out=$("$tlm" --limits "$work/bad.toml" "$work/pass.txt" 2>&1); status=$?
check "a limits file naming no channel is refused" \
  "tolvane-tlm: Refused the limits file \"$work/bad.toml\", line 4, key channel.12: no channel has this number or name; none of it was applied|1|no report" \
  "$out|$status|$([[ -e $work/pass.tlm ]] || echo no report)"
printf '[channel.1]\nred_low = 6\nyellow_low = 5\n' >"$work/order.toml"
check "bounds out of order are refused" \
  "tolvane-tlm: Refused the limits file \"$work/order.toml\", line 3, key channel.1.yellow_low: the bound is below channel.1.red_low; bounds go red_low <= yellow_low <= yellow_high <= red_high; none of it was applied" \
  "$("$tlm" --limits "$work/order.toml" "$work/pass.txt" 2>&1)"
check "a missing limits file" \
  "tolvane-tlm: Cannot read the limits file \"$work/none.toml\": No such file or directory 1" \
  "$("$tlm" --limits "$work/none.toml" "$work/pass.txt" 2>&1) $?"
"$tlm" --limits >/dev/null 2>&1
check "--limits without a file is a usage error" 2 $?

# Files that are no limits file are refused before any of them is read as TOML, and before any
# log is read: a key or a table of 50,000 parts (which would overflow the TOML reader's stack),
# a named pipe (which would hold the open until a writer came), a file that sets no bound.
deep=$(printf 'a.%.0s' $(seq 49999))a
refusal="Refused the limits file"
needs="keys are nested deeper than 8 parts; a limits file needs three, as in channel.1.red_low"
while IFS='|' read -r what text expected; do
  printf '%b' "$text" >"$work/odd.toml"
  out=$("$tlm" --limits "$work/odd.toml" "$work/pass.txt" 2>&1); status=$?
  check "$what" "tolvane-tlm: $refusal \"$work/odd.toml\"$expected; none of it was applied|1" \
    "${out:0:400}|$status"
done <<CASES
a dotted key 50,000 parts deep|$deep = 1\n|, line 1, key a.a.a.a.a.a.a.a.a...: $needs
a table 50,000 parts deep|# bounds\n[$deep]\n|, line 2, key a.a.a.a.a.a.a.a.a...: $needs
a channel's key 50,000 parts deep|[channel.1]\n$deep = 1\n|, line 2, key channel.1.a.a.a.a.a.a.a...: $needs
a file of comments alone|# nothing yet\n|: it sets no bound, so nothing would be checked
an empty file||: it sets no bound, so nothing would be checked
CASES
rm "$work/odd.toml" && mkfifo "$work/odd.toml"
out=$(timeout 10 "$tlm" --limits "$work/odd.toml" "$work/pass.txt" 2>&1); status=$?
check "a named pipe" \
  "tolvane-tlm: $refusal \"$work/odd.toml\": it is not a plain file; none of it was applied|1" \
  "$out|$status"

# Following: a run's row comes when the run ends, the rows still open at SIGTERM before exit.
wait_for_line() {  # wait_for_line FILE REGEX: false after ten seconds
  for ((i = 0; i < 200; i++)); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
log=$work/follow.txt
frame 250 120 >"$log"
"$tlm" --follow --no-report --limits "$work/limits.toml" "$log" >"$work/out" 2>"$work/err" &
follower=$!
wait_for_line "$work/err" ': 1 frame'
check "the count on standard error" "$log: 1 frame, $(at 08) to $(at 08)" "$(cat "$work/err")"
{ frame 100 120; frame 350 100; } >>"$log"
wait_for_line "$work/out" ',1,1,1,250,'
check "a run's row once it ended" "$(crlf <<EOF
$header
$log,Solar Charge [mA],high,yellow,1,1,1,250,$(at 08),$(at 08)
EOF
)" "$(cat "$work/out")"
wait_for_line "$work/err" '^\+2 frames, 3 in all$'
kill -TERM "$follower"
wait "$follower"
check "red: exit status 3 after SIGTERM" 3 $?
follower=
check "the rows still open, at SIGTERM" "$(crlf <<EOF
$log,Solar Charge [mA],high,red,3,3,1,350,$(at 10),$(at 10)
$log,Battery 1 [V],low,red,3,3,1,10,$(at 10),$(at 10)
EOF
)" "$(tail -n 2 "$work/out")"

# Ctrl+C during a scan: the rows of the frames read so far, the runs still open ended at the last
# of them, and the stop's exit status rather than red's.
mkfifo "$work/fed.txt"
env --default-signal=INT "$tlm" --limits "$work/limits.toml" "$work/fed.txt" >"$work/out" \
  2>"$work/err" &
follower=$!
exec 3>"$work/fed.txt"
frame 350 100 >&3
for ((i = 0; i < 200; i++)); do  # until the frame's block is in the report
  (($(tr -cd '\r' <"$work/fed.tlm" 2>/dev/null | wc -c) == 3 + 14)) && break
  sleep 0.05
done
kill -INT "$follower"
wait "$follower"
status=$?
follower=
exec 3>&-
check "Ctrl+C during a scan: the rows so far, exit status 130" "$(crlf <<EOF
$header
$work/fed.txt,Solar Charge [mA],high,red,1,1,1,350,$(at 11),$(at 11)
$work/fed.txt,Battery 1 [V],low,red,1,1,1,10,$(at 11),$(at 11)
EOF
)|130" "$(cat "$work/out")|$status"

((failures == 0))
