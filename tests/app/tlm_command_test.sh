#!/usr/bin/env bash
# Drives tolvane-tlm as a user would: reports, counts, errors and exit status.
#   tlm_command_test.sh TOLVANE_TLM SAMPLE_LOG
set -uo pipefail
tlm=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

cp "$sample" "$work/pass1.day2.txt"
out=$("$tlm" "$work/pass1.day2.txt" 2>&1); status=$?
check "report beside the log" "$work/pass1.day2.txt: 36 frames, report $work/pass1.tlm" "$out"
check "success status" 0 "$status"
check "report starts with the header" "Tolvane-1 Telemetry Decoder   by the Tolvane-1 ground-station team" \
  "$(head -n 1 "$work/pass1.tlm" | tr -d '\r')"
# Raw status bytes may be line feeds, so count the CRs that end the report's lines.
check "one block per frame" $((3 + 36 * 14)) "$(tr -cd '\r' <"$work/pass1.tlm" | wc -c)"

rm "$work/pass1.tlm"
out=$("$tlm" --no-report "$work/pass1.day2.txt"); status=$?
check "--no-report counts" "$work/pass1.day2.txt: 36 frames" "$out"
check "--no-report writes nothing" "" "$(ls "$work" | grep tlm)"

LC_ALL=de_DE.UTF-8 "$tlm" "$work/pass1.day2.txt" >/dev/null
check "comma locale in the report" "0 33" \
  "$(grep -c -a '^Battery 1 *[0-9]*\.' "$work/pass1.tlm") $(grep -c -a '^Battery 1 *[0-9]*,[0-9]V' "$work/pass1.tlm")"

err=$("$tlm" "$work/missing.txt" "$work/pass1.day2.txt" 2>&1 >/dev/null); status=$?
check "a missing log is named with the reason" \
  "tolvane-tlm: Cannot read the log \"$work/missing.txt\": No such file or directory" "$err"
check "failure status when any log failed" 1 "$status"

# A log that opens but fails on its first read (this process's memory, whose first page is
# never mapped), beside a folder where its report would go: both failures are told.
ln -s /proc/self/mem "$work/memory.txt"
mkdir "$work/memory.tlm"
err=$("$tlm" "$work/memory.txt" 2>&1 >/dev/null); status=$?
check "a failed log and its failed report are both told" \
  "tolvane-tlm: Cannot read the log \"$work/memory.txt\": Input/output error"$'\n'"tolvane-tlm: The report \"$work/memory.tlm\" cannot be created: Is a directory" \
  "$err"
check "failure status when the log failed part-way" 1 "$status"

cp "$sample" "$work/self.tlm"
err=$("$tlm" "$work/self.tlm" 2>&1 >/dev/null); status=$?
check "the log is never replaced" "$(cat "$sample" | md5sum)" "$(md5sum <"$work/self.tlm")"
check "report refusal is an error" 1 "$status"
[[ $err == *"is the log itself"* ]]; check "refusal names the reason" 0 $?

"$tlm" >/dev/null 2>&1; check "no log is a usage error" 2 $?
"$tlm" --bogus x >/dev/null 2>&1; check "unknown option is a usage error" 2 $?
check "version" "tolvane-tlm 1.00" "$("$tlm" --version)"

((failures == 0))
