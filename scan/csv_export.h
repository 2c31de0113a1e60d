#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "beside_log.h"
#include "model/frame_store.h"
#include "platform/file_access.h"
#include "scan_error.h"

namespace tolvane {

class CsvPipeline;

// The CSV file's path beside a log, named as the report is: "pass1.day2.txt" gives "pass1.csv".
std::string CsvPath(std::string_view logPath);

// How an export ended. No message text: the window and the tool each word their own, as they
// do for a scan's errors.
struct CsvResult {
  enum class Outcome { Completed, Cancelled, Failed };
  enum class Failure {
    None,
    Refused,        // the CSV's path names the log the frames come from, which is never replaced
    AnotherLog,     // the CSV's path names another log read in the same run
    CannotCreate,   // the file at the CSV's path may not be written, or no temporary file could
                    // be made beside it
    CannotWrite,    // writing the file failed, or no memory for writing it
    CannotReplace,  // the finished file could not be put in place under the CSV's path
    NotAPlainFile,  // the CSV's path holds a `found`, left as it was
    InUse,          // another export or scan is writing the file at the CSV's path
    Gone,  // the file put in place was deleted (errno ENOENT) or replaced: no longer written
  };
  Outcome outcome = Outcome::Completed;
  std::uint64_t rowsWritten = 0;  // frame rows, the header not counted
  std::string path;               // the CSV file's path
  Failure failure = Failure::None;
  int errorNumber = 0;  // the system's error number (errno) of the failed step, or 0
  ScanError::Found found = ScanError::Found::Nothing;  // with NotAPlainFile
  // The file stands at `path` and holds the header and `rowsWritten` whole rows: a file kept up
  // to date while a log grows, once put in place, stays there when it fails.
  bool inPlace = false;
};

// Writes a CSV file (see csv_rows.h) frame by frame, for callers that decode, write and forget;
// two threads of its own make and write the rows (see CsvPipeline). The rows go to a temporary
// file beside the CSV's path, which replaces any earlier file of that name only when Finish (or
// PutInPlace) succeeds: a failed or cancelled export leaves the earlier file as it was and no
// temporary behind. Where the file system allows, the temporary file has no name until then, so
// that not even a killed process leaves it behind.
//
// The CSV's path is treated as the report's is: only a plain file there is replaced, never a
// link, a pipe, a device or a folder, nor a file the user may not write; the new file keeps the
// permissions of the one it replaces. An earlier file is locked while the export runs, and the
// new one while it is written, so that a second export or follower leaves it to the first.
class CsvWriter {
 public:
  CsvWriter();
  ~CsvWriter();  // an unfinished export is cancelled
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // Begins the export to `csvPath` with the header row. `logPath` is the log the frames come
  // from, which the CSV never replaces. False when the export failed; Finish then tells why.
  bool Begin(const std::string& csvPath, const std::string& logPath,
             const RunLogs* runLogs = nullptr);

  // Adds the row of the next frame (numbered from 1). False once the export has failed.
  bool Append(const FrameRecord& frame);

  // Adds the rows of frames `first` to `last` of `store`, read while the rows are made: the store
  // must stay unchanged until Finish or Cancel.
  bool AppendFrames(const FrameStore& store, std::size_t first, std::size_t last);

  // Adds the rows of the frames of `store` with the entries listed (frame k has entry k - 1), in
  // their order, each row with its frame's number; both must stay unchanged until Finish or
  // Cancel.
  bool AppendEntries(const FrameStore& store, std::span<const std::uint32_t> entries);

  // Writes the rows added so far and puts the file in place now; rows added after go on at its
  // end, for a CSV kept up to date while a log grows. A file put in place before that no longer
  // stands at its name (deleted, replaced) is not written further: the export has failed. False
  // once the export has failed.
  bool PutInPlace();

  // Writes what is left and puts the file in place.
  CsvResult Finish();

  // Ends the export and removes the temporary file.
  CsvResult Cancel();

 private:
  bool Fail(CsvResult::Failure failure, int errorNumber,
            ScanError::Found found = ScanError::Found::Nothing);
  bool MoveInPlace();
  bool StillInPlace();
  void RemoveTemporary();

  platform::File file_;
  std::unique_ptr<CsvPipeline> pipeline_;  // while file_ is open
  std::string temporaryPath_;              // the temporary file's name, while it has one
  platform::File replaced_;                // the earlier file at the CSV's path, locked
  CsvResult result_;
};

// Called (when not empty) every few thousand rows with the rows written so far and the store's
// frame count; returning false cancels the export.
using CsvProgress = std::function<bool(std::uint64_t rowsWritten, std::uint64_t rowCount)>;

// Writes every frame of `store` to a CSV file at `csvPath` as CsvWriter does.
CsvResult ExportCsv(const FrameStore& store, const std::string& csvPath, const std::string& logPath,
                    const CsvProgress& progress);

// Writes the frames of `store` with the entries listed, in their order, as ExportCsv does.
CsvResult ExportCsvEntries(const FrameStore& store, std::span<const std::uint32_t> entries,
                           const std::string& csvPath, const std::string& logPath,
                           const CsvProgress& progress);

}  // namespace tolvane
