#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "No display to open the window on. On a desktop, start build/app/tolvane-decoder."
  echo "Meanwhile, the TLM report of the sample log, as the program writes it beside the log:"
  build/app/tolvane-tlm samples/pass-sample.txt
  head -n 20 samples/pass-sample.tlm | iconv -f WINDOWS-1252 -t UTF-8
  exit 0
fi
exec build/app/tolvane-decoder
