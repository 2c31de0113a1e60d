#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and widget tests,
# the same core tests under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, a short pass of each fuzz target, the checks of the Debian package, and the
# Windows stage: the core, the tool and the core's tests built with MinGW-w64 and run under Wine,
# and the Windows tool's reports and CSV files compared with this system's byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

export QT_QPA_PLATFORM=offscreen
bash scripts/sanitize.sh
bash scripts/fuzz.sh --short
(cd build && ctest --output-on-failure --timeout 600)
bash scripts/check_package.sh

bash scripts/windows.sh --test
echo "windows: the tool under Wine against the tool built here"
WINEPREFIX="$PWD/build-windows/wine" bash tests/app/windows_tool_test.sh build/app/tolvane-tlm \
  build-windows/app/tolvane-tlm.exe samples/pass-sample.txt build/bench/make_log
