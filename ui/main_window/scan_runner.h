#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "scan/log_scan.h"
#include "ui/common/background_work.h"

namespace tolvane {

using LogScanner = std::function<ScanResult(const std::string&, FrameStore&, const ScanOptions&)>;

// Runs a log scan for the window as background work: the progress dialog shows the share of the
// log read. The scan fills a frame store of its own, which replaces the window's when the scan
// ends. A scan that does not end soon after Cancel (its log stopped answering inside the
// system) is left to end on its own, holding all it uses; the window goes on with its previous
// log.
class ScanRunner {
 public:
  ScanRunner(QWidget* window, LogScanner scanner);

  void SetProgressDelay(std::chrono::milliseconds delay) { work_.SetProgressDelay(delay); }
  bool Running() const { return work_.Running(); }

  // Scans `logPath` into `store` and returns once the scan has ended, completed or cancelled, or
  // has been left behind.
  ScanResult Run(const std::string& logPath, FrameStore& store, ScanOptions options,
                 const QString& logName);

 private:
  BackgroundWork work_;
  LogScanner scanner_;
};

}  // namespace tolvane
