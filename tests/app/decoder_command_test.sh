#!/usr/bin/env bash
# Drives tolvane-decoder's command line where it answers without a window: the help, the command
# lines it does not take (with or without a display), and a start without a display.
#   decoder_command_test.sh TOLVANE_DECODER
set -uo pipefail
decoder=$1
export QT_QPA_PLATFORM=offscreen
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

out=$("$decoder" --help); status=$?
check "--help names the log the program opens" "Usage: $decoder [options] [LOG...]" \
  "$(head -n 1 <<<"$out")"
check "--help succeeds" 0 "$status"

# Without a display: DISPLAY and WAYLAND_DISPLAY unset, and Qt's own choice of platform.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

# A command line the program does not take is refused with the usage and status 2, judged
# before any window, so alike with a display and without one. A log named like an option is
# still a log after "--": no help is shown.
for display in with without; do
  run=(); [[ $display == without ]] && run=(no_display)
  while IFS='|' read -r what message args; do
    read -ra arguments <<<"$args"
    err=$("${run[@]}" "$decoder" "${arguments[@]}" 2>&1 >/dev/null); status=$?
    check "$what $display a display is refused" "$message" "$(head -n 1 <<<"$err")"
    check "$what $display a display: the usage follows" "Usage: $decoder [options] [LOG...]" \
      "$(sed -n 2p <<<"$err")"
    check "$what $display a display: usage status" 2 "$status"
  done <<'CASES'
an unknown option|tolvane-decoder: Unknown option 'no-such-option'.|--no-such-option pass.txt
an unknown word option|tolvane-decoder: Unknown option 'bogus'.|-bogus
CASES
done

# Several logs are a season, not a refused command line: without a display, the display is
# what fails.
err=$(no_display "$decoder" -- --help other.txt 2>&1 >/dev/null); status=$?
check "several logs are taken as a season" \
  "tolvane-decoder: cannot show its window: no display could be opened (DISPLAY is not set)|1" \
  "$(tail -n 1 <<<"$err")|$status"

# Qt's own options are taken: with one, the command line is still one log.
err=$(no_display "$decoder" -platform nowhere -style Fusion pass.txt 2>&1 >/dev/null); status=$?
check "Qt's options are not refused" 1 "$status"

# A real start without a display says so and fails, without the abort (and core) Qt's own
# failure would give.
err=$(no_display "$decoder" pass.txt 2>&1 >/dev/null); status=$?
check "a start without a display says why" \
  "tolvane-decoder: cannot show its window: no display could be opened (DISPLAY is not set)" \
  "$(tail -n 1 <<<"$err")"
check "a start without a display fails" 1 "$status"

((failures == 0))
