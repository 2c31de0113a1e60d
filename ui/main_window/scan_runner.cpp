#include "scan_runner.h"

#include <cerrno>
#include <exception>
#include <new>
#include <utility>

namespace tolvane {
namespace {

ScanResult LogFailed(ScanError error) {
  ScanResult result;
  result.outcome = ScanResult::Outcome::LogFailed;
  result.logError = std::move(error);
  return result;
}

}  // namespace

ScanRunner::ScanRunner(QWidget* window, LogScanner scanner)
    : work_(window), scanner_(std::move(scanner)) {}

ScanResult ScanRunner::Run(const std::string& logPath, FrameStore& store, ScanOptions options,
                           const QString& logName) {
  ScanResult result;
  work_.Run(QStringLiteral("Reading %1").arg(logName), [&](const WorkProgress& progress) {
    options.progress = progress;
    // A scan that throws has left the store as it was.
    try {
      result = scanner_(logPath, store, options);
    } catch (const std::bad_alloc&) {
      result = LogFailed({ScanError::File::Log, ScanError::Kind::OutOfMemory, logPath, ENOMEM});
    } catch (const std::exception&) {
      result = LogFailed({ScanError::File::Log, ScanError::Kind::CannotRead, logPath});
    }
  });
  return result;
}

}  // namespace tolvane
