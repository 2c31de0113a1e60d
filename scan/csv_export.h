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
#include "output_file.h"

namespace tolvane {

class CsvPipeline;

// The CSV file's path beside a log, named as the report is: "pass1.day2.txt" gives "pass1.csv".
std::string CsvPath(std::string_view logPath);

// How a CSV export ended: as any export does.
using CsvResult = ExportResult;

// Writes a CSV file (see csv_rows.h) frame by frame, for callers that decode, write and forget;
// two threads of its own make and write the rows (see CsvPipeline). The file is placed as every
// export's is (ExportFile): written beside the CSV's path and put in place when complete, only
// over a plain file, locked, the earlier file's permissions kept.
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
  bool Fail(CsvResult::Failure failure, int errorNumber);
  bool StillInPlace();

  ExportFile file_;
  std::unique_ptr<CsvPipeline> pipeline_;  // while file_ is open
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
