#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the benchmarks and the Debian package
# need, when missing (the Python module is built and tested with Debian's own Python).
set -euo pipefail

packages=(
  g++ cmake ninja-build git libtomlplusplus-dev
  qt6-base-dev qt6-svg-dev libqcustomplot-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev ripgrep
  clang libclang-rt-14-dev llvm
  xvfb xauth fonts-dejavu-core fonts-dejavu-extra locales
  dpkg-dev file lintian desktop-file-utils appstream man-db groff
  python3 python3-dev pybind11-dev python3-numpy python3-pandas python3-pytest
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
)

# The report's values are written with the user's decimal separator: the tests write them in a
# comma locale, which the C library must have.
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=()
  ((EUID != 0)) && sudo=(sudo)
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  ensure_comma_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
((EUID != 0)) && sudo=(sudo)
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
ensure_comma_locale
