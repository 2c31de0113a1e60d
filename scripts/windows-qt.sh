#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (static, MinGW-w64) and QCustomPlot against it, from Debian's own
# source packages with the patches in packaging/windows/qt-patches/, once: the result is kept in
# a cache folder outside the repository and reused while the sources, this script, the patches,
# the toolchain file and the cross compiler stay the same. Prints that folder (the only output on
# stdout, for `qt=$(bash scripts/windows-qt.sh)`); progress goes to stderr.
#
# The cache lives under $TOLVANE_CACHE, else $XDG_CACHE_HOME/tolvane, else ~/.cache/tolvane, else
# /var/cache/tolvane. The sources and the build tree live in a temporary folder that is removed
# at the end, so the cache holds only the installed Qt.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
patches_dir=$repo/packaging/windows/qt-patches
qcustomplot_build=$repo/packaging/windows/qcustomplot
toolchain=$repo/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=2 # the build machines have two cores, shared

say() { echo "windows-qt: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

sudo=()
((EUID != 0)) && sudo=(sudo)

# The cross compiler, Wine to run what it builds, the host's Qt (the same version: its moc, rcc
# and uic serve the Windows build), and what fetching and unpacking source packages needs.
packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
  dpkg-dev patch perl cmake ninja-build
  qt6-base-dev qt6-base-dev-tools libqcustomplot-dev
)

install_missing_packages() {
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return
  say "installing ${missing[*]}"
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}" >&2; then
    "${sudo[@]}" apt-get update >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}" >&2
  fi
}

# The source version of the package an installed binary package was built from.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1"
}

cache_root() {
  if [[ -n ${TOLVANE_CACHE:-} ]]; then
    echo "$TOLVANE_CACHE"
  elif [[ -n ${XDG_CACHE_HOME:-} ]]; then
    echo "$XDG_CACHE_HOME/tolvane"
  elif [[ -n ${HOME:-} ]]; then
    echo "$HOME/.cache/tolvane"
  else
    echo /var/cache/tolvane
  fi
}

# Everything whose change calls for a new build, one item a line.
stamp_text() {
  echo "qt6-base $qt_version"
  echo "qcustomplot $qcustomplot_version"
  echo "g++-mingw-w64-x86-64-posix $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
  (cd "$repo" && sha256sum scripts/windows-qt.sh cmake/toolchains/mingw-w64-x86_64.cmake \
    packaging/windows/qt-patches/* packaging/windows/qcustomplot/*)
}

# Debian's source packages are fetched through the machine's own Debian entries, given again as
# source entries (Types: deb-src) in a file of their own, when the machine has none.
source_entries_file=/etc/apt/sources.list.d/tolvane-deb-src
ensure_source_entries() {
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package:' && return
  local codename
  # shellcheck source=/dev/null
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [[ -n $codename ]] || fail "/etc/os-release names no release: cannot tell Debian's entries"
  # deb822 entries: each stanza of type deb for this release, as deb-src.
  local stanzas
  stanzas=$(awk -v release="$codename" '
    function flush() {
      if (is_deb && for_release && enabled) printf "%s\n", stanza
      stanza = ""; is_deb = 0; for_release = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    FNR == 1 { flush() }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) is_deb = 1; $0 = "Types: deb-src" }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == release || index($i, release "-") == 1) for_release = 1 }
    /^Enabled:[[:space:]]*no/ { enabled = 0 }
    { stanza = stanza $0 "\n" }
    END { flush() }
  ' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  # One-line entries: each "deb" line for this release, as "deb-src".
  local lines
  lines=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v release="$codename" '$1 == "deb" {
      for (i = 2; i <= NF; i++) if ($i == release || index($i, release "-") == 1) { $1 = "deb-src"; print; next }
    }' || true)
  [[ -n $stanzas || -n $lines ]] || fail "no apt entry for Debian $codename found to fetch sources from"
  if [[ -n $stanzas ]]; then
    say "adding source entries: $source_entries_file.sources"
    printf '%s' "$stanzas" | "${sudo[@]}" tee "$source_entries_file.sources" >/dev/null
  fi
  if [[ -n $lines ]]; then
    say "adding source entries: $source_entries_file.list"
    printf '%s\n' "$lines" | "${sudo[@]}" tee "$source_entries_file.list" >/dev/null
  fi
  "${sudo[@]}" apt-get update >&2
}

fetch_sources() {
  ensure_source_entries
  say "fetching qt6-base $qt_version and qcustomplot $qcustomplot_version"
  (cd "$work" && apt-get source -q "qt6-base=$qt_version" "qcustomplot=$qcustomplot_version" >&2) ||
    fail "apt-get source could not fetch qt6-base $qt_version and qcustomplot $qcustomplot_version"
  qt_source=$(echo "$work"/qt6-base-*/)
  qcustomplot_source=$(echo "$work"/qcustomplot-*/)
  [[ -d $qt_source && -d $qcustomplot_source ]] || fail "the fetched sources did not unpack in $work"
  local patch
  for patch in "$patches_dir"/*.patch; do
    say "applying $(basename "$patch")"
    patch -d "$qt_source" -p1 --forward --batch --quiet <"$patch" >&2 || fail "$patch does not apply"
  done
}

# The least Qt the window and its tests need: Core, Gui, Widgets, PrintSupport and Test, the
# windows and offscreen platform plugins, static, release, with Qt's bundled third-party code.
build_qt() {
  local build=$work/qt-build host_cmake
  host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
  local features=(
    # Modules and parts the window does not use.
    sql network dbus opengl vulkan concurrent xml
    # Plugins the window does not load: it draws PNG pictures and an .ico comes from resources.
    direct2d jpeg gif ico
    # Widgets and text formats the window does not show.
    textmarkdownreader textmarkdownwriter textodfwriter
  )
  local switches=() feature
  for feature in "${features[@]}"; do
    switches+=("-DFEATURE_$feature=OFF")
  done
  say "configuring Qt in $build"
  cmake -S "$qt_source" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_MANUAL_TESTS=OFF \
    -DFEATURE_system_zlib=OFF \
    -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_png=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    "${switches[@]}" >&2
  say "building Qt (nice, $jobs jobs)"
  nice -n 10 cmake --build "$build" --parallel "$jobs" >&2
  cmake --install "$build" >&2
  say "sizes: source $(du -sh "$qt_source" | cut -f1), build tree $(du -sh "$build" | cut -f1)"
  rm -rf "$build"
}

build_qcustomplot() {
  local build=$work/qcustomplot-build
  say "building QCustomPlot"
  # Qt's own toolchain file finds the Windows Qt and the host's tools, around the project's; it
  # hides the host's programs from CMake's search, so Ninja is named.
  cmake -S "$qcustomplot_build" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$(command -v ninja)" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQCUSTOMPLOT_SOURCE="$qcustomplot_source" >&2
  nice -n 10 cmake --build "$build" --parallel "$jobs" >&2
  cmake --install "$build" >&2
  rm -rf "$build"
}

install_missing_packages
qt_version=$(source_version qt6-base-dev)
qcustomplot_version=$(source_version libqcustomplot-dev)
stamp=$(stamp_text)
root=$(cache_root)
prefix=$root/qt6-windows-${qt_version%%+*}-$(echo "$stamp" | sha256sum | cut -c1-12)
stamp_file=$prefix/tolvane-stamp.txt

current() { [[ -f $stamp_file && $(cat "$stamp_file") == "$stamp" ]]; }

if ! current; then
  mkdir -p "$root"
  # One build at a time: a second run waits, then finds the cache current.
  exec 9>"$root/qt6-windows.lock"
  flock 9
fi
if ! current; then
  say "building Qt for Windows into $prefix (about 40 minutes on two cores)"
  rm -rf "$prefix"
  work=$(mktemp -d "${TMPDIR:-/var/tmp}/tolvane-qt6-windows.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  started=$SECONDS
  fetch_sources
  build_qt
  build_qcustomplot
  # Written last: a build cut short leaves no stamp and is done again.
  echo "$stamp" >"$stamp_file"
  say "built in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s; installed $(du -sh "$prefix" | cut -f1)"
fi
echo "$prefix"
