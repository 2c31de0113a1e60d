#include "scan_runner.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "platform/big_memory.h"

namespace tolvane {
namespace {

ScanResult LogFailed(ScanError error) {
  ScanResult result;
  result.outcome = ScanResult::Outcome::LogFailed;
  result.logError = std::move(error);
  return result;
}

// One scan, with all it uses, shared with the thread that runs it.
struct ScanJob {
  LogScanner scanner;
  std::string logPath;
  ScanOptions options;
  FrameStore frames;
  ScanResult result;

  void Scan(const WorkProgress& progress) {
    options.progress = progress;
    // A scan that throws has left the store as it was.
    try {
      result = scanner(logPath, frames, options);
      // The chunk made ready for more frames and the last chunk's room no frame fills are given
      // back: an open log holds its frames' bytes. Following regains the room as it appends.
      frames.FitToFrames();
      // The scan's block buffers, freed, would stay with the allocator as long as the log is open.
      platform::GiveBackFreeHeap();
    } catch (const std::bad_alloc&) {
      result = LogFailed({ScanError::File::Log, ScanError::Kind::OutOfMemory, logPath, ENOMEM});
    } catch (const std::exception&) {
      result = LogFailed({ScanError::File::Log, ScanError::Kind::CannotRead, logPath});
    }
  }
};

}  // namespace

ScanRunner::ScanRunner(QWidget* window, LogScanner scanner)
    : work_(window), scanner_(std::move(scanner)) {}

ScanResult ScanRunner::Run(const std::string& logPath, FrameStore& store, ScanOptions options,
                           const QString& logName) {
  const auto job =
      std::make_shared<ScanJob>(ScanJob{scanner_, logPath, std::move(options), {}, {}});
  const BackgroundWork::Parting parting = work_.Run(
      QStringLiteral("Reading %1").arg(logName),
      [job](const WorkProgress& progress) { job->Scan(progress); },
      BackgroundWork::AfterCancel::LeaveIfStuck);
  if (parting == BackgroundWork::Parting::LeftBehind) {
    return LogFailed({ScanError::File::Log, ScanError::Kind::Stalled, logPath});
  }
  if (job->result.WasLogRead()) store = std::move(job->frames);
  return job->result;
}

}  // namespace tolvane
