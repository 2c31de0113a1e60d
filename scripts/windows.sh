#!/usr/bin/env bash
# Builds the report tool for 64-bit Windows with MinGW-w64, static so that it runs without extra
# DLLs: build-windows/app/tolvane-tlm.exe, with the core's tests. With --test, runs those tests
# under Wine through ctest (headless, in a Wine prefix of its own under build-windows/).
# What runs here runs under Wine, not on a real Windows.
#
# Usage: bash scripts/windows.sh [--test]   (from the repository root)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh

# No display: Wine runs the console programs headless, and is not to offer to install Mono or Gecko.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml="
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DTOLVANE_BUILD_QT=OFF -DTOLVANE_BUILD_PYTHON=OFF -DTOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-windows -j2
echo "windows: built build-windows/app/tolvane-tlm.exe"
if [[ ${1:-} == --test ]]; then
  (cd build-windows && ctest -j2 --output-on-failure --no-tests=error --timeout 600)
fi
