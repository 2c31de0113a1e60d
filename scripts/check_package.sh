#!/usr/bin/env bash
# Makes the Debian package from an existing Release build and checks it as a user's machine
# would get it: unpacked into a temporary folder, both programs and the Python module run from
# there, the desktop entry and the software-centre metadata validate, the icon is there in every
# size, the manual pages render and agree with the programs' --help, and lintian finds no error.
#
# Usage: bash scripts/check_package.sh [BUILD_FOLDER]   (from the repository root; the default
#        is build/, as scripts/build.sh leaves it)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
failures=0

pass() { echo "ok: $1"; }
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: runs the command, shows its output only when it fails.
check() {
  local description=$1 output
  shift
  if output=$("$@" 2>&1); then pass "$description"; else fail "$description"$'\n'"$output"; fi
}
# expect DESCRIPTION PATTERN COMMAND...: the command succeeds and a line of its output matches
# the extended regular expression.
expect() {
  local description=$1 pattern=$2 output
  shift 2
  if output=$("$@" 2>&1) && grep -qE "$pattern" <<<"$output"; then
    pass "$description"
  else
    fail "$description: expected a line matching \"$pattern\", got:"$'\n'"$output"
  fi
}
finish() {
  if ((failures == 0)); then
    echo "check_package: PASSED ($(basename "$deb"))"
  else
    echo "check_package: FAILED ($failures checks failed, see above)"
  fi
  exit $((failures > 0))
}

# The package is made from the build's own install rules. cpack does not build, so the build
# is brought up to date first, which costs nothing after scripts/build.sh.
pack() { cmake --build "$build" && cd "$build" && cpack -G DEB -B "$work/out"; }
if ! pack_log=$(pack 2>&1); then
  fail "building and packing in $build"$'\n'"$pack_log"
  deb=none
  finish
fi
version=$(grep -oP '^CMAKE_PROJECT_VERSION:STATIC=\K.*' "$build/CMakeCache.txt")
deb=$work/out/tolvane-decoder_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || {
  fail "the package is named $(basename "$deb"); cpack made: $(ls "$work/out")"
  finish
}
root=$work/root
check "dpkg-deb -x $(basename "$deb")" dpkg-deb -x "$deb" "$root"

# The programs, from where the package puts them.
expect "tolvane-tlm --version" "^tolvane-tlm $version\$" "$root/usr/bin/tolvane-tlm" --version
expect "tolvane-decoder --version" "^Tolvane-1 Telemetry Decoder $version\$" \
  "$root/usr/bin/tolvane-decoder" --version
expect "tolvane-tlm finds the frames of the sample log and their times" \
  ": 36 frames, 2026-11-28T14:12:24 to 2026-11-28T14:17:28\$" \
  "$root/usr/bin/tolvane-tlm" --no-report samples/pass-sample.txt
check "every library the programs need is found" bash -c '! ldd "$@" | grep "not found"' ldd \
  "$root/usr/bin/tolvane-decoder" "$root/usr/bin/tolvane-tlm"

# The Python module, from where the package puts it for Debian's own Python.
expect "import tolvane reads the sample log's frames" '^\(36, 11\)$' \
  env PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  "import tolvane; print(tolvane.read_log('samples/pass-sample.txt').values.shape)"

# Desktop entry and metadata; validate-tree also checks that they name each other.
entries=("$root"/usr/share/applications/*.desktop)
entry=${entries[0]}
check "one desktop entry" test ${#entries[@]} -eq 1 -a -f "$entry"
check "desktop-file-validate $(basename "$entry")" desktop-file-validate "$entry"
metainfo=$root/usr/share/metainfo/$(basename "$entry" .desktop).metainfo.xml
check "appstreamcli validate $(basename "$metainfo")" appstreamcli validate --no-net "$metainfo"
check "appstreamcli validate-tree" appstreamcli validate-tree --no-net --strict "$root"

# The icon the desktop entry names, in every size of the theme.
icon=$(sed -n 's/^Icon=//p' "$entry")
icons=$root/usr/share/icons/hicolor
check "scalable icon $icon.svg" test -s "$icons/scalable/apps/$icon.svg"
for size in 16 32 48 64 128 256; do
  expect "$size px icon" "PNG image data, $size x $size," file "$icons/${size}x$size/apps/$icon.png"
done

# Manual pages.
for program in tolvane-tlm tolvane-decoder; do
  check "manual page of $program" bash packaging/check_manual_page.sh "$root/usr/bin/$program" \
    "$root/usr/share/man/man1/$program.1.gz"
done

# Lintian: errors fail the check; its other findings are shown.
lintian_log=$(lintian --fail-on error --display-info "$deb" 2>&1)
lintian_status=$?
echo "$lintian_log" | grep -v "^running with root privileges" | sed 's/^/  lintian: /'
if ((lintian_status == 0)); then pass "lintian finds no error"; else fail "lintian"; fi

finish
