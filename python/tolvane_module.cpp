// The Python module `tolvane`: the frames of a log as numpy arrays and pandas DataFrames, found
// and decoded by the same scan as the window and the command-line tool.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "log_columns.h"
#include "model/channel_table.h"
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

std::shared_ptr<const LogColumns> ReadColumns(const PythonPath& path) {
  auto columns = std::make_shared<LogColumns>();
  SignalCheck signals;
  ScanOptions options;
  options.writeReport = false;
  options.progress = [&signals](std::uint64_t, std::uint64_t) { return signals.KeepScanning(); };
  ScanResult result;
  {
    const py::gil_scoped_release released;
    result = StreamLog(
        path.system, [&columns](const FrameRecord& frame) { columns->Append(frame); }, options);
  }
  if (signals.Raised()) throw py::error_already_set();
  if (!result.WasLogRead()) RaiseLogError(*result.logError, path.given);
  return columns;
}

// Keeps a log's columns alive for as long as an array viewing them lives.
py::capsule Keeper(std::shared_ptr<const LogColumns> columns) {
  return py::capsule(new std::shared_ptr<const LogColumns>(std::move(columns)), [](void* held) {
    delete static_cast<std::shared_ptr<const LogColumns>*>(held);
  });
}

void MakeReadOnly(const py::array& array) {
  array.attr("setflags")("write"_a = false);
}

// A read-only view of a column: one row of `width` items per frame.
template <typename T>
py::array RowsView(const std::vector<T>& column, std::size_t width, const py::capsule& keeper,
                   const py::dtype& type = py::dtype::of<T>()) {
  const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(column.size() / width),
                                          static_cast<py::ssize_t>(width)};
  py::array view(type, shape, column.data(), keeper);
  MakeReadOnly(view);
  return view;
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

// The raw text as the CSV export writes it, as a Python string.
PyObject* RawText(std::string_view raw) {
  char utf8[kFrameTextLength * kUtf8PerWindows1252Max];
  const std::size_t length = Windows1252ToUtf8(utf8, raw);
  return PyUnicode_DecodeUTF8(utf8, static_cast<py::ssize_t>(length), "strict");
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

// One log's frames in a table of several logs.
struct LogPart {
  py::object path;
  std::shared_ptr<const LogColumns> columns;
};

// A column of every frame of `logs`, one log after another: fill(columns, out) writes one log's.
template <typename T, typename Fill>
py::array_t<T> Gathered(const std::vector<LogPart>& logs, std::size_t frames, Fill fill) {
  py::array_t<T> column(static_cast<py::ssize_t>(frames));
  T* out = column.mutable_data();
  for (const LogPart& log : logs) {
    fill(*log.columns, out);
    out += log.columns->FrameCount();
  }
  return column;
}

// Column `column` of a table stored row after row, `width` items a row.
template <typename T, typename Out>
void TakeColumn(const std::vector<T>& rows, std::size_t width, std::size_t column, Out* out) {
  for (std::size_t i = column; i < rows.size(); i += width) *out++ = static_cast<Out>(rows[i]);
}

// The `log` column: each frame's log as the caller named it, as categories.
py::object LogNames(const py::module_& pandas, const std::vector<LogPart>& logs,
                    std::size_t frames) {
  py::dict codes;  // path -> category number; a log named twice is one category
  py::list categories;
  std::vector<std::int32_t> logCodes;
  for (const LogPart& log : logs) {
    if (!codes.contains(log.path)) {
      codes[log.path] = categories.size();
      categories.append(log.path);
    }
    logCodes.push_back(codes[log.path].cast<std::int32_t>());
  }
  std::size_t part = 0;
  const auto codeColumn =
      Gathered<std::int32_t>(logs, frames, [&](const LogColumns& columns, std::int32_t* out) {
        std::fill_n(out, columns.FrameCount(), logCodes[part++]);
      });
  return pandas.attr("Categorical").attr("from_codes")(codeColumn, categories);
}

// The frames of `logs` as one DataFrame with the CSV export's columns, after a `log` column
// when asked.
py::object FramesTable(const std::vector<LogPart>& logs, bool withLogColumn) {
  const py::module_ pandas = ImportPandas();
  std::size_t frames = 0;
  for (const LogPart& log : logs) frames += log.columns->FrameCount();
  const std::vector<std::string> names = CsvColumnNames();
  auto name = names.begin();
  py::dict table;
  if (withLogColumn) table["log"] = LogNames(pandas, logs, frames);

  table[py::str(*name++)] =
      Gathered<std::int64_t>(logs, frames, [](const LogColumns& columns, std::int64_t* out) {
        std::iota(out, out + columns.FrameCount(), std::int64_t{1});
      });
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    table[py::str(*name++)] =
        Gathered<float>(logs, frames, [channel](const LogColumns& columns, float* out) {
          TakeColumn(columns.values, kChannelCount, channel, out);
        });
  }
  for (std::size_t byte = 0; byte < kStatusByteCount; ++byte) {
    const auto values =
        Gathered<std::uint8_t>(logs, frames, [byte](const LogColumns& columns, std::uint8_t* out) {
          TakeColumn(columns.status, kStatusByteCount, byte, out);
        });
    const auto missing = Gathered<bool>(logs, frames, [byte](const LogColumns& columns, bool* out) {
      TakeColumn(columns.statusMissing, kStatusByteCount, byte, out);
    });
    table[py::str(*name++)] = pandas.attr("arrays").attr("IntegerArray")(values, missing);
  }
  std::size_t part = 0;
  std::size_t index = 0;  // within logs[part]
  table[py::str(*name++)] = Objects(frames, [&](std::size_t) {
    while (index == logs[part].columns->FrameCount()) {
      ++part;
      index = 0;
    }
    return RawText(logs[part].columns->Raw(index++));
  });
  if (name != names.end()) throw std::logic_error("a CSV column is missing from the DataFrame");
  return pandas.attr("DataFrame")(table, "copy"_a = false);
}

// One log's frames, as read_log returns them. The arrays are read-only views of what the scan
// gathered; the raw texts become Python objects only when asked for.
class Log {
 public:
  Log(py::object path, std::shared_ptr<const LogColumns> columns)
      : path_(std::move(path)), columns_(std::move(columns)) {
    const py::capsule keeper = Keeper(columns_);
    const py::module_ numpy = py::module_::import("numpy");
    const py::array frames = numpy.attr("arange")(1, FrameCount() + 1, "dtype"_a = "int64");
    MakeReadOnly(frames);
    frames_ = frames;
    values_ = RowsView(columns_->values, kChannelCount, keeper);
    const py::array statusMissing =
        RowsView(columns_->statusMissing, kStatusByteCount, keeper, py::dtype("bool"));
    status_ = numpy.attr("ma").attr("MaskedArray")(
        RowsView(columns_->status, kStatusByteCount, keeper), "mask"_a = statusMissing);
  }

  std::size_t FrameCount() const { return columns_->FrameCount(); }
  const py::object& Path() const { return path_; }
  const py::object& Frames() const { return frames_; }
  const py::object& Values() const { return values_; }
  const py::object& Status() const { return status_; }

  const py::object& Raw() {
    if (!raw_) {
      const py::array raw = Objects(FrameCount(), [this](std::size_t i) {
        const std::string_view text = columns_->Raw(i);
        return PyBytes_FromStringAndSize(text.data(), static_cast<py::ssize_t>(text.size()));
      });
      MakeReadOnly(raw);
      raw_ = raw;
    }
    return raw_;
  }

  py::object ToPandas() const { return FramesTable({{path_, columns_}}, false); }

  std::string Repr() const {
    return py::str("<tolvane.Log {!r}: {} frames>").format(path_, FrameCount());
  }

 private:
  py::object path_;
  std::shared_ptr<const LogColumns> columns_;
  py::object frames_, values_, status_;
  py::object raw_;  // made when first asked for
};

Log ReadLog(const py::handle path) {
  const PythonPath converted = ToPath(path);
  return Log(converted.given, ReadColumns(converted));
}

py::object ReadLogs(const py::iterable& paths) {
  if (py::isinstance<py::str>(paths) || py::isinstance<py::bytes>(paths))
    throw py::type_error("read_logs takes a list of paths; read_log reads one");
  ImportPandas();  // before any log is read
  std::vector<LogPart> logs;
  for (const py::handle path : paths) {
    const PythonPath converted = ToPath(path);
    logs.push_back({converted.given, ReadColumns(converted)});
  }
  return FramesTable(logs, true);
}

py::object ReportPath(const py::handle log) {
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
          "status", &Log::Status,
          "The three status bytes of each frame (a masked uint8 array, three columns): a byte "
          "the frame text does not reach is masked.")
      .def_property_readonly(
          "raw", &Log::Raw,
          "Each frame's text as cut from its line, as bytes (at most 29; fewer when the line "
          "ends early).")
      .def("to_pandas", &Log::ToPandas,
           "A DataFrame with the columns of the CSV export: frame, the eleven channels "
           "(float32), status 1 to 3 (UInt8, <NA> where missing), raw (the text as the CSV "
           "holds it). Needs pandas.")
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
