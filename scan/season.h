#pragma once

// A season: many logs of one station (one per pass) read side by side and put in order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log_scan.h"
#include "model/frame_store.h"
#include "model/frame_time.h"
#include "output_file.h"

namespace tolvane {

// The logs of a folder: its plain files (or links to them) whose names end in ".txt" or ".log",
// in any case, not those of its subfolders; in natural order by name. Pipes, devices, sockets,
// folders and links to them, and the program's own reports and CSV files are left out; a file
// the user may not read and a link to nothing are listed, so that a season tells why they were
// not read.
struct FolderLogs {
  std::vector<std::string> paths;  // the folder's path, "/", the file's name
  int errorNumber = 0;             // why the folder could not be listed (errno); 0 when it was
};
FolderLogs ListFolderLogs(const std::string& folder);

// True for a file name a season takes as a log: it ends in ".txt" or ".log", in any case.
bool HasLogName(std::string_view name);

// Natural order of names: runs of digits compare as numbers ("pass2" before "pass10"), letters
// without regard to case; names equal by that rule compare byte by byte.
bool NaturalLess(std::string_view a, std::string_view b);

// A path's file name: what follows its last "/".
std::string_view FileName(std::string_view path);

// One log of a season once read: its frames and what its scan gave. A log that could not be
// read has its error in `result` and no frames.
struct SeasonLog {
  std::string path;
  // Never null. A season followed as it grows appends its newest log's frames here.
  std::shared_ptr<FrameStore> frames;
  ScanResult result;
  TimeSpan span;  // the earliest and latest time of its frames
};

struct SeasonOptions {
  bool writeReport = false;
  char decimalSeparator = '.';
  // Called now and then on the calling thread with the bytes read of all logs and their total
  // size; returning false cancels the whole season.
  std::function<bool(std::uint64_t bytesRead, std::uint64_t bytesTotal)> progress;
  // The most logs read at once; 0: one per core.
  unsigned threads = 0;
};

struct Season {
  std::vector<SeasonLog> logs;  // in season order (see OrderSeason)
  bool cancelled = false;       // then `logs` is empty
};

// Reads `paths` side by side, one log per core, each into a store of its own and with its own
// error; the reports beside the logs are written as a single open writes them. Cancel stops
// every scan at its next block.
Season ReadSeason(const std::vector<std::string>& paths, const SeasonOptions& options);

// Puts a season's logs in order: by their first time when every log read has dated times (the
// logs that could not be read then go last, by name), else all by file name in natural order.
void OrderSeason(std::vector<SeasonLog>& logs);

// Whether a season's order is by time: every log read has dated times, and one was read.
bool SeasonHasTimes(const std::vector<SeasonLog>& logs);

// Writes every frame of every log as one CSV, in season order: a "log" column (the log's file
// name) first, then the CSV export's columns (csv_rows.h). The text is handed to `write` in
// pieces of whole rows, about a megabyte each (for WriteExport to place); `progress` (when not
// empty) is told the frames written and their total after each piece. False when `write` failed
// or `progress` cancelled.
bool WriteSeasonCsv(const std::vector<SeasonLog>& logs, const RowsWriter& write,
                    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress);

}  // namespace tolvane
