#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "background_work.h"
#include "scan/log_scan.h"

namespace tolvane {

using LogScanner = std::function<ScanResult(const std::string&, FrameStore&, const ScanOptions&)>;

// Runs a log scan for the window as background work: the progress dialog shows the share of the
// log read. Only the scan touches the frame store meanwhile.
class ScanRunner {
 public:
  ScanRunner(QWidget* window, LogScanner scanner);

  void SetProgressDelay(std::chrono::milliseconds delay) { work_.SetProgressDelay(delay); }
  bool Running() const { return work_.Running(); }

  // Scans `logPath` into `store` and returns once the scan has ended, completed or cancelled.
  ScanResult Run(const std::string& logPath, FrameStore& store, ScanOptions options,
                 const QString& logName);

 private:
  BackgroundWork work_;
  LogScanner scanner_;
};

}  // namespace tolvane
