#!/usr/bin/env bash
# Drives tolvane-tlm as a user would: reports, counts, errors and exit status.
#   tlm_command_test.sh TOLVANE_TLM SAMPLE_LOG
set -uo pipefail
tlm=$(realpath "$1")
sample=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

cp "$sample" "$work/pass1.day2.txt"
# The sample's frames carry times: the tool tells their span after the count.
span="2026-11-28T14:12:24 to 2026-11-28T14:17:28"
out=$("$tlm" "$work/pass1.day2.txt" 2>&1); status=$?
check "report beside the log" "$work/pass1.day2.txt: 36 frames, $span, report $work/pass1.tlm" "$out"
check "success status" 0 "$status"
check "report starts with the header" "Tolvane-1 Telemetry Decoder   by the Tolvane-1 ground-station team" \
  "$(head -n 1 "$work/pass1.tlm" | tr -d '\r')"
# Raw status bytes may be line feeds, so count the CRs that end the report's lines.
check "one block per frame" $((3 + 36 * 14)) "$(tr -cd '\r' <"$work/pass1.tlm" | wc -c)"

rm "$work/pass1.tlm"
out=$("$tlm" --no-report "$work/pass1.day2.txt"); status=$?
check "--no-report counts" "$work/pass1.day2.txt: 36 frames, $span" "$out"
check "--no-report writes nothing" "" "$(ls "$work" | grep tlm)"

LC_ALL=de_DE.UTF-8 "$tlm" "$work/pass1.day2.txt" >/dev/null
check "comma locale in the report" "0 33" \
  "$(grep -c -a '^Battery 1 *[0-9]*\.' "$work/pass1.tlm") $(grep -c -a '^Battery 1 *[0-9]*,[0-9]V' "$work/pass1.tlm")"

err=$("$tlm" "$work/missing.txt" "$work/pass1.day2.txt" 2>&1 >/dev/null); status=$?
check "a missing log is named with the reason" \
  "tolvane-tlm: Cannot read the log \"$work/missing.txt\": No such file or directory" "$err"
check "failure status when any log failed" 1 "$status"

# A log that opens but fails on its first read (this process's memory, whose first page is
# never mapped): the older report stays as it was.
ln -s /proc/self/mem "$work/memory.txt"
echo "an older report" >"$work/memory.tlm"
err=$("$tlm" "$work/memory.txt" 2>&1 >/dev/null); status=$?
check "a log that cannot be read is named with the reason" \
  "tolvane-tlm: Cannot read the log \"$work/memory.txt\": Input/output error" "$err"
check "failure status when the log cannot be read" 1 "$status"
check "a log that cannot be read leaves the older report" "an older report" "$(cat "$work/memory.tlm")"

cp "$sample" "$work/self.tlm"
err=$("$tlm" "$work/self.tlm" 2>&1 >/dev/null); status=$?
check "the log is never replaced" "$(cat "$sample" | md5sum)" "$(md5sum <"$work/self.tlm")"
check "report refusal is an error" 1 "$status"
[[ $err == *"is the log itself"* ]]; check "refusal names the reason" 0 $?

# No log named in the run is written as another log's report or CSV, nor is a log reached
# through another name (a hard link) at a report's name.
for name in x.tlm x.txt x.csv; do cp "$sample" "$work/$name"; done
err=$("$tlm" --csv "$work/x.tlm" "$work/x.txt" "$work/x.csv" 2>&1 >/dev/null); status=$?
check "the logs of a run are never replaced" "same same same|1" \
  "$(for n in x.tlm x.txt x.csv; do cmp -s "$sample" "$work/$n" && echo -n "same "; done | xargs)|$status"
[[ $err == *"No report written: \"$work/x.tlm\" is another log read, and a log is never replaced"* ]]
check "another log of the run is named as the reason" 0 $?
cp "$sample" "$work/linked.txt" && ln "$work/linked.txt" "$work/d.tlm" && cp "$sample" "$work/d.txt"
err=$("$tlm" "$work/d.txt" 2>&1 >/dev/null); status=$?
check "a log reached through a report's name is never replaced" "same|1" \
  "$(cmp -s "$sample" "$work/linked.txt" && echo same)|$status"
check "the hard link is named as the reason" \
  "tolvane-tlm: No report written: \"$work/d.tlm\" is a hard link to a file with other names, not a plain file" \
  "$(grep 'No report' <<<"$err")"

# Output is UTF-8 whatever a log's name: bytes that are not UTF-8 are written as U+FFFD, as the
# windows show them, in the rows, the counts and the messages alike.
odd=$'\xff\xfepass'
cp "$sample" "$work/$odd.txt"
printf '[channel.1]\nred_low = 12\n' >"$work/utf8.toml"
for option in --summary "--limits $work/utf8.toml"; do
  # shellcheck disable=SC2086
  "$tlm" --no-report $option "$work/$odd.txt" "$work/$odd.missing" >"$work/out" 2>"$work/err"
  check "$option: UTF-8 out" "ok ok" \
    "$(iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null && echo ok) $(iconv -f UTF-8 -t UTF-8 "$work/err" >/dev/null && echo ok)"
  check "$option: the name as the windows show it" "yes yes" \
    "$(grep -q $'\xef\xbf\xbd\xef\xbf\xbdpass.txt' "$work/out" && echo yes) $(grep -q $'\xef\xbf\xbd\xef\xbf\xbdpass.missing' "$work/err" && echo yes)"
done

"$tlm" >/dev/null 2>&1; check "no log is a usage error" 2 $?
"$tlm" --bogus x >/dev/null 2>&1; check "unknown option is a usage error" 2 $?
check "version" "tolvane-tlm 1.00" "$("$tlm" --version)"

head -c 400 "$sample" | grep -a -m1 'telemetry data:' >"$work/one.txt"
check "one frame in the singular" "$work/one.txt: 1 frame, 2026-11-28T14:12:24 to 2026-11-28T14:12:24, report $work/one.tlm" "$("$tlm" "$work/one.txt")"

cp "$sample" "$work/-dash.txt"
out=$(cd "$work" && "$tlm" -- -dash.txt); status=$?
check "-- ends the options" "-dash.txt: 36 frames, $span, report -dash.tlm 0" "$out $status"
[[ $("$tlm" --help) == *"--  "*"every argument after it is a log"* ]]
check "the usage tells of --" 0 $?

# Standard output that cannot be written fails the run.
err=$("$tlm" --no-report "$work/pass1.day2.txt" 2>&1 >/dev/full); status=$?
check "a full standard output is an error" \
  "tolvane-tlm: cannot write to standard output: No space left on device 1" "$err $status"
"$tlm" --version >/dev/full 2>/dev/null; check "also for the version" 1 $?

# Reports that are not plain files, and a report another scan holds: refused, frames counted.
echo "the user's own" >"$work/precious.txt"
ln -s "$work/precious.txt" "$work/linked.tlm"
cp "$sample" "$work/linked.txt"
out=$("$tlm" "$work/linked.txt" 2>"$work/err"); status=$?
check "a link at the report's name is refused" \
  "$work/linked.txt: 36 frames, $span|tolvane-tlm: No report written: \"$work/linked.tlm\" is a symbolic link, not a plain file|1" \
  "$out|$(cat "$work/err")|$status"
check "the link's target is left alone" "the user's own" "$(cat "$work/precious.txt")"
mkfifo "$work/piped.tlm"
cp "$sample" "$work/piped.txt"
err=$(timeout 10 "$tlm" "$work/piped.txt" 2>&1 >/dev/null); status=$?
check "a named pipe at the report's name is refused at once" \
  "tolvane-tlm: No report written: \"$work/piped.tlm\" is a named pipe, not a plain file 1" "$err $status"
if command -v flock >/dev/null; then
  cp "$sample" "$work/held.txt"
  echo "another scan's report" >"$work/held.tlm"
  out=$(flock "$work/held.tlm" "$tlm" "$work/held.txt" 2>"$work/err"); status=$?
  check "a report another scan holds is left to it" \
    "$work/held.txt: 36 frames, $span|tolvane-tlm: No report written: \"$work/held.tlm\" is being written by another scan|1|another scan's report" \
    "$out|$(cat "$work/err")|$status|$(cat "$work/held.tlm")"
else
  echo "skipped: no flock command for the report lock"
fi

# Past a file-size limit the report ends with its last whole block and the tool says so.
for _ in 1 2 3 4; do cat "$sample"; done >"$work/long.txt"
out=$( (ulimit -f 8 && "$tlm" "$work/long.txt") 2>"$work/err"); status=$?
crs=$(tr -cd '\r' <"$work/long.tlm" | wc -c)
blocks=$(((crs - 3) / 14))
check "a file-size limit is a failed write, not the end of the tool" \
  "$work/long.txt: 144 frames, $span|tolvane-tlm: The report \"$work/long.tlm\" could not be written: File too large; it holds $blocks frames|1" \
  "$out|$(cat "$work/err")|$status"
check "the cut report is the header and whole blocks" "0 0d0a0d0a" \
  "$(((crs - 3) % 14)) $(tail -c 4 "$work/long.tlm" | od -An -tx1 | tr -d ' \n')"

# --csv writes the frames as CSV beside the log too, or alone with --no-report.
rm -f "$work"/pass1.tlm
out=$("$tlm" --csv "$work/pass1.day2.txt"); status=$?
check "--csv beside the report" "$work/pass1.day2.txt: 36 frames, $span, report $work/pass1.tlm, CSV $work/pass1.csv 0" "$out $status"
check "the CSV's header row" "frame,time,Solar Charge [mA],Battery 1 [V]" "$(head -n 1 "$work/pass1.csv" | cut -d, -f1-4)"
# Raw texts may hold line feeds, so count the CRs that end the CSV's records.
check "one CSV row per frame" $((1 + 36)) "$(tr -cd '\r' <"$work/pass1.csv" | wc -c)"
rm "$work/pass1.tlm" "$work/pass1.csv"
out=$("$tlm" --no-report --csv "$work/pass1.day2.txt"); status=$?
check "--no-report --csv writes the CSV alone" "$work/pass1.day2.txt: 36 frames, $span, CSV $work/pass1.csv 0 no report" \
  "$out $status $([[ -e $work/pass1.tlm ]] || echo no report)"
echo "an older CSV" >"$work/memory.csv"
"$tlm" --csv "$work/memory.txt" >/dev/null 2>&1
check "a log that cannot be read leaves the older CSV" "an older CSV" "$(cat "$work/memory.csv")"
mkdir "$work/boxed.csv"
cp "$sample" "$work/boxed.txt"
out=$("$tlm" --csv "$work/boxed.txt" 2>"$work/err"); status=$?
check "a folder at the CSV's name is refused as at the report's; the report is still written" \
  "$work/boxed.txt: 36 frames, $span, report $work/boxed.tlm|tolvane-tlm: No CSV file written: \"$work/boxed.csv\" is a folder, not a plain file|1" \
  "$out|$(cat "$work/err")|$status"

# Pipes and named pipes are read as they come, a writer may come later, and Ctrl+C ends a wait.
check "a pipe is read to its end" "36 frames, $span" \
  "$("$tlm" --no-report <(cat "$sample") | sed 's/.*: //')"
mkfifo "$work/later.txt"
"$tlm" --no-report "$work/later.txt" >"$work/out" &
reader=$!
cat "$sample" >"$work/later.txt"
wait "$reader"
check "a named pipe waits for its writer" "$work/later.txt: 36 frames, $span" "$(cat "$work/out")"
mkfifo "$work/silent.txt"
# A script's background job ignores Ctrl+C unless told otherwise; a terminal's job does not.
env --default-signal=INT "$tlm" --no-report "$work/silent.txt" &
reader=$!
# Ctrl+C goes to the tool, not to the shell that starts it.
until [[ $(cat "/proc/$reader/comm" 2>/dev/null) == "$(basename "$tlm")" ]]; do sleep 0.01; done
kill -INT "$reader"
wait "$reader"
check "Ctrl+C ends the wait for a writer" 130 $?

# Ctrl+C or SIGTERM during a scan: the report ends with the blocks written, no CSV file of part
# of the log is put in place, and no temporary file is left.
mkdir "$work/stop"
for signal in INT:130 TERM:143; do
  rm -f "$work"/stop/*
  mkfifo "$work/stop/fed.txt"
  echo "an earlier CSV" >"$work/stop/fed.csv"
  env --default-signal=INT "$tlm" --csv "$work/stop/fed.txt" >"$work/out" 2>"$work/err" &
  reader=$!
  exec 3>"$work/stop/fed.txt"
  cat "$sample" >&3
  # Every block written: the tool waits for more of the log.
  for ((i = 0; i < 200; i++)); do
    (($(tr -cd '\r' <"$work/stop/fed.tlm" | wc -c) == 3 + 36 * 14)) && break
    sleep 0.05
  done
  kill -"${signal%:*}" "$reader"
  wait "$reader"
  status=$?
  exec 3>&-
  check "SIG${signal%:*} ends a scan, with the report as it stands and the earlier CSV file" \
    "tolvane-tlm: stopped after 36 frames of \"$work/stop/fed.txt\"; the report \"$work/stop/fed.tlm\" holds them
tolvane-tlm: The CSV file \"$work/stop/fed.csv\" was not written, because the tool was stopped before the log was read to its end|${signal#*:}|an earlier CSV|fed.csv fed.tlm fed.txt " \
    "$(cat "$work/err")|$status|$(cat "$work/stop/fed.csv")|$(ls -A "$work/stop" | tr '\n' ' ')"
done

# An address-space limit that leaves no room to read the log: the tool says what it lacked.
for ((kib = 30000; kib <= 90000; kib += 2000)); do
  err=$( (ulimit -v "$kib" && "$tlm" --no-report "$work/pass1.day2.txt") 2>&1 >/dev/null)
  [[ $err == "tolvane-tlm: Not enough memory"* ]] && break
done
if [[ $err == "tolvane-tlm: Not enough memory"* ]]; then
  check "no memory to read the log is told as such ($kib KiB)" \
    "tolvane-tlm: Not enough memory to read the log \"$work/pass1.day2.txt\", 0 frames read" "$err"
else
  echo "skipped: no address-space limit between loading the tool and reading the log"
fi

# The tool forgets each frame once written: its memory does not grow with the log, also when it
# writes the frames as CSV.
if [[ -x /usr/bin/time ]]; then
  line="2026-11-28 14:12:24 telemetry data:10012312520212223242526X35A$'\x05\xFF'"
  mkfifo "$work/stream.txt"
  peak_kib() {  # peak_kib FRAMES OPTION...: the tool's peak memory in KiB on that many frames
    local frames=$1
    shift
    yes "$line"$'\r' | head -n "$frames" >"$work/stream.txt" &
    /usr/bin/time -f %M -o "$work/peak" "$tlm" "$@" "$work/stream.txt" >/dev/null
    wait
    cat "$work/peak"
  }
  for options in --no-report "--no-report --csv"; do
    # shellcheck disable=SC2086  # the options are words
    small=$(peak_kib 1000 $options)
    # shellcheck disable=SC2086
    large=$(peak_kib 300000 $options)
    ((large - small < 8192))
    check "$options: the same memory for 1,000 and 300,000 frames ($small KiB, $large KiB)" 0 $?
  done
else
  echo "skipped: no /usr/bin/time to measure the tool's memory"
fi

((failures == 0))
