// The Python module `tolvane`: the frames of a log as numpy arrays and pandas DataFrames, found
// and decoded by the same scan as the window and the command-line tool.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "growing_column.h"
#include "model/channel_table.h"
#include "model/frame_time.h"
#include "model/program_info.h"
#include "model/windows1252.h"
#include "scan/csv_rows.h"
#include "scan/log_scan.h"
#include "scan/tlm_report.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tolvane {

namespace {

// A path as the caller gave it (str, bytes or os.PathLike) and as the system takes it.
struct PythonPath {
  py::object given;    // os.fspath of it: named in errors and in the `log` column
  std::string system;  // its bytes, as os.fsencode makes them
};

PythonPath ToPath(const py::handle path) {
  const py::module_ os = py::module_::import("os");
  PythonPath converted{os.attr("fspath")(path), {}};
  converted.system = os.attr("fsencode")(converted.given).cast<std::string>();
  if (converted.system.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return converted;
}

// A log that could not be read, as Python's own file functions report it: an OSError of the
// subclass its errno calls for (FileNotFoundError, PermissionError, ...) with errno, the
// system's message and the path as given.
[[noreturn]] void RaiseLogError(const ScanError& error, const py::object& path) {
  if (error.kind == ScanError::Kind::OutOfMemory) {
    const py::str message = py::str("{!r} holds more frames than memory does").format(path);
    PyErr_SetObject(PyExc_MemoryError, message.ptr());
    throw py::error_already_set();
  }
  const int number = error.errorNumber != 0 ? error.errorNumber : EIO;
  const py::object exception = py::handle(PyExc_OSError)(number, std::strerror(number), path);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

// Python runs the handler of a Ctrl+C only when the interpreter gets to it, and the scan runs
// without the GIL. The scan asks KeepScanning after each block and while a pipe keeps it
// waiting; every 50 ms at most (another Python thread may hold the GIL for a few ms) it takes the
// GIL for a moment and lets pending handlers run. The KeyboardInterrupt they raise stops the scan
// and stays set, for the caller to raise once it holds the GIL again.
class SignalCheck {
 public:
  bool KeepScanning() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCheck_ < kInterval) return true;
    lastCheck_ = now;
    const py::gil_scoped_acquire gil;
    raised_ = PyErr_CheckSignals() != 0;
    return !raised_;
  }
  bool Raised() const { return raised_; }

 private:
  static constexpr std::chrono::milliseconds kInterval{50};
  std::chrono::steady_clock::time_point lastCheck_ = std::chrono::steady_clock::now();
  bool raised_ = false;
};

// A frame's text as the scan cut it, kept for the status bytes and the raw texts.
struct RawRecord {
  std::array<char, kFrameTextLength> bytes;
  std::uint8_t length;

  std::string_view Text() const { return {bytes.data(), length}; }
};

// What the scan gathers for Python, frame after frame, without the GIL: the values in rows of
// kChannelCount, as the `values` array holds them, the times in microseconds since 1970 (numpy's
// NaT for none, as FrameTime::kNoTime is) and the frame texts.
struct GatheredFrames {
  GrowingColumn<float> values;
  GrowingColumn<std::int64_t> times;
  GrowingColumn<RawRecord> raw;

  void Append(const FrameRecord& frame) {
    values.Append(frame.Values.data(), kChannelCount);
    const std::int64_t micros = frame.Time.Micros();
    times.Append(&micros, 1);
    const RawRecord record{frame.RawBytes, frame.RawLength};
    raw.Append(&record, 1);
  }
};

GatheredFrames ReadFrames(const PythonPath& path) {
  GatheredFrames frames;
  SignalCheck signals;
  ScanOptions options;
  options.writeReport = false;
  options.progress = [&signals](std::uint64_t, std::uint64_t) { return signals.KeepScanning(); };
  ScanResult result;
  {
    const py::gil_scoped_release released;
    result = StreamLog(
        path.system, [&frames](const FrameRecord& frame) { frames.Append(frame); }, options);
  }
  if (signals.Raised()) throw py::error_already_set();
  if (!result.WasLogRead()) RaiseLogError(*result.logError, path.given);
  return frames;
}

void MakeReadOnly(const py::handle array) {
  array.attr("setflags")("write"_a = false);
}

// An array over the memory of a column, which it holds for as long as it lives.
template <typename T>
py::array OwningArray(GrowingColumn<T>&& column, const std::vector<py::ssize_t>& shape) {
  auto* const held = new GrowingColumn<T>(std::move(column));
  const py::capsule owner(held,
                          [](void* memory) { delete static_cast<GrowingColumn<T>*>(memory); });
  if (held->data() == nullptr) return py::array_t<T>(shape);  // nothing was gathered
  return py::array_t<T>(shape, held->data(), owner);
}

// A numpy array of `count` Python objects: object i is made by make(i), a new reference.
template <typename Make>
py::array Objects(std::size_t count, Make make) {
  py::array objects = py::module_::import("numpy").attr("empty")(count, "dtype"_a = "object");
  auto** items = static_cast<PyObject**>(objects.mutable_data());
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* const made = make(i);
    if (made == nullptr) throw py::error_already_set();
    PyObject* const before = items[i];  // the None that numpy.empty put there
    items[i] = made;
    Py_XDECREF(before);
  }
  return objects;
}

py::module_ ImportPandas() {
  try {
    return py::module_::import("pandas");
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_ImportError)) throw;
    py::raise_from(error, PyExc_ImportError,
                   "tolvane needs pandas for DataFrames; install it (Debian: python3-pandas)");
    throw py::error_already_set();
  }
}

// One log's frames, as read_log returns them: the values and times as the scan gathered them,
// and the other arrays made from the frame texts when first asked for, so a read costs little
// more than the scan.
class Log {
 public:
  Log(py::object path, GatheredFrames&& frames)
      : path_(std::move(path)),
        raw_(std::make_shared<const GrowingColumn<RawRecord>>(std::move(frames.raw))),
        values_(OwningArray(std::move(frames.values), Rows(kChannelCount))),
        timesMicros_(frames.times.data()),
        times_(OwningArray(std::move(frames.times), {Count()}).attr("view")("datetime64[us]")) {
    for (const py::object& array : {values_, times_}) MakeReadOnly(array);
  }

  std::size_t FrameCount() const { return raw_->size(); }
  const py::object& Path() const { return path_; }
  const py::object& Values() const { return values_; }
  const py::object& Times() const { return times_; }

  // The times as pandas holds them, in nanoseconds since 1970: a time beyond the years pandas
  // can hold (1677 to 2262) is NaT there.
  py::object PandasTimes() const {
    constexpr std::int64_t kNoTime = FrameTime::kNoTime;
    constexpr std::int64_t kNanosPerMicro = 1000;
    constexpr std::int64_t kLowest = kNoTime / kNanosPerMicro + 1;
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max() / kNanosPerMicro;
    py::array_t<std::int64_t> nanos(Count());
    std::int64_t* out = nanos.mutable_data();
    for (std::size_t i = 0; i < FrameCount(); ++i) {
      const std::int64_t micros = timesMicros_[i];
      out[i] = micros < kLowest || micros > kHighest ? kNoTime : micros * kNanosPerMicro;
    }
    return nanos.attr("view")("datetime64[ns]");
  }

  const py::object& Frames() const {
    return Cached(frames_, [this] { return FrameNumbers(); });
  }

  const py::object& Status() const {
    return Cached(status_, [this] {
      py::array_t<std::uint8_t> status(Rows(kStatusByteCount));
      py::array_t<bool> missing(Rows(kStatusByteCount));
      FillStatus(status.mutable_data(), missing.mutable_data());
      return py::module_::import("numpy").attr("ma").attr("MaskedArray")(status,
                                                                         "mask"_a = missing);
    });
  }

  const py::object& Raw() const {
    return Cached(rawBytes_, [this] {
      return Objects(FrameCount(), [this](std::size_t i) {
        const std::string_view text = (*raw_)[i].Text();
        return PyBytes_FromStringAndSize(text.data(), static_cast<py::ssize_t>(text.size()));
      });
    });
  }

  // The frame numbers, from 1.
  py::object FrameNumbers() const {
    return py::module_::import("numpy").attr("arange")(1, FrameCount() + 1, "dtype"_a = "int64");
  }

  py::object ToPandas() const;

  std::string Repr() const {
    return py::str("<tolvane.Log {!r}: {} frames>").format(path_, FrameCount());
  }

 private:
  py::ssize_t Count() const { return static_cast<py::ssize_t>(FrameCount()); }
  std::vector<py::ssize_t> Rows(std::size_t columns) const {
    return {Count(), static_cast<py::ssize_t>(columns)};
  }

  // The array in `slot`, made read-only by make() when first asked for.
  template <typename Make>
  static const py::object& Cached(py::object& slot, Make make) {
    if (!slot) {
      slot = make();
      MakeReadOnly(slot);
    }
    return slot;
  }

  void FillStatus(std::uint8_t* status, bool* missing) const {
    for (std::size_t i = 0; i < FrameCount(); ++i) {
      const RawRecord& record = (*raw_)[i];
      for (std::size_t byte = 0; byte < kStatusByteCount; ++byte) {
        const std::optional<unsigned char> present = StatusByte(record.Text(), byte);
        *status++ = present.value_or(0);
        *missing++ = !present;
      }
    }
  }

  py::object path_;
  std::shared_ptr<const GrowingColumn<RawRecord>> raw_;
  py::object values_;
  const std::int64_t* timesMicros_;  // the memory of times_
  py::object times_;
  mutable py::object frames_, status_, rawBytes_;  // made when first asked for
};

// A copy of `array` that a DataFrame may change: the Log's own arrays stay as read.
py::object Copy(const py::object& array) {
  return py::module_::import("numpy").attr("array")(array);
}

// Column `index` of an array of rows, copied: the values of a DataFrame column lie side by side,
// as pandas reads them fastest.
py::object ColumnOf(const py::object& rows, std::size_t index) {
  return Copy(rows.attr("T")[py::int_(index)]);
}

// `column(log)` of every log, one after another.
template <typename Column>
py::object Joined(const std::vector<const Log*>& logs, Column column) {
  if (logs.size() == 1) return column(*logs.front());
  py::list pieces;
  for (const Log* log : logs) pieces.append(column(*log));
  return py::module_::import("numpy").attr("concatenate")(pieces);
}

// The `log` column: each frame's log as the caller named it, as categories.
py::object LogNames(const py::module_& pandas, const std::vector<const Log*>& logs) {
  py::dict codes;  // path -> category number; a log named twice is one category
  py::list categories;
  const py::module_ numpy = py::module_::import("numpy");
  const py::object codeColumn = Joined(logs, [&](const Log& log) -> py::object {
    if (!codes.contains(log.Path())) {
      codes[log.Path()] = categories.size();
      categories.append(log.Path());
    }
    return numpy.attr("full")(log.FrameCount(), codes[log.Path()], "dtype"_a = "int32");
  });
  return pandas.attr("Categorical").attr("from_codes")(codeColumn, categories);
}

// The frames of `logs` as one DataFrame with the CSV export's columns, after a `log` column
// when asked.
py::object FramesTable(const std::vector<const Log*>& logs, bool withLogColumn) {
  const py::module_ pandas = ImportPandas();
  const std::vector<std::string> names = CsvColumnNames();
  auto name = names.begin();
  py::dict table;
  if (withLogColumn) table["log"] = LogNames(pandas, logs);
  table[py::str(*name++)] =
      Joined(logs, [](const Log& log) -> py::object { return log.FrameNumbers(); });
  table[py::str(*name++)] =
      Joined(logs, [](const Log& log) -> py::object { return log.PandasTimes(); });
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    table[py::str(*name++)] = Joined(
        logs, [channel](const Log& log) -> py::object { return ColumnOf(log.Values(), channel); });
  }
  for (std::size_t byte = 0; byte < kStatusByteCount; ++byte) {
    const auto part = [byte](const char* which) {
      return [byte, which](const Log& log) -> py::object {
        return ColumnOf(log.Status().attr(which), byte);
      };
    };
    table[py::str(*name++)] = pandas.attr("arrays").attr("IntegerArray")(
        Joined(logs, part("data")), Joined(logs, part("mask")));
  }
  table[py::str(*name++)] =
      Joined(logs, [](const Log& log) -> py::object { return Copy(log.Raw()); });
  if (name != names.end()) throw std::logic_error("a CSV column is missing from the DataFrame");
  return pandas.attr("DataFrame")(table, "copy"_a = false);
}

py::object Log::ToPandas() const {
  return FramesTable({this}, false);
}

Log ReadLog(const py::object& path) {
  const PythonPath converted = ToPath(path);
  return Log(converted.given, ReadFrames(converted));
}

py::object ReadLogs(const py::iterable& paths) {
  if (py::isinstance<py::str>(paths) || py::isinstance<py::bytes>(paths))
    throw py::type_error("read_logs takes a list of paths; read_log reads one");
  ImportPandas();  // before any log is read
  std::vector<Log> logs;
  for (const py::handle path : paths)
    logs.push_back(ReadLog(py::reinterpret_borrow<py::object>(path)));
  if (logs.empty()) {
    // The table of no frames still has every column, each of its type, and no log's name.
    const Log none(py::str(), GatheredFrames{});
    py::object table = FramesTable({&none}, true);
    table["log"] = ImportPandas().attr("Categorical")(py::list());
    return table;
  }
  std::vector<const Log*> parts;
  for (const Log& log : logs) parts.push_back(&log);
  return FramesTable(parts, true);
}

py::object ReportPath(const py::object& log) {
  const PythonPath converted = ToPath(log);
  const py::bytes report(TlmPath(converted.system));
  if (py::isinstance<py::bytes>(converted.given)) return report;
  return py::module_::import("os").attr("fsdecode")(report);
}

py::tuple ChannelTuples() {
  const py::object channel =
      py::module_::import("collections").attr("namedtuple")("Channel", "name unit");
  channel.attr("__module__") = "tolvane";
  py::list channels;
  for (const ChannelInfo& info : Channels()) {
    const std::string_view name = info.Name.substr(0, info.Name.find_last_not_of(' ') + 1);
    channels.append(channel(Windows1252ToUtf8(name), Windows1252ToUtf8(info.Unit)));
  }
  return py::tuple(channels);
}

}  // namespace

}  // namespace tolvane

PYBIND11_MODULE(tolvane, module) {
  using tolvane::Log;
  module.doc() =
      "The frames of Tolvane-1 ground-station logs as numpy arrays and pandas DataFrames, decoded "
      "by the same rules as the window and the reports of tolvane-decoder.";
  module.attr("__version__") = std::string(tolvane::kProgramVersion);

  py::class_<Log>(module, "Log", "The frames of one log, as read_log returns them.")
      .def_property_readonly("path", &Log::Path, "The log's path as given to read_log.")
      .def_property_readonly("frames", &Log::Frames,
                             "Frame numbers from 1, in the order of their lines (int64).")
      .def_property_readonly(
          "values", &Log::Values,
          "Channel values: a row per frame, a column per channel as in tolvane.channels "
          "(float32).")
      .def_property_readonly(
          "times", &Log::Times,
          "Each frame's time as its line gives it (datetime64[us]; NaT for a line without one): "
          "UTC where the line wrote a zone, else the station's time as written. A time of day "
          "alone counts its days from 1970-01-01, the log's first day.")
      .def_property_readonly(
          "status", &Log::Status,
          "The three status bytes of each frame (a masked uint8 array, three columns): a byte "
          "the frame text does not reach is masked.")
      .def_property_readonly(
          "raw", &Log::Raw,
          "Each frame's text as cut from its line, as bytes (at most 29; fewer when the line "
          "ends early).")
      .def("to_pandas", &Log::ToPandas,
           "A DataFrame with the columns of the CSV export: frame, time (datetime64[ns]; NaT "
           "also for a time beyond the years 1677 to 2262), the eleven channels "
           "(float32), status 1 to 3 (UInt8, <NA> where missing), raw (bytes). Needs pandas.")
      .def("__len__", &Log::FrameCount)
      .def("__repr__", &Log::Repr);

  module.def("read_log", &tolvane::ReadLog, "path"_a,
             "Reads a log (str, bytes or os.PathLike) and returns its frames as a Log. Raises "
             "OSError when the log cannot be read; Ctrl+C stops a long read.");
  module.def("read_logs", &tolvane::ReadLogs, "paths"_a,
             "Reads several logs into one DataFrame: a `log` column (each path as given) and then "
             "the columns of Log.to_pandas().");
  module.def("tlm_path", &tolvane::ReportPath, "log"_a,
             "Where the report of a log is written: its path up to the first '.' of the file "
             "name, then '.tlm'.");
  module.attr("channels") = tolvane::ChannelTuples();
}
