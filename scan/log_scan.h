#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "beside_log.h"
#include "log_position.h"
#include "model/frame_store.h"
#include "model/frame_time.h"
#include "scan_error.h"

namespace tolvane {

// The log is read in blocks of this size.
inline constexpr std::size_t kScanBlockBytes = 512 * 1024;

// Called after each block of the log is read, and now and then while a pipe or a device keeps
// the scan waiting for bytes, with the bytes read so far and the file's size (0 when it is
// unknown, as a pipe's is); returning false cancels the scan.
using ProgressFunction = std::function<bool(std::uint64_t bytesRead, std::uint64_t fileSize)>;

// Called with each frame as the scan decodes it, in file order.
using FrameSink = std::function<void(const FrameRecord&)>;

struct ScanOptions {
  bool writeReport = true;
  char decimalSeparator = '.';
  ProgressFunction progress;  // may be empty
  // A big log is read on a thread of its own, a few blocks ahead of the scan; where many logs
  // are scanned side by side already, that thread would only compete with them.
  bool readAhead = true;
  // The logs read in the same run, when several are: no report replaces one of them.
  std::shared_ptr<const RunLogs> runLogs;
};

struct ScanResult {
  enum class Outcome {
    Completed,  // the whole log was read
    Cancelled,  // progress() asked to stop; the frames before that point were kept
    LogFailed,  // the log could not be opened or read; the frame store is as it was
  };
  Outcome outcome = Outcome::Completed;
  std::size_t frameCount = 0;  // the frames now in the store (ScanLog) or handed on (StreamLog)
  std::string reportPath;      // the report's path once the scan turned to it, else empty
  std::optional<ScanError> logError;     // present exactly when the outcome is LogFailed
  std::optional<ScanError> reportError;  // why the report is missing or incomplete
  LogPosition readTo;                    // the file read and its bytes read, when it was read
  std::uint64_t reportBytes = 0;         // the report's length, when it was written whole
  LineTimeReader times;  // where the reading of line times ended, for a reader taking up the log

  bool WasLogRead() const { return outcome != Outcome::LogFailed; }
};

// Reads the log from start to end. Every line holding "telemetry data:" yields one frame, decoded
// into `store` in file order; with writeReport the TLM report is written beside the log as the
// frames are decoded. Lines end at CR or CRLF; a lone LF stays inside its line. The report is
// begun once the log has given its first bytes (or turned out empty): a log that cannot be read
// at all leaves every file and `store` as they were. `store` is replaced only when the scan
// completes or is cancelled. A pipe or a device is read as it comes, for as long as its writer
// keeps it open.
ScanResult ScanLog(const std::string& logPath, FrameStore& store, const ScanOptions& options);

// Reads the log and writes its report as ScanLog does, but hands each frame to `onFrame` as it is
// decoded and keeps none: the memory it takes is the same whatever the log's size. When the log
// fails part-way, the frames handed on until then are counted in the result.
ScanResult StreamLog(const std::string& logPath, const FrameSink& onFrame,
                     const ScanOptions& options);

// The frames of a whole log already in memory, found and decoded by the same rules as ScanLog.
FrameStore ScanBytes(std::string_view log);

}  // namespace tolvane
