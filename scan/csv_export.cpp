/*
 * Exports the frames of a store as a CSV file beside a log. CsvWriter joins two parts: ExportFile,
 * which creates, places and fails the file, and CsvPipeline, which formats and writes the rows.
 * Each failure goes through Fail, which stops the pipeline's threads before the file is handed
 * back. ExportCsv and ExportCsvEntries feed the writer in steps of kProgressRows rows and ask the
 * progress callback between steps.
 */
#include "csv_export.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "beside_log.h"
#include "csv_pipeline.h"

namespace tolvane {

namespace {
// Rows per export step: the progress callback is asked once per step of this size.
constexpr std::uint64_t kProgressRows = 16384;
}  // namespace

std::string CsvPath(std::string_view logPath) {
  return PathBesideLog(logPath, ".csv");
}

CsvWriter::CsvWriter() = default;

CsvWriter::~CsvWriter() {
  pipeline_.reset();  // its threads no longer write to the file
}

bool CsvWriter::Begin(const std::string& csvPath, const std::string& logPath,
                      const RunLogs* runLogs) {
  // A pipeline left from an earlier export stops before its file is begun again.
  pipeline_.reset();
  if (!file_.Begin(csvPath, logPath, runLogs)) return false;
  try {
    // The pipeline writes through the file handle itself. It is made only after the file has
    // opened, and a lack of memory fails the export as ENOMEM.
    pipeline_ = std::make_unique<CsvPipeline>(file_.File());
  } catch (const std::bad_alloc&) {
    return Fail(CsvResult::Failure::CannotWrite, ENOMEM);
  }
  return true;
}

bool CsvWriter::Append(const FrameRecord& frame) {
  if (!file_.IsOpen()) return false;
  if (!pipeline_->Add(frame)) return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  file_.CountRows(1);
  return true;
}

bool CsvWriter::AppendFrames(const FrameStore& store, std::size_t first, std::size_t last) {
  if (!file_.IsOpen()) return false;
  if (!pipeline_->AddFrames(store, first, last))
    return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  // `last` is inclusive: first 1 and last 16384 count as 16384 rows.
  file_.CountRows(last + 1 - first);
  return true;
}

bool CsvWriter::AppendEntries(const FrameStore& store, std::span<const std::uint32_t> entries) {
  if (!file_.IsOpen()) return false;
  if (!pipeline_->AddEntries(store, entries.data(), entries.size()))
    return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  file_.CountRows(entries.size());
  return true;
}

bool CsvWriter::PutInPlace() {
  // The file is checked at its name before any further rows go to it.
  if (!file_.IsOpen() || !StillInPlace()) return false;
  if (const int error = pipeline_->Flush(); error != 0) {
    return Fail(CsvResult::Failure::CannotWrite, error);
  }
  return file_.PutInPlace();
}

CsvResult CsvWriter::Finish() {
  if (!file_.IsOpen() || !StillInPlace()) return file_.Result();
  if (const int error = pipeline_->Finish(); error != 0) {
    Fail(CsvResult::Failure::CannotWrite, error);
    return file_.Result();
  }
  // The pipeline's threads stop before the file is finished and let go.
  pipeline_.reset();
  return file_.Finish();
}

// A file put in place that no longer stands at its name is someone else's affair now: the
// export stops, and says so.
bool CsvWriter::StillInPlace() {
  int errorNumber = 0;
  // If the file no longer stands at its name, the export fails as Gone, with the errno that the
  // check gave.
  return file_.StandsAtItsName(errorNumber) || Fail(CsvResult::Failure::Gone, errorNumber);
}

CsvResult CsvWriter::Cancel() {
  pipeline_.reset();
  return file_.Cancel();
}

// The pipeline knows the rows the file holds whole; its threads stop before the file is let go.
bool CsvWriter::Fail(CsvResult::Failure failure, int errorNumber) {
  std::optional<std::uint64_t> rowsInFile;
  // Without a pipeline, no row count is known, and rowsInFile stays empty.
  if (pipeline_) rowsInFile = pipeline_->RowsWritten();
  pipeline_.reset();
  return file_.Fail(failure, errorNumber, ScanError::Found::Nothing, rowsInFile);
}

namespace {

// Begins an export and has `append(first, end)` add rows [first, end) of `count`, a step at a
// time, asking `progress` between the steps.
template <typename Append>
CsvResult ExportInSteps(const std::string& csvPath, const std::string& logPath, std::size_t count,
                        const CsvProgress& progress, Append append) {
  CsvWriter writer;
  // A failed Begin still returns through Finish, which gives the failure's result.
  if (!writer.Begin(csvPath, logPath)) return writer.Finish();
  // For a count of 40000, the steps are [0,16384), [16384,32768) and [32768,40000). Progress is
  // asked after the first two steps, with end 16384 and 32768, and never after the last.
  for (std::size_t first = 0; first < count; first += kProgressRows) {
    const std::size_t end = std::min(count, first + kProgressRows);
    // A failed append stops the loop. Finish then reports that failure.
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
                         // Frames are numbered from 1, so rows [0,16384) of a step are frames 1 to
                         // 16384.
                         return writer.AppendFrames(store, first + 1, end);
                       });
}

CsvResult ExportCsvEntries(const FrameStore& store, std::span<const std::uint32_t> entries,
                           const std::string& csvPath, const std::string& logPath,
                           const CsvProgress& progress) {
  return ExportInSteps(csvPath, logPath, entries.size(), progress,
                       [&](CsvWriter& writer, std::size_t first, std::size_t end) {
                         // This step's slice of the entries, kept in their order.
                         return writer.AppendEntries(store, entries.subspan(first, end - first));
                       });
}

}  // namespace tolvane
