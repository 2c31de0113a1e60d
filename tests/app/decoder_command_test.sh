#!/usr/bin/env bash
# Drives tolvane-decoder's command line where it answers without a window: the help and the
# command lines it does not take.
#   decoder_command_test.sh TOLVANE_DECODER
set -uo pipefail
decoder=$1
export QT_QPA_PLATFORM=offscreen
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# Qt may warn on standard error before the program's own message, its last line.
last_line() { tail -n 1 <<<"$1"; }

out=$("$decoder" --help); status=$?
check "--help names the log the program opens" "Usage: $decoder [options] [LOG]" \
  "$(head -n 1 <<<"$out")"
check "--help succeeds" 0 "$status"

# A log named like an option is still a log after "--": no help is shown.
err=$("$decoder" -- --help other.txt 2>&1 >/dev/null); status=$?
check "two logs are refused" \
  "tolvane-decoder opens one log at a time; open the others from the File menu" \
  "$(last_line "$err")"
check "usage status for two logs" 2 "$status"

err=$("$decoder" --no-such-option 2>&1 >/dev/null); status=$?
check "an unknown option is named" "Tolvane-1 Telemetry Decoder: Unknown option 'no-such-option'." \
  "$(last_line "$err")"
check "failure status for an unknown option" 1 "$status"

((failures == 0))
