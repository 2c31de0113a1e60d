#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace tolvane {

namespace {

using platform::FileStatus;
using platform::FileType;

ScanError::Found FoundOf(FileType type) {
  switch (type) {
    case FileType::Link:
      return ScanError::Found::Link;
    case FileType::Folder:
      return ScanError::Found::Folder;
    case FileType::Pipe:
      return ScanError::Found::Pipe;
    case FileType::Socket:
      return ScanError::Found::Socket;
    default:
      return ScanError::Found::Device;
  }
}

// What stands at `path` itself when it is something other than a plain file.
std::optional<ScanError::Found> NotAPlainFileAt(const std::string& path) {
  FileStatus status;
  if (platform::PathStatus(path, status, false) != 0 || status.type == FileType::Regular) {
    return std::nullopt;
  }
  return FoundOf(status.type);
}

OpenedOutput Refused(OutputRefusal refusal) {
  return {platform::File(), refusal};
}

ExportResult::Failure FailureOf(ScanError::Kind refusal) {
  switch (refusal) {
    case ScanError::Kind::NotAPlainFile:
      return ExportResult::Failure::NotAPlainFile;
    case ScanError::Kind::InUse:
      return ExportResult::Failure::InUse;
    default:
      return ExportResult::Failure::CannotCreate;
  }
}

}  // namespace

OpenedOutput OpenOutput(const std::string& path, bool create) {
  OpenedOutput opened;
  if (const int error = opened.file.OpenForWriting(path, create); error != 0) {
    if (const auto found = NotAPlainFileAt(path)) {
      return Refused({ScanError::Kind::NotAPlainFile, 0, *found});
    }
    if (error == ENOENT && !create) return {};
    return Refused({ScanError::Kind::CannotCreate, error});
  }
  FileStatus status;
  if (const int error = opened.file.Status(status); error != 0) {
    return Refused({ScanError::Kind::CannotCreate, error});
  }
  if (status.type != FileType::Regular) {
    return Refused({ScanError::Kind::NotAPlainFile, 0, FoundOf(status.type)});
  }
  // A plain file with other names (hard links) than the one it was opened by: writing it would
  // change what they name too.
  if (status.links > 1) {
    return Refused({ScanError::Kind::NotAPlainFile, 0, ScanError::Found::OtherNames});
  }
  if (const int error = opened.file.TryLock(); error != 0) {
    if (error == EWOULDBLOCK) return Refused({ScanError::Kind::InUse});
    return Refused({ScanError::Kind::CannotCreate, error});
  }
  return opened;
}

int WriteWholePieces(platform::File& file, std::uint64_t at, std::string_view text,
                     std::span<const std::size_t> pieceEnds, std::size_t& whole) {
  std::size_t written = 0;
  const int error = file.WriteAll(text.data(), text.size(), written);
  whole = pieceEnds.size();
  if (error == 0) return 0;
  whole = static_cast<std::size_t>(std::upper_bound(pieceEnds.begin(), pieceEnds.end(), written) -
                                   pieceEnds.begin());
  // A file that cannot be cut back stays as it is: the failed write is what is told.
  [[maybe_unused]] const int ignored = file.Truncate(at + (whole > 0 ? pieceEnds[whole - 1] : 0));
  return error;
}

bool StillAtItsName(const platform::File& file, const std::string& path, int& errorNumber) {
  FileStatus open;
  FileStatus named;
  errorNumber = 0;
  if (file.Status(open) == 0 && open.deleted) {
    errorNumber = ENOENT;
    return false;
  }
  if (const int error = platform::PathStatus(path, named, false); error != 0) {
    if (error != ENOENT && error != ENOTDIR) return true;  // out of sight, not known to be gone
    errorNumber = ENOENT;
    return false;
  }
  return open.id == named.id;
}

ExportFile::~ExportFile() {
  RemoveTemporary();
}

bool ExportFile::Begin(const std::string& path, const std::string& logPath,
                       const RunLogs* runLogs) {
  RemoveTemporary();
  result_ = ExportResult{};
  result_.path = path;
  bytes_ = 0;
  if (!logPath.empty() && IsTheLog(logPath, path)) return Fail(ExportResult::Failure::Refused, 0);
  if (runLogs != nullptr && runLogs->Holds(path)) return Fail(ExportResult::Failure::AnotherLog, 0);
  // The file at the name is looked at, and held, as the report is.
  OpenedOutput earlier = OpenOutput(path, false);
  if (earlier.refusal) {
    return Fail(FailureOf(earlier.refusal->kind), earlier.refusal->errorNumber,
                earlier.refusal->found);
  }
  replaced_ = std::move(earlier.file);
  if (const int error = platform::CreateTemporaryBeside(path, file_, temporaryPath_); error != 0) {
    return Fail(ExportResult::Failure::CannotCreate, error);
  }
  int error = replaced_.IsOpen() ? file_.TakePermissionsOf(replaced_) : 0;
  if (error == 0) error = file_.TryLock();
  if (error != 0) return Fail(ExportResult::Failure::CannotCreate, error);
  return true;
}

bool ExportFile::Write(std::string_view rows) {
  if (!file_.IsOpen()) return false;
  const std::size_t end = rows.size();
  std::size_t whole = 0;
  if (const int error = WriteWholePieces(file_, bytes_, rows, {&end, 1}, whole); error != 0)
    return Fail(ExportResult::Failure::CannotWrite, error);
  bytes_ += rows.size();
  return true;
}

bool ExportFile::PutInPlace() {
  return file_.IsOpen() && MoveInPlace();
}

ExportResult ExportFile::Finish() {
  if (!file_.IsOpen() || !StillInPlace()) return result_;
  // An unnamed file would be lost when closed.
  if (const int error =
          result_.inPlace ? 0 : platform::NameTemporary(file_, result_.path, temporaryPath_);
      error != 0) {
    Fail(ExportResult::Failure::CannotReplace, error);
    return result_;
  }
  // Closed before it takes its name: a write the system fails only now leaves the earlier file
  // as it was.
  if (const int error = file_.Close(); error != 0) {
    Fail(ExportResult::Failure::CannotWrite, error);
  } else {
    MoveInPlace();
  }
  return result_;
}

// The temporary file takes the export's name, unless it has already; the earlier file's lock is
// then let go.
bool ExportFile::MoveInPlace() {
  if (result_.inPlace) return true;
  if (const int error = platform::PutAtName(file_, temporaryPath_, result_.path, replaced_);
      error != 0) {
    return Fail(ExportResult::Failure::CannotReplace, error);
  }
  result_.inPlace = true;
  return true;
}

// A file put in place that no longer stands at its name is someone else's affair now: the
// export stops, and says so.
bool ExportFile::StillInPlace() {
  int errorNumber = 0;
  return StandsAtItsName(errorNumber) || Fail(ExportResult::Failure::Gone, errorNumber);
}

bool ExportFile::StandsAtItsName(int& errorNumber) const {
  errorNumber = 0;
  return !result_.inPlace || StillAtItsName(file_, result_.path, errorNumber);
}

ExportResult ExportFile::Cancel() {
  if (file_.IsOpen()) {
    RemoveTemporary();
    result_.outcome = ExportResult::Outcome::Cancelled;
  }
  return result_;
}

bool ExportFile::Fail(ExportResult::Failure failure, int errorNumber, ScanError::Found found,
                      std::optional<std::uint64_t> rowsInFile) {
  // A file in place that could not be written further holds the rows written whole.
  result_.inPlace = result_.inPlace && failure == ExportResult::Failure::CannotWrite;
  if (result_.inPlace && rowsInFile) result_.rowsWritten = *rowsInFile;
  RemoveTemporary();
  result_.outcome = ExportResult::Outcome::Failed;
  result_.failure = failure;
  result_.errorNumber = errorNumber;
  result_.found = found;
  return false;
}

void ExportFile::RemoveTemporary() {
  file_.Close();
  if (!temporaryPath_.empty()) platform::RemoveName(temporaryPath_);
  temporaryPath_.clear();
  replaced_.Close();
}

ExportResult WriteExport(const std::string& path,
                         const std::function<bool(const RowsWriter&)>& writeRows,
                         const std::string& logPath, const RunLogs* runLogs) {
  ExportFile file;
  if (!file.Begin(path, logPath, runLogs)) return file.Result();
  // A writer that throws leaves no temporary behind: the file removes it on the way out.
  try {
    if (!writeRows([&file](std::string_view rows) { return file.Write(rows); }))
      return file.IsOpen() ? file.Cancel() : file.Result();
  } catch (const std::bad_alloc&) {
    file.Fail(ExportResult::Failure::CannotWrite, ENOMEM);
    return file.Result();
  }
  return file.Finish();
}

}  // namespace tolvane
