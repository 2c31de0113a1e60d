#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and widget tests,
# the same core tests under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, a short pass of each fuzz target, and the checks of the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

export QT_QPA_PLATFORM=offscreen
bash scripts/sanitize.sh
bash scripts/fuzz.sh --short
(cd build && ctest --output-on-failure --timeout 600)
bash scripts/check_package.sh
