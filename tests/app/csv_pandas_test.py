"""Reads tolvane-tlm's CSV files back with pandas' default reader, as a user's script would, and
checks that every field arrives whole: the raw texts against the frames of the log, every other
field against a plain CSV reading of the same file.

    csv_pandas_test.py TOLVANE_TLM LOG...

Besides the logs given, a log whose status bytes run through every byte value is checked.
Exits 77 (skipped) when pandas is not installed.
"""

import csv
import math
import pathlib
import re
import subprocess
import sys
import tempfile

try:
    import pandas
except ImportError:
    print("pandas is not installed (Debian: python3-pandas): the CSV reading test is skipped")
    sys.exit(77)

MARKER = b"telemetry data:"
FRAME_TEXT_LENGTH = 29


def frame_texts(log):
    """The frame texts of a log: lines end at CR or CR LF, a frame follows the first marker."""
    texts = []
    for line in re.split(rb"\r\n?", log):
        at = line.find(MARKER)
        if at >= 0:
            start = at + len(MARKER)
            texts.append(line[start : start + FRAME_TEXT_LENGTH])
    return texts


def shown(byte):
    """A byte of a frame text as the CSV's raw column writes it."""
    if byte < 0x20:
        return chr(0x2400 + byte)
    if byte == 0x7F:
        return "\u2421"
    try:
        return bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:  # the five bytes Windows-1252 leaves undefined
        return chr(byte)


def every_byte_log():
    """Frames whose status bytes run through every value, among commas and quotes."""
    lines = [b"station chatter, \"quoted\"\r\n"]
    for byte in range(256):
        status = bytes([byte, (byte + 85) % 256, (byte + 170) % 256])
        lines.append(b"12:00 telemetry data:100123125,0\"12223242526X35" + status + b"\r\n")
    return b"".join(lines)


def same_field(read, text):
    if text == "":
        return isinstance(read, float) and math.isnan(read)
    if isinstance(read, str):
        return read == text
    expected = float(text)
    if math.isnan(expected):
        return math.isnan(read)
    return math.isclose(float(read), expected, rel_tol=1e-12)


def check(tlm, log_path):
    """Problems found in the CSV of one log, as texts."""
    result = subprocess.run([tlm, "--no-report", "--csv", str(log_path)], capture_output=True)
    if result.returncode != 0:
        return [f"tolvane-tlm failed: {result.stderr.decode(errors='replace')}"]
    csv_path = log_path.with_name(log_path.name.split(".")[0] + ".csv")
    with open(csv_path, newline="", encoding="utf-8") as file:
        plain = list(csv.reader(file))
    table = pandas.read_csv(csv_path)
    problems = []
    if list(table.columns) != plain[0]:
        problems.append(f"columns {list(table.columns)}, header {plain[0]}")
    rows = plain[1:]
    if len(table) != len(rows):
        return problems + [f"pandas read {len(table)} rows of {len(rows)}"]
    for number, (row, text_row) in enumerate(zip(table.itertuples(index=False), rows), 1):
        for column, read, text in zip(table.columns, row, text_row):
            if not same_field(read, text):
                problems.append(f"row {number}, {column}: pandas read {read!r}, the file holds {text!r}")
    expected_raw = ["".join(shown(b) for b in text) for text in frame_texts(log_path.read_bytes())]
    read_raw = ["" if isinstance(raw, float) else raw for raw in table["raw"]]
    for number, (read, expected) in enumerate(zip(read_raw, expected_raw), 1):
        if read != expected:
            problems.append(f"row {number}, raw: pandas read {read!r}, the log holds {expected!r}")
    if len(read_raw) != len(expected_raw):
        problems.append(f"{len(read_raw)} rows for {len(expected_raw)} frames")
    return problems


def main():
    tlm = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        folder = pathlib.Path(work)
        logs = [folder / "every-byte.txt"]
        logs[0].write_bytes(every_byte_log())
        for given in sys.argv[2:]:
            copy = folder / pathlib.Path(given).name
            copy.write_bytes(pathlib.Path(given).read_bytes())
            logs.append(copy)
        for log in logs:
            problems = check(tlm, log)
            print(f"{'ok' if not problems else 'FAILED'}: {log.name}")
            for problem in problems[:10]:
                print("  " + problem)
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
