#pragma once

// The safe placing of every file the program writes from logs: the report beside a log, written
// in place block by block (OpenOutput), and the exports (the CSV file, a season's CSV, a table),
// written beside their names and put in place when complete (ExportFile). What goes into a file
// is the writer's own affair: the rows of a format are written by a row writer (csv_rows.h, the
// season's CSV in season.h), which hands them on whole. The window's pictures (QCustomPlot's own
// writers) and the user's limits file (QSaveFile) are not made from logs and are placed by Qt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "beside_log.h"
#include "platform/file_access.h"
#include "scan_error.h"

namespace tolvane {

// Why a file made from a log (the report, the CSV file) is not written at its name.
struct OutputRefusal {
  ScanError::Kind kind = ScanError::Kind::CannotCreate;  // CannotCreate, NotAPlainFile or InUse
  int errorNumber = 0;                                   // the system's, with CannotCreate
  ScanError::Found found = ScanError::Found::Nothing;    // with NotAPlainFile
};

// The plain file at a name, opened to be written and locked, or why it was not.
struct OpenedOutput {
  platform::File file;  // not open when refused, or when there was no file and none was to be made
  std::optional<OutputRefusal> refusal;
};

// Opens the file at `path` to write it, without emptying it, and creating it when `create`.
// Only a plain file is opened, reached without following a symbolic link at the name itself
// (another user of a shared folder could have planted one there); a link, a folder, a pipe or a
// device is left as it is, and a pipe does not hold the open until a reader comes; so is a file
// with other names (hard links), which may be another user's or a log. The file is
// then locked, so that a second scan writing the same file leaves it to the first.
OpenedOutput OpenOutput(const std::string& path, bool create);

// Writes `text`, whole pieces (a report's blocks, a file's rows) ending at `pieceEnds` (rising,
// the last at the text's end), at the file's position, `at` bytes into it. A write that fails
// part-way is cut back to the last piece written whole. 0, or the errno of the write; `whole`
// tells the pieces the file took whole.
int WriteWholePieces(platform::File& file, std::uint64_t at, std::string_view text,
                     std::span<const std::size_t> pieceEnds, std::size_t& whole);

// Whether `file` still stands at `path`; when not, `errorNumber` is ENOENT for a file deleted
// and 0 for one replaced by another. A name that cannot be looked at (a folder made unreadable)
// is taken to still hold the file.
bool StillAtItsName(const platform::File& file, const std::string& path, int& errorNumber);

// How an export ended. No message text: the window and the tool each word their own, as they
// do for a scan's errors.
struct ExportResult {
  enum class Outcome { Completed, Cancelled, Failed };
  enum class Failure {
    None,
    Refused,        // the path names the log the rows come from, which is never replaced
    AnotherLog,     // the path names another log read in the same run
    CannotCreate,   // the file at the path may not be written, or no temporary file could be
                    // made beside it
    CannotWrite,    // writing the file failed, or no memory for writing it
    CannotReplace,  // the finished file could not be put in place under the path
    NotAPlainFile,  // the path holds a `found`, left as it was
    InUse,          // another export or scan is writing the file at the path
    Gone,  // the file put in place was deleted (errno ENOENT) or replaced: no longer written
  };
  Outcome outcome = Outcome::Completed;
  std::uint64_t rowsWritten = 0;  // frame rows, the header not counted, where the writer counts
  std::string path;               // the file's path
  Failure failure = Failure::None;
  int errorNumber = 0;  // the system's error number (errno) of the failed step, or 0
  ScanError::Found found = ScanError::Found::Nothing;  // with NotAPlainFile
  // The file stands at `path` and holds the header and `rowsWritten` whole rows: a file kept up
  // to date while a log grows, once put in place, stays there when it fails.
  bool inPlace = false;
};

// An export's file. Its rows go to a temporary file beside its path, which replaces any earlier
// file of that name only when Finish (or PutInPlace) succeeds: a failed or cancelled export
// leaves the earlier file as it was and no temporary behind. Where the file system allows, the
// temporary file has no name until then, so that not even a killed process leaves it behind.
//
// The path is treated as the report's is: only a plain file there is replaced, never a link, a
// pipe, a device or a folder, nor a file with other names or one the user may not write; the
// new file keeps the permissions of the one it replaces. An earlier file is locked while the
// export runs, and the new one while it is written, so that a second export or follower leaves
// it to the first.
class ExportFile {
 public:
  ExportFile() = default;
  ~ExportFile();  // an unfinished export is cancelled
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Begins the file at `path`. `logPath` (when not empty) is the log the rows come from and
  // `runLogs` (when given) the logs read with it: none of them is ever replaced. False when the
  // export failed; Result() tells why.
  bool Begin(const std::string& path, const std::string& logPath, const RunLogs* runLogs = nullptr);

  bool IsOpen() const { return file_.IsOpen(); }
  // The temporary file, for a writer that writes whole rows itself (WriteWholePieces).
  platform::File& File() { return file_; }

  // Writes `rows`, whole rows, at the file's end; after a failed write the file ends with the
  // last whole row. False once the export has failed.
  bool Write(std::string_view rows);

  // False when the file was put in place and no longer stands at its name (deleted: ENOENT in
  // `errorNumber`, else replaced): it is not to be written further (Fail with Gone).
  bool StandsAtItsName(int& errorNumber) const;

  // Puts the file in place now, with what its writer has written; rows written after go on at
  // its end, for a file kept up to date while a log grows. False once the export has failed.
  bool PutInPlace();

  // Puts the file in place once its writer has written everything.
  ExportResult Finish();

  // Ends the export and removes the temporary file.
  ExportResult Cancel();

  // Ends the export as failed; the temporary file is removed. A file in place that could not be
  // written further stays there, holding `rowsInFile` whole rows when told.
  bool Fail(ExportResult::Failure failure, int errorNumber,
            ScanError::Found found = ScanError::Found::Nothing,
            std::optional<std::uint64_t> rowsInFile = std::nullopt);

  // Rows a writer handed on (counted by the writer: the file does not know rows).
  void CountRows(std::uint64_t rows) { result_.rowsWritten += rows; }
  const ExportResult& Result() const { return result_; }

 private:
  bool MoveInPlace();
  bool StillInPlace();
  void RemoveTemporary();

  platform::File file_;
  std::string temporaryPath_;  // the temporary file's name, while it has one
  platform::File replaced_;    // the earlier file at the path, locked
  std::uint64_t bytes_ = 0;    // what the file holds, written through Write
  ExportResult result_;
};

// Hands text of whole rows on to the file; false once writing failed.
using RowsWriter = std::function<bool(std::string_view rows)>;

// Writes an export's file at `path` as ExportFile places it: `writeRows` hands its rows to the
// writer it is given and returns false to stop, after a failed write or to cancel. `logPath`
// and `runLogs` as for ExportFile::Begin.
ExportResult WriteExport(const std::string& path,
                         const std::function<bool(const RowsWriter&)>& writeRows,
                         const std::string& logPath = {}, const RunLogs* runLogs = nullptr);

}  // namespace tolvane
