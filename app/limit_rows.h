#pragma once

// tolvane-tlm --limits: every run of frames out of limits, as CSV rows on standard output.

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "model/frame_record.h"
#include "model/frame_time.h"
#include "model/limit_runs.h"
#include "scan/csv_rows.h"
#include "scan/limits_file.h"

namespace tolvane {

// Writes the rows of the runs out of limits of each log checked, after a header row:
//
//     log,channel,side,level,first_frame,last_frame,frames,worst,first_time,last_time
//
// RFC 4180 with CR LF line ends, UTF-8, "." decimals; a value as the CSV export writes it.
class LimitRows {
 public:
  enum class Order {
    Listed,     // each log's rows by first frame, then channel, as soon as none can come before
    AsTheyEnd,  // a run's row as soon as the run ends, for a log being followed
  };
  LimitRows(const Limits& limits, Order order, std::FILE* out);

  // Starts checking `log` from its first frame; open runs of the log before are dropped.
  void BeginLog(const std::string& log);
  // Checks the log's next frame, writing the rows of the runs now ended.
  void Add(const FrameRecord& frame) {
    if (!listed_) return AddFollowed(frame);
    for (const LimitRun& run : listed_->Add(frame)) Write(run);
  }
  // Writes the rows of the runs still open, ended at the last frame checked.
  void EndLog();

  // Any frame checked so far was red.
  bool SawRed() const { return sawRed_; }

 private:
  void AddFollowed(const FrameRecord& frame);
  void Write(const LimitRun& run);
  void WritePending();
  void TakeRed();

  const Limits limits_;
  const Order order_;
  std::FILE* const out_;
  std::array<std::string, kChannelCount> rowStarts_;  // the log's and the channel's fields
  static constexpr std::size_t kBatchBytes = 64 * 1024;
  std::string pending_;     // rows not yet handed to `out_`
  CsvRowFormatter values_;  // writes `worst` as the CSV file writes values
  std::unique_ptr<ListedLimitRuns> listed_;
  std::unique_ptr<LimitRunTracker> tracker_;
  std::vector<LimitRun> ended_;
  bool sawRed_ = false;
};

}  // namespace tolvane
