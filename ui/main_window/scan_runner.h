#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "scan/log_scan.h"

class QWidget;
class QProgressDialog;

namespace tolvane {

using LogScanner = std::function<ScanResult(const std::string&, FrameStore&, const ScanOptions&)>;

// Runs a log scan for the window. The scan works on a thread of its own while the window thread
// waits for it: windows keep painting but take no user input; when the scan lasts longer than
// the progress delay, a progress dialog shows the share of the log read and offers Cancel.
// Only the scan touches the frame store meanwhile.
class ScanRunner {
 public:
  ScanRunner(QWidget* window, LogScanner scanner);

  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

  // Scans `logPath` into `store` and returns once the scan has ended, completed or cancelled.
  ScanResult Run(const std::string& logPath, FrameStore& store, ScanOptions options,
                 const QString& logName);

 private:
  QWidget* window_;
  LogScanner scanner_;
  std::chrono::milliseconds progressDelay_{500};
};

}  // namespace tolvane
