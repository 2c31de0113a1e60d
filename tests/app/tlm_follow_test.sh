#!/usr/bin/env bash
# Drives tolvane-tlm --follow as a user would: a log that another process extends while the tool
# follows it, then SIGTERM or Ctrl+C.
#   tlm_follow_test.sh TOLVANE_TLM SAMPLE_LOG
set -uo pipefail
tlm=$1
sample=$2
work=$(mktemp -d)
follower=
trap '[[ -n $follower ]] && kill "$follower" 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# Waits until FILE has a line that matches REGEX; false after ten seconds.
wait_for_line() {  # wait_for_line FILE REGEX
  for ((i = 0; i < 200; i++)); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# Appends the rest of the sample to LOG in pieces of 37 bytes, cut anywhere in its lines.
extend() {  # extend LOG
  local size offset
  size=$(stat -c %s "$sample")
  offset=$(stat -c %s "$1")
  while ((offset < size)); do
    tail -c +$((offset + 1)) "$sample" | head -c 37 >>"$1"
    offset=$((offset + 37))
    sleep 0.01
  done
}

log=$work/pass.txt
head -n 10 "$sample" >"$log"  # the first 4 frames
"$tlm" --follow --csv "$log" >"$work/out" 2>"$work/err" &
follower=$!
wait_for_line "$work/out" 'frames'
check "the log as it is, first, with the span of its frames' times" \
  "$log: 4 frames, 2026-11-28T14:12:24 to 2026-11-28T14:13:01, report $work/pass.tlm, CSV $work/pass.csv" \
  "$(head -n 1 "$work/out")"
extend "$log" &
wait $!
wait_for_line "$work/out" '^\+[0-9]+ frames?, 36 in all$'
check "a line for each batch of new frames, up to all of them" 0 $?
# Rows end with CR LF; a raw frame text may hold a line feed but never a CR.
check "the CSV file holds every frame while the log is followed" 37 \
  "$(tr -cd '\r' <"$work/pass.csv" | wc -c)"
kill -TERM "$follower"
wait "$follower"
check "SIGTERM ends it with success" 0 $?
follower=
check "each batch line counts the frames" "" \
  "$(sed 1d "$work/out" | grep -vxE '\+1 frame, [0-9]+ in all|\+[0-9]+ frames, [0-9]+ in all')"
check "nothing on standard error" "" "$(cat "$work/err")"
cp "$log" "$work/whole.txt"
"$tlm" --csv "$work/whole.txt" >/dev/null
cmp -s "$work/whole.tlm" "$work/pass.tlm"
check "the report is that of the whole log" 0 $?
cmp -s "$work/whole.csv" "$work/pass.csv"
check "the CSV file is that of the whole log" 0 $?

# Ctrl+C ends it as well, and a log that shrinks is read again from its start.
"$tlm" --follow "$log" >"$work/out" 2>"$work/err" &
follower=$!
wait_for_line "$work/out" ': 36 frames, .*, report '
# Cut the log back to its first 10 lines at once: rewriting it would empty it first, and a tool
# looking in between would rightly read an empty log.
truncate -s "$(head -n 10 "$sample" | wc -c)" "$log"
wait_for_line "$work/out" ': 4 frames, .*, report '
check "a log that got shorter is read again" \
  "$log: 4 frames, 2026-11-28T14:12:24 to 2026-11-28T14:13:01, report $work/pass.tlm" \
  "$(tail -n 1 "$work/out")"
kill -INT "$follower"
wait "$follower"
check "Ctrl+C ends it with success" 0 $?
follower=
check "the user is told why it was read again" \
  "tolvane-tlm: the log \"$log\" got shorter; reading it again from its start" "$(cat "$work/err")"

"$tlm" --follow "$work/missing.txt" >/dev/null 2>"$work/err"
check "a missing log fails" 1 $?
check "a missing log is named with the reason" \
  "tolvane-tlm: Cannot read the log \"$work/missing.txt\": No such file or directory" \
  "$(cat "$work/err")"
"$tlm" --follow "$log" "$log" >/dev/null 2>&1
check "one log at a time" 2 $?

((failures == 0))
