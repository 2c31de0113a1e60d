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

# A second follower of the log leaves the report and the CSV file to the first; files deleted while
# they are followed are told of and no longer written, while the frames are still followed.
"$tlm" --follow --csv "$log" >"$work/out" 2>"$work/err" &
follower=$!
wait_for_line "$work/out" ': 4 frames, .*, report '
"$tlm" --follow --csv "$log" >/dev/null 2>"$work/err2" &
second=$!
wait_for_line "$work/err2" 'CSV file'
kill -TERM "$second"
wait "$second"
status=$?
check "a second follower leaves the report and the CSV file to the first" \
  "tolvane-tlm: No report written: \"$work/pass.tlm\" is being written by another scan
tolvane-tlm: No CSV file written: \"$work/pass.csv\" is being written by another scan|1|5" \
  "$(cat "$work/err2")|$status|$(tr -cd '\r' <"$work/pass.csv" | wc -c)"
rm "$work/pass.tlm" "$work/pass.csv"
wait_for_line "$work/err" 'CSV file .* was deleted'
head -n 10 "$sample" >>"$log"
wait_for_line "$work/out" '^\+4 frames, 8 in all$'
check "the frames are still followed" 0 $?
kill -TERM "$follower"
wait "$follower"
status=$?
check "files deleted while followed are told of once, and not written again" \
  "tolvane-tlm: The report \"$work/pass.tlm\" was deleted; it is no longer written
tolvane-tlm: The CSV file \"$work/pass.csv\" was deleted; it is no longer written|1|" \
  "$(cat "$work/err")|$status|$(ls "$work" | grep -E '^pass\.(tlm|csv)$')"
follower=

# Past a file-size limit, a CSV file being kept up to date ends with its last whole row, and
# the tool says how many it holds.
head -n 10 "$sample" >"$work/limited.txt"
(ulimit -f 64 && exec "$tlm" --follow --no-report --csv "$work/limited.txt") >"$work/out" \
  2>"$work/err" &
follower=$!
wait_for_line "$work/out" ': 4 frames'
for _ in {1..30}; do cat "$sample" >>"$work/limited.txt"; done
wait_for_line "$work/err" 'could not be written'
kill -TERM "$follower"
wait "$follower"
status=$?
follower=
rows=$(sed -nE 's/.*File too large; it holds ([0-9]+) rows$/\1/p' "$work/err")
check "a CSV file cut short holds the rows it says, the last one whole" \
  "1|$((rows + 1))|0d0a" \
  "$status|$(tr -cd '\r' <"$work/limited.csv" | wc -c)|$(tail -c 2 "$work/limited.csv" | od -An -tx1 | tr -d ' \n')"

# Stopped before the log was read to its end once, the tool leaves an earlier CSV file rather
# than put one of part of the log in its place. The log is longer than one reading step, and the
# tool's first message (its report refused) waits in a full pipe until the stop comes.
cp "$sample" "$work/big.txt"
for _ in {1..12}; do cat "$work/big.txt" "$work/big.txt" >"$work/twice.txt" && mv "$work/twice.txt" "$work/big.txt"; done
mkdir "$work/big.tlm"
echo "an earlier CSV" >"$work/big.csv"
mkfifo "$work/messages"
exec 4<>"$work/messages"
head -c 65536 /dev/zero >&4
"$tlm" --follow --csv "$work/big.txt" >/dev/null 2>"$work/messages" 4>&- &
follower=$!
for ((i = 0; i < 200; i++)); do  # until it writes to its standard error
  [[ $(cut -d ' ' -f 1-2 "/proc/$follower/syscall" 2>/dev/null) == "1 0x2" ]] && break
  sleep 0.05
done
kill -TERM "$follower"
tr -d '\0' <"$work/messages" >"$work/err" 4>&- &
reader=$!
wait "$follower"
status=$?
follower=
exec 4>&-
wait "$reader"
check "stopped during the first reading, the earlier CSV file stays and the user is told" \
  "tolvane-tlm: The CSV file \"$work/big.csv\" was not written, because the tool was stopped before the log was read to its end|143|an earlier CSV" \
  "$(grep CSV "$work/err")|$status|$(cat "$work/big.csv")"

"$tlm" --follow "$work/missing.txt" >/dev/null 2>"$work/err"
check "a missing log fails" 1 $?
check "a missing log is named with the reason" \
  "tolvane-tlm: Cannot read the log \"$work/missing.txt\": No such file or directory" \
  "$(cat "$work/err")"
"$tlm" --follow "$log" "$log" >/dev/null 2>&1
check "one log at a time" 2 $?

((failures == 0))
