"""Checks tolvane-tlm --summary against a direct computation: each channel's lowest, mean and
highest value worked out from the tool's CSV export of the same logs, frame by frame.

    summary_test.py TOLVANE_TLM SAMPLE_LOG
"""

import csv
import io
import pathlib
import re
import struct
import subprocess
import sys
import tempfile


def as_float32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def digits(text):
    """The significant digits of a number's text."""
    mantissa = re.split(r"[eE]", text)[0]
    return mantissa.replace("-", "").replace(".", "").strip("0")


def expected_row(log, csv_path):
    """The summary row of `log` worked out from its CSV file; mean as a double, not as text."""
    with open(csv_path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    header, frames = rows[0], rows[1:]
    channels = header[2:-4]
    times = [row[1] for row in frames if row[1]]
    row = {
        "log": log,
        "frames": str(len(frames)),
        "first_time": min(times) if times else "",
        "last_time": max(times) if times else "",
    }
    for k, name in enumerate(channels):
        texts = [r[2 + k] for r in frames if r[2 + k] != "nan"]
        total = 0.0
        for text in texts:  # in frame order, in double precision
            total += as_float32(text)
        row[f"{name} min"] = min(texts, key=as_float32) if texts else ""
        row[f"{name} mean"] = total / len(texts) if texts else None
        row[f"{name} max"] = max(texts, key=as_float32) if texts else ""
    return row


def frame_line(time, solar, battery):
    """A frame line with the given Solar Charge and Battery 1 fields (three digits each)."""
    return f"{time}telemetry data:{solar}{battery}12520212223242526X35ABC\r\n"


def main():
    tlm, sample = str(pathlib.Path(sys.argv[1]).resolve()), sys.argv[2]
    failures = 0

    def check(what, expected, actual):
        nonlocal failures
        if expected == actual:
            print(f"ok: {what}")
        else:
            print(f"FAILED: {what}\n  expected: {expected!r}\n  actual:   {actual!r}")
            failures += 1

    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        (work / "pass, sample.txt").write_bytes(pathlib.Path(sample).read_bytes())
        # No times; values far apart, which add up unevenly in binary.
        (work / "untimed.txt").write_text(
            "".join(frame_line("", s, b) for s, b in
                    [("001", "123"), ("002", "117"), ("9E9", "999"), ("003", "101")]),
            newline="")
        (work / "chatter.txt").write_text("no frames here\r\n", newline="")
        logs = ["pass, sample.txt", "missing.txt", "untimed.txt", "chatter.txt"]

        run = subprocess.run([tlm, "--summary", "--csv", "--", *logs], cwd=work,
                             capture_output=True)
        check("a failed log makes the exit status 1 after the others", 1, run.returncode)
        errors = run.stderr.decode().splitlines()
        check("the failed log's error, then the counts, on standard error",
              ['tolvane-tlm: Cannot read the log "missing.txt": No such file or directory'],
              [e for e in errors if "missing" in e])
        check("each log read has its count line", 3, sum(": " in e and "frame" in e
                                                          for e in errors))
        check("rows end in CR LF", True, run.stdout.endswith(b"\r\n"))
        got = list(csv.DictReader(io.StringIO(run.stdout.decode(), newline="")))
        check("one row per log read, in command-line order, the failed log left out",
              ["pass, sample.txt", "untimed.txt", "chatter.txt"], [r["log"] for r in got])

        for row in got:
            stem = row["log"].split(".")[0]
            expected = expected_row(row["log"], work / f"{stem}.csv")
            check(f"{row['log']}: the columns", list(expected), list(row))
            for column, want in expected.items():
                have = row[column]
                if not column.endswith(" mean") or want is None:
                    check(f"{row['log']}: {column}", "" if want is None else want, have)
                    continue
                check(f"{row['log']}: {column} reads back as the mean", want, float(have))
                check(f"{row['log']}: {column} is the shortest text",
                      digits(repr(want)), digits(have))

        check("a log without frames: empty times and values",
              {"", "0"}, set(v for k, v in got[2].items() if k != "log"))

        run = subprocess.run([tlm, "--summary", "--limits", "x.toml", "untimed.txt"], cwd=work,
                             capture_output=True)
        check("--summary and --limits both print rows: a usage error", 2, run.returncode)

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
