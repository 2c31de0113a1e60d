#pragma once

#include <QString>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "model/frame_list.h"
#include "model/frame_store.h"
#include "scan/log_scan.h"

namespace tolvane {

// What belongs to the log the window shows: its path, its frames, the last scan's result, and
// which channel of which scan's frames the chart holds. Every road that opens a log changes this
// one object the same way.
class LogSession {
 public:
  // The log whose frames are held; empty before the first log was read.
  const QString& Path() const { return path_; }
  const FrameStore& Frames() const { return frames_; }
  // The last scan's result, also when it could not read its log.
  const ScanResult& LastScan() const { return lastScan_; }
  // The result of the scan that read the frames held.
  const ScanResult& HeldScan() const { return heldScan_; }

  // The store a scan of a new log fills; the scan replaces its frames only when it reads the log.
  FrameStore& ScanTarget() { return frames_; }
  // A scan of `path` into ScanTarget() has ended with `result`.
  void ScanEnded(const QString& path, ScanResult result) {
    lastScan_ = std::move(result);
    if (!lastScan_.WasLogRead()) {  // the frames are still those of the log before
      // A report of the same name now holds what the failed scan wrote.
      if (lastScan_.reportPath == heldScan_.reportPath) {
        heldScan_.reportPath.clear();
        heldScan_.reportError.reset();
      }
      return;
    }
    heldScan_ = lastScan_;
    path_ = path;
    ++scanNumber_;
  }

  // What the chart was last filled with, so that a plot of what it already shows costs nothing
  // and frames added to the log cost only their rows: how many of the chart's first rows hold
  // `channel` of these frames (none when the chart holds another channel or log), and a fill that
  // made `rows` rows hold it.
  std::optional<std::size_t> ChartRowsHeld(int channel) const {
    if (chart_.channel != channel || chart_.scan != scanNumber_) return std::nullopt;
    return chart_.rows;
  }
  void ChartFilled(int channel, std::size_t rows) { chart_ = {channel, scanNumber_, rows}; }
  // Whether the chart holds `rows` rows of some channel of these frames.
  bool ChartHoldsFramesOf(std::size_t rows) const {
    return chart_.channel >= 0 && chart_.scan == scanNumber_ && chart_.rows == rows;
  }
  // The chart's rows no longer stand for these frames (their texts were written otherwise).
  void ForgetChart() { chart_ = {}; }
  // Following the log added frames from `firstFrame` on to the store, or changed them. The held
  // scan's result then counts them; its report is the one at `reportPath`, which holds them all,
  // or none is named while following writes none.
  void FramesFollowed(std::size_t firstFrame, const std::string& reportPath) {
    chart_.rows = std::min<std::size_t>(chart_.rows, EntryOfFrame(firstFrame));
    heldScan_.frameCount = frames_.FrameCount();
    heldScan_.reportPath = reportPath;
    if (!reportPath.empty()) heldScan_.reportError.reset();
  }

 private:
  // A channel of the frames of one scan, in a number of rows.
  struct ChartContent {
    int channel = -1;
    std::size_t scan = 0;
    std::size_t rows = 0;
    bool operator==(const ChartContent&) const = default;
  };

  QString path_;
  FrameStore frames_;
  ScanResult lastScan_;
  ScanResult heldScan_;
  // Counts the scans that filled the store, telling the frames of one scan from another's.
  std::size_t scanNumber_ = 0;
  ChartContent chart_;
};

}  // namespace tolvane
