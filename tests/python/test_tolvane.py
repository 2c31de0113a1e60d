"""The tolvane module: its frames against the CSV export of the same logs, its errors, Ctrl+C."""

import csv
import datetime
import errno
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import threading

import numpy as np
import pandas as pd
import pytest

import tolvane

SAMPLE = pathlib.Path(os.environ["TOLVANE_SAMPLE"])
TLM = os.environ["TOLVANE_TLM"]

# Frames whose every field the CSV must carry: the worked example, control bytes, a quote, a
# comma and bytes that Windows-1252 leaves undefined among the status bytes, a field in exponent
# form, frames cut short before or inside the status bytes, a frame without text, a line with two
# markers, and lines that hold no frame. Times as the station wrote them, a time of day alone, one
# with an offset, one before the years pandas holds, and frames without. The last line has no
# line end.
EDGE_LOG = b"\r\n".join([
    b"2026-11-28 14:12:24 telemetry data:10012312520212223242526X35A\x05\xff",
    b"station chatter without a frame",
    b"Telemetry data:100123125202122232425260X35A!!!",
    b"telemetry data:1E2-12 1 -5ab 5  0 1 2 X0A\x00\n\"",
    b"[14:12:26] telemetry data:0991,012819202122232425X12,\x81\x9d",
    b"2026-11-28T23:59:59.25+02:00 telemetry data:12345678901234567890123X45\xb0",
    b"1600-01-01 00:00:00 telemetry data:100123125202122232425260",
    b"telemetry data:",
    b"telemetry data:0011001002020202020202X01Atelemetry data:\xb0\x80\x8d",
])


def windows1252(raw):
    """The text of raw bytes as Windows reads them: its five undefined bytes are controls."""
    return "".join(chr(b) if b in b"\x81\x8d\x8f\x90\x9d" else bytes([b]).decode("cp1252")
                   for b in raw)


def csv_raw(raw):
    """Raw bytes as the CSV's raw column writes them: control bytes as their pictures."""
    return "".join(chr(0x2400 + b) if b < 0x20 else "\u2421" if b == 0x7F else windows1252([b])
                   for b in raw)


def csv_time(field):
    """The CSV's time field as numpy holds it: a time of day alone on day 0, 1970-01-01."""
    if not field:
        return np.datetime64("NaT")
    return np.datetime64(field.rstrip("Z") if "T" in field else "1970-01-01T" + field, "us")


def status_fields(status):
    """A masked status array as the CSV writes it: hexadecimal, empty where masked."""
    return [["" if masked else f"{byte:X}" for byte, masked in zip(row, mask)]
            for row, mask in zip(status.data.tolist(), np.ma.getmaskarray(status).tolist())]


@pytest.fixture(scope="module")
def logs(tmp_path_factory):
    """The logs by name, each with the CSV the command-line tool exports from it."""
    folder = tmp_path_factory.mktemp("logs")
    paths = {"sample": folder / "pass-sample.txt", "edge": folder / "edge.txt",
             "empty": folder / "empty.txt"}
    shutil.copy(SAMPLE, paths["sample"])
    paths["edge"].write_bytes(EDGE_LOG)
    paths["empty"].write_bytes(b"no frame in this log\r\n")
    subprocess.run([TLM, "--csv", "--no-report", *paths.values()], check=True,
                   capture_output=True)
    return paths


def read_csv_rows(log):
    with open(log.with_suffix(".csv"), newline="", encoding="utf-8") as exported:
        return list(csv.reader(exported))


@pytest.mark.parametrize("name", ["sample", "edge", "empty"])
def test_frames_are_those_of_the_csv_export(logs, name):
    header, *rows = read_csv_rows(logs[name])
    log = tolvane.read_log(logs[name])
    table = log.to_pandas()

    expected_values = np.array([row[2:13] for row in rows], dtype=np.float64).astype(np.float32)
    assert log.frames.tolist() == table["frame"].tolist() == [int(row[0]) for row in rows]
    np.testing.assert_array_equal(log.times, np.array([csv_time(row[1]) for row in rows], "M8[us]"))
    np.testing.assert_array_equal(log.values, expected_values.reshape(len(rows), 11))
    assert status_fields(log.status) == [row[13:16] for row in rows]
    assert [csv_raw(raw) for raw in log.raw] == [row[16] for row in rows]

    assert table.columns.tolist() == header
    in_pandas_years = pd.to_datetime(log.times, errors="coerce")
    pd.testing.assert_series_equal(table["time"], pd.Series(in_pandas_years, name="time"))
    np.testing.assert_array_equal(table[header[2:13]].to_numpy(), log.values)
    for byte, column in enumerate(header[13:16]):
        with_none = table[column].to_numpy(object, na_value=None)
        assert with_none.tolist() == log.status[:, byte].tolist()
    assert table["raw"].tolist() == log.raw.tolist()


def test_edge_log_decodes_as_the_format_says(logs):
    log = tolvane.read_log(logs["edge"])
    assert len(log) == 7
    assert log.values[0].tolist() == pytest.approx([100, 12.3, 12.5, 3.5, *range(20, 27)])
    assert log.values[1, [0, 4, 5]].tolist() == [100, -5, 0]
    assert status_fields(log.status)[0] == ["41", "5", "FF"]
    assert log.times[[0, 3, 4]].tolist() == [datetime.datetime(2026, 11, 28, 14, 12, 24),
                                             datetime.datetime(2026, 11, 28, 21, 59, 59, 250000),
                                             datetime.datetime(1600, 1, 1)]
    assert np.isnat(log.times[[1, 5, 6]]).all()
    assert [len(raw) for raw in log.raw] == [29, 29, 29, 27, 24, 0, 29]
    assert status_fields(log.status)[3:] == [["B0", "", ""], ["", "", ""], ["", "", ""],
                                             ["74", "65", "6C"]]


@pytest.mark.parametrize("name, frames", [("sample", 36), ("empty", 0)])
def test_dataframe_dtypes(logs, name, frames):
    log = tolvane.read_log(logs[name])
    assert log.values.shape == (frames, 11) and log.status.shape == (frames, 3)
    assert log.times.dtype == np.dtype("datetime64[us]") and log.times.shape == (frames,)
    table = log.to_pandas()
    assert table.dtypes.map(str).tolist() == (["int64", "datetime64[ns]"] + ["float32"] * 11 +
                                              ["UInt8"] * 3 + ["object"])
    table.loc[table.index[:1], :] = 7  # a DataFrame of its own, free to change
    assert log.frames[:1].tolist() == [1][:frames]


def test_read_logs_puts_each_log_as_given_first(logs, monkeypatch):
    monkeypatch.chdir(logs["sample"].parent)
    given = ["pass-sample.txt", logs["edge"], "pass-sample.txt"]
    table = tolvane.read_logs(given)

    each = [tolvane.read_log(path).to_pandas() for path in given]
    assert table.columns[0] == "log"
    assert table["log"].tolist() == [os.fspath(path) for path, frames in zip(given, each)
                                     for _ in range(len(frames))]
    pd.testing.assert_frame_equal(table.drop(columns="log"), pd.concat(each, ignore_index=True))


def test_read_logs_of_no_log_is_a_table_without_rows():
    table = tolvane.read_logs([])
    some = tolvane.read_logs([SAMPLE])
    assert table.columns.tolist() == some.columns.tolist()
    assert len(table) == 0 and table["log"].dtype == "category"
    pd.testing.assert_frame_equal(table.drop(columns="log"),
                                  some.drop(columns="log").iloc[:0])


def unreadable_memory(folder):
    """A log that opens but fails on its first read: this process's memory, whose first page
    is never mapped."""
    link = folder / "memory.txt"
    link.symlink_to("/proc/self/mem")
    return link


@pytest.mark.parametrize("read", [tolvane.read_log, lambda path: tolvane.read_logs([SAMPLE, path])],
                         ids=["read_log", "read_logs"])
@pytest.mark.parametrize("make, error, number", [
    (lambda folder: folder / "missing.txt", FileNotFoundError, errno.ENOENT),
    (lambda folder: folder, IsADirectoryError, errno.EISDIR),
    (unreadable_memory, OSError, errno.EIO),
], ids=["missing", "folder", "unreadable"])
def test_unreadable_log_raises_oserror_naming_it(tmp_path, read, make, error, number):
    path = make(tmp_path)
    with pytest.raises(error) as raised:
        read(path)
    assert (raised.value.errno, raised.value.filename) == (number, os.fspath(path))
    assert raised.value.strerror == os.strerror(number)


@pytest.mark.parametrize("call, error", [
    (lambda: tolvane.read_log("log\0.txt"), ValueError),
    (lambda: tolvane.read_log(7), TypeError),
    (lambda: tolvane.read_logs("pass-sample.txt"), TypeError),
])
def test_bad_arguments_raise(call, error):
    with pytest.raises(error):
        call()


def test_dataframes_without_pandas_name_the_package(monkeypatch):
    log = tolvane.read_log(SAMPLE)
    monkeypatch.setitem(sys.modules, "pandas", None)  # as if it were not installed
    for call in (log.to_pandas, lambda: tolvane.read_logs([SAMPLE])):
        with pytest.raises(ImportError, match="pandas"):
            call()
    assert len(log.raw) == 36  # the arrays need no pandas


@pytest.fixture
def pipe(tmp_path):
    """A named pipe that a reader will wait on until its writer, held here, closes it."""
    path = tmp_path / "pass.pipe"
    os.mkfifo(path)
    writer = os.open(path, os.O_RDWR)  # a writer that never blocks on opening
    yield path, writer
    try:
        os.close(writer)
    except OSError:
        pass  # closed by the test


def readers_of(path):
    """How many descriptors of this process have `path` open."""
    fds = pathlib.Path("/proc/self/fd")
    return sum(1 for fd in fds.iterdir() if os.path.realpath(fd) == os.fspath(path))


def when_read(path, action):
    """Runs `action` on another Python thread once read_log has opened `path` beside the
    pipe's writer. That thread can run only while the scan leaves the GIL free."""
    def wait_then_act():
        while readers_of(path) < 2:
            threading.Event().wait(0.01)
        action()
    thread = threading.Thread(target=wait_then_act)
    thread.start()
    return thread


def test_scan_leaves_other_python_threads_running(pipe):
    path, writer = pipe
    line = b"telemetry data:10012312520212223242526X35A\x05\xff\r\n"

    def write_and_close():
        os.write(writer, line * 3)
        os.close(writer)

    thread = when_read(path, write_and_close)
    log = tolvane.read_log(path)
    thread.join()
    assert log.raw.tolist() == [line[15:-2]] * 3


def test_ctrl_c_stops_a_read_waiting_on_a_pipe(pipe):
    path, writer = pipe
    os.write(writer, b"telemetry data:10012312520212223242526X35A\x05\xff\r\n")
    thread = when_read(path, lambda: os.kill(os.getpid(), signal.SIGINT))
    with pytest.raises(KeyboardInterrupt):
        tolvane.read_log(path)
    thread.join()


def test_channels_are_those_of_the_csv_header(logs):
    header = read_csv_rows(logs["empty"])[0]
    assert [f"{channel.name} [{channel.unit}]" for channel in tolvane.channels] == header[2:13]
    assert tolvane.channels[4] == ("internal Temp 1", "°C")


@pytest.mark.parametrize("log, report", [
    ("pass1.day2.txt", "pass1.tlm"),
    ("logs/.hidden.txt", "logs/.hidden.tlm"),
    (pathlib.Path("a.b/pass"), "a.b/pass.tlm"),
    (b"pass\xe9.txt", b"pass\xe9.tlm"),
])
def test_tlm_path(log, report):
    assert tolvane.tlm_path(log) == report
