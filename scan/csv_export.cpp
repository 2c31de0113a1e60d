#include "csv_export.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "beside_log.h"
#include "csv_pipeline.h"
#include "output_file.h"

namespace tolvane {

namespace {

constexpr std::uint64_t kProgressRows = 16384;

CsvResult::Failure FailureOf(ScanError::Kind refusal) {
  switch (refusal) {
    case ScanError::Kind::NotAPlainFile:
      return CsvResult::Failure::NotAPlainFile;
    case ScanError::Kind::InUse:
      return CsvResult::Failure::InUse;
    default:
      return CsvResult::Failure::CannotCreate;
  }
}

}  // namespace

std::string CsvPath(std::string_view logPath) {
  return PathBesideLog(logPath, ".csv");
}

CsvWriter::CsvWriter() = default;

CsvWriter::~CsvWriter() {
  RemoveTemporary();
}

bool CsvWriter::Begin(const std::string& csvPath, const std::string& logPath,
                      const RunLogs* runLogs) {
  RemoveTemporary();
  result_ = CsvResult{};
  result_.path = csvPath;
  if (IsTheLog(logPath, csvPath)) return Fail(CsvResult::Failure::Refused, 0);
  if (runLogs != nullptr && runLogs->Holds(csvPath)) return Fail(CsvResult::Failure::AnotherLog, 0);
  // The file at the name is looked at, and held, as the report is.
  OpenedOutput earlier = OpenOutput(csvPath, false);
  if (earlier.refusal) {
    return Fail(FailureOf(earlier.refusal->kind), earlier.refusal->errorNumber,
                earlier.refusal->found);
  }
  replaced_ = std::move(earlier.file);
  if (const int error = platform::CreateTemporaryBeside(csvPath, file_, temporaryPath_);
      error != 0) {
    return Fail(CsvResult::Failure::CannotCreate, error);
  }
  int error = replaced_.IsOpen() ? file_.TakePermissionsOf(replaced_) : 0;
  if (error == 0) error = file_.TryLock();
  if (error != 0) return Fail(CsvResult::Failure::CannotCreate, error);
  try {
    pipeline_ = std::make_unique<CsvPipeline>(file_);
  } catch (const std::bad_alloc&) {
    return Fail(CsvResult::Failure::CannotWrite, ENOMEM);
  }
  return true;
}

bool CsvWriter::Append(const FrameRecord& frame) {
  if (!file_.IsOpen()) return false;
  if (!pipeline_->Add(frame)) return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  ++result_.rowsWritten;
  return true;
}

bool CsvWriter::AppendFrames(const FrameStore& store, std::size_t first, std::size_t last) {
  if (!file_.IsOpen()) return false;
  if (!pipeline_->AddFrames(store, first, last))
    return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  result_.rowsWritten += last + 1 - first;
  return true;
}

bool CsvWriter::AppendEntries(const FrameStore& store, std::span<const std::uint32_t> entries) {
  if (!file_.IsOpen()) return false;
  if (!pipeline_->AddEntries(store, entries.data(), entries.size()))
    return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  result_.rowsWritten += entries.size();
  return true;
}

bool CsvWriter::PutInPlace() {
  if (!file_.IsOpen() || !StillInPlace()) return false;
  if (const int error = pipeline_->Flush(); error != 0) {
    return Fail(CsvResult::Failure::CannotWrite, error);
  }
  return MoveInPlace();
}

CsvResult CsvWriter::Finish() {
  if (!file_.IsOpen() || !StillInPlace()) return result_;
  if (const int error = pipeline_->Finish(); error != 0) {
    Fail(CsvResult::Failure::CannotWrite, error);
    return result_;
  }
  pipeline_.reset();
  // An unnamed file would be lost when closed.
  if (const int error =
          result_.inPlace ? 0 : platform::NameTemporary(file_, result_.path, temporaryPath_);
      error != 0) {
    Fail(CsvResult::Failure::CannotReplace, error);
    return result_;
  }
  // Closed before it takes the CSV's name: a write the system fails only now leaves the earlier
  // file as it was.
  if (const int error = file_.Close(); error != 0) {
    Fail(CsvResult::Failure::CannotWrite, error);
  } else {
    MoveInPlace();
  }
  return result_;
}

// The temporary file takes the CSV's name, unless it has already; the earlier file's lock is
// then let go.
bool CsvWriter::MoveInPlace() {
  if (result_.inPlace) return true;
  if (const int error = platform::PutAtName(file_, temporaryPath_, result_.path, replaced_);
      error != 0) {
    return Fail(CsvResult::Failure::CannotReplace, error);
  }
  result_.inPlace = true;
  return true;
}

// A file put in place that no longer stands at its name is someone else's affair now: the
// export stops, and says so.
bool CsvWriter::StillInPlace() {
  int errorNumber = 0;
  if (!result_.inPlace || StillAtItsName(file_, result_.path, errorNumber)) return true;
  return Fail(CsvResult::Failure::Gone, errorNumber);
}

CsvResult CsvWriter::Cancel() {
  if (file_.IsOpen()) {
    RemoveTemporary();
    result_.outcome = CsvResult::Outcome::Cancelled;
  }
  return result_;
}

bool CsvWriter::Fail(CsvResult::Failure failure, int errorNumber, ScanError::Found found) {
  // A file in place that could not be written further holds the rows written whole.
  result_.inPlace = result_.inPlace && failure == CsvResult::Failure::CannotWrite;
  if (result_.inPlace && pipeline_) result_.rowsWritten = pipeline_->RowsWritten();
  RemoveTemporary();
  result_.outcome = CsvResult::Outcome::Failed;
  result_.failure = failure;
  result_.errorNumber = errorNumber;
  result_.found = found;
  return false;
}

void CsvWriter::RemoveTemporary() {
  pipeline_.reset();  // its threads no longer write to the file
  file_.Close();
  if (!temporaryPath_.empty()) platform::RemoveName(temporaryPath_);
  temporaryPath_.clear();
  replaced_.Close();
}

namespace {

// Begins an export and has `append(first, end)` add rows [first, end) of `count`, a step at a
// time, asking `progress` between the steps.
template <typename Append>
CsvResult ExportInSteps(const std::string& csvPath, const std::string& logPath, std::size_t count,
                        const CsvProgress& progress, Append append) {
  CsvWriter writer;
  if (!writer.Begin(csvPath, logPath)) return writer.Finish();
  for (std::size_t first = 0; first < count; first += kProgressRows) {
    const std::size_t end = std::min(count, first + kProgressRows);
    if (!append(writer, first, end)) break;
    if (end < count && progress && !progress(end, count)) return writer.Cancel();
  }
  return writer.Finish();
}

}  // namespace

CsvResult ExportCsv(const FrameStore& store, const std::string& csvPath, const std::string& logPath,
                    const CsvProgress& progress) {
  return ExportInSteps(csvPath, logPath, store.FrameCount(), progress,
                       [&](CsvWriter& writer, std::size_t first, std::size_t end) {
                         return writer.AppendFrames(store, first + 1, end);
                       });
}

CsvResult ExportCsvEntries(const FrameStore& store, std::span<const std::uint32_t> entries,
                           const std::string& csvPath, const std::string& logPath,
                           const CsvProgress& progress) {
  return ExportInSteps(csvPath, logPath, entries.size(), progress,
                       [&](CsvWriter& writer, std::size_t first, std::size_t end) {
                         return writer.AppendEntries(store, entries.subspan(first, end - first));
                       });
}

}  // namespace tolvane
