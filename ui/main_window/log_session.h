#pragma once

#include <QString>
#include <cstddef>
#include <utility>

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

  // What the chart was last filled with, so that a plot of what it already shows costs nothing:
  // whether it holds `rows` rows of `channel` of these frames, and a fill that made it so.
  bool ChartHolds(int channel, std::size_t rows) const {
    return chart_ == ChartContent{channel, scanNumber_, rows};
  }
  void ChartFilled(int channel, std::size_t rows) { chart_ = {channel, scanNumber_, rows}; }
  // The chart's rows no longer stand for these frames (their texts were written otherwise).
  void ForgetChart() { chart_ = {}; }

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
