#!/usr/bin/python3
"""Times the Python module on a generated 1 GB log, in one run, against named baselines:
  1. tolvane.read_log against the tool's scan, `tolvane-tlm --no-report` (goal <= 1.3);
  2. Log.to_pandas() per million frames (goal <= 0.3 s);
  3. read_log + to_pandas against the CSV road: `tolvane-tlm --csv --no-report`, then
     pandas.read_csv of that file (goal: at least 10 times faster).
Medians of alternating runs, wall-clock and CPU seconds (the CPU figures hold on a machine busy
with other work). Usage: bench/python_ratio.py [BUILD_DIR] [WORK_DIR]
"""

import os
import pathlib
import resource
import statistics
import subprocess
import sys
import tempfile
import time

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
work = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else
                    os.path.join(tempfile.gettempdir(), "tolvane-bench"))
runs = int(os.environ.get("RUNS", "5"))
sys.path.insert(0, str(build / "python"))

import pandas  # noqa: E402  (imported before timing: an import is not a read)
import tolvane  # noqa: E402

tlm = build / "app" / "tolvane-tlm"
log = work / "big.txt"
csv = work / "big.csv"
work.mkdir(parents=True, exist_ok=True)
if not log.exists() or log.stat().st_size == 0:
    subprocess.run([build / "bench" / "make_log", log, "1000", "1"], check=True)
log.read_bytes()  # into the page cache


def cpu_seconds():
    own = resource.getrusage(resource.RUSAGE_SELF)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def timed(work_to_time):
    """(wall seconds, CPU seconds, result) of one call."""
    cpu, wall = cpu_seconds(), time.perf_counter()
    result = work_to_time()
    return time.perf_counter() - wall, cpu_seconds() - cpu, result


def tool(*arguments):
    subprocess.run([tlm, *arguments, log], check=True, stdout=subprocess.DEVNULL)


times = {name: ([], []) for name in ("scan", "read_log", "to_pandas", "export", "read_csv")}


def record(name, wall_cpu_result):
    wall, cpu, result = wall_cpu_result
    times[name][0].append(wall)
    times[name][1].append(cpu)
    return result


frames = 0
for _ in range(runs):
    record("scan", timed(lambda: tool("--no-report")))
    read = record("read_log", timed(lambda: tolvane.read_log(log)))
    frames = len(read)
    record("to_pandas", timed(read.to_pandas))
    del read
    record("export", timed(lambda: tool("--csv", "--no-report")))
    record("read_csv", timed(lambda: pandas.read_csv(csv)))
csv.unlink()


def median(name, kind):
    return statistics.median(times[name][0 if kind == "wall" else 1])


print(f"1 GB log, {frames} frames, medians of {runs} runs (wall / CPU seconds)")
for kind in ("wall", "CPU"):
    scan, read_log = median("scan", kind), median("read_log", kind)
    to_pandas = median("to_pandas", kind)
    csv_road = median("export", kind) + median("read_csv", kind)
    print(f"{kind:>4}: tolvane-tlm --no-report {scan:.3f}s   read_log {read_log:.3f}s   "
          f"ratio {read_log / scan:.2f} (goal <= 1.3)")
    print(f"{kind:>4}: to_pandas {to_pandas:.3f}s   {to_pandas / frames * 1e6:.3f}s per million "
          f"frames (goal <= 0.3)")
    print(f"{kind:>4}: export CSV + pandas.read_csv {csv_road:.3f}s   read_log + to_pandas "
          f"{read_log + to_pandas:.3f}s   {csv_road / (read_log + to_pandas):.1f} times faster "
          f"(goal >= 10); read_csv alone {median('read_csv', kind):.3f}s")
