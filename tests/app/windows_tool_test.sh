#!/usr/bin/env bash
# The tool built for Windows, run under Wine, writes the same reports and CSV files as the tool
# built here, byte for byte: for the sample log and for logs that test the reading (frame lines
# across read-block boundaries, CR-only line ends, NUL bytes, a big generated log), in a folder
# whose name holds dots, spaces and letters outside any 8-bit code page, given to the Windows tool
# as a drive letter and backslashes. Then the tool's answers that differ by system: a missing log,
# a folder, the decimal separator, the exit status.
#
# Usage: windows_tool_test.sh TOOL TOOL_EXE SAMPLE_LOG [MAKE_LOG]
set -uo pipefail
tool=$1 exe=$2 sample=$3 make_log=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=${WINEPREFIX:-$work/wine} WINEDEBUG=-all DISPLAY=
wine=/usr/lib/wine/wine64

# The Windows name of a path here: Wine's drive Z: is the root, folders end with backslashes.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

linux=$work/linux
windows="$work/v1.2 Grüße ✓"
mkdir -p "$linux" "$windows"

# Logs that exercise the reading: each is written to both folders.
cp "$sample" "$linux/sample.day2.txt"
{
  for i in $(seq 1 200); do printf 'pass %d\rtelemetry data:1%02d12312520212223242526X35A\x05\xFF\r' "$i" $((i % 100)); done
} >"$linux/cr-only.txt"
{
  printf 'AOS\x00\r\n'
  for i in $(seq 1 50); do printf '\x00\x00 telemetry data:0%02d\x0012312520212223242526X35A\r\n' "$i"; done
} >"$linux/nul-bytes.txt"
# Frame lines of every length around the 512 KiB read blocks.
/usr/bin/python3 - "$linux/blocks.txt" <<'EOF'
import sys
frame = b"telemetry data:10012312520212223242526X35A\x05\xff"
out = bytearray()
while len(out) < 3 * 512 * 1024:
    out += b"x" * (len(out) % 97) + b" " + frame + b"\r\n"
open(sys.argv[1], "wb").write(bytes(out))
EOF
if [[ -n $make_log && -x $make_log ]]; then
  "$make_log" "$linux/big.txt" 64 7 >/dev/null
fi
cp "$linux"/*.txt "$windows/"

"$tool" --csv "$linux"/*.txt >/dev/null 2>&1
for log in "$windows"/*.txt; do
  "$wine" "$exe" --csv "$(windows_path "$log")" >/dev/null 2>&1
  status=$?
  name=$(basename "$log" .txt)
  name=${name%%.*}
  check "$name: exit status under Wine" 0 "$status"
  for kind in tlm csv; do
    if cmp -s "$linux/$name.$kind" "$windows/$name.$kind"; then
      echo "ok: $name.$kind is the same byte for byte"
    else
      check "$name.$kind is the same byte for byte" same "$(cmp "$linux/$name.$kind" "$windows/$name.$kind" 2>&1)"
    fi
  done
done

# The Windows tool's messages name the file as it was given, and the reason as Windows has it.
missing=$(windows_path "$windows/missing.txt")
err=$("$wine" "$exe" "$missing" 2>&1 >/dev/null)
check "a missing log is named with the reason" \
  "tolvane-tlm: Cannot read the log \"$missing\": No such file or directory" "$err"
folder=$(windows_path "$windows")
err=$("$wine" "$exe" --no-report "$folder" 2>&1 >/dev/null)
check "a folder is named as one" "tolvane-tlm: Cannot read the log \"$folder\": Is a directory" "$err"
"$wine" "$exe" --no-report "$folder" >/dev/null 2>&1
check "failure status when a log failed" 1 "$?"
# NUL is a device on Windows, whatever its extension: a log named nul.txt gets no report there.
cp "$sample" "$windows/nul.txt"
err=$("$wine" "$exe" "$(windows_path "$windows/nul.txt")" 2>&1 >/dev/null)
check "a report name that Windows keeps for a device is refused" \
  "tolvane-tlm: No report written: \"$(windows_path "$windows/nul.tlm")\" is a device, not a plain file" "$err"
out=$("$wine" "$exe" --version)
check "--version" "tolvane-tlm $("$tool" --version | cut -d' ' -f2)" "$out"

((failures == 0))
