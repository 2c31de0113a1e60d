#!/usr/bin/env bash
# Makes the Debian package tolvane-decoder_<version>_<architecture>.deb from a clean Release
# build in build-package/ and says where it is. Install it with
#   sudo apt-get install ./build-package/tolvane-decoder_<version>_<architecture>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BUILD_TESTS=OFF \
  -DTOLVANE_BUILD_BENCH=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
echo "Package: $(ls build-package/tolvane-decoder_*.deb)"
