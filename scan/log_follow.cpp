#include "log_follow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "beside_log.h"
#include "platform/last_byte.h"

namespace tolvane {

namespace {

// Enough of the last bytes read to tell a log rewritten from its start from one appended to.
constexpr std::size_t kLastBytesKept = 32;

}  // namespace

GrowingLogScan::GrowingLogScan(std::string logPath, FrameSink onFrame, const ScanOptions& options)
    : logPath_(std::move(logPath)),
      onFrame_(std::move(onFrame)),
      block_(std::make_unique_for_overwrite<char[]>(kFeedCarryMax + kScanBlockBytes)),
      report_(options.decimalSeparator),
      reportState_(options.writeReport ? ReportState::Due : ReportState::Off) {}

GrowingLogScan::GrowingLogScan(std::string logPath, const ScanResult& scan, FrameStore& store,
                               const ScanOptions& options)
    : GrowingLogScan(
          std::move(logPath), [&store](const FrameRecord& frame) { store.Append(frame); },
          options) {
  store_ = &store;
  file_ = scan.readTo;
  scannedBytes_ = scan.readTo.bytes;
  frames_ = store.FrameCount();
  scanTimes_ = scan.times;
  if (scan.reportBytes > 0) reportLeft_ = ReportLeft{scan.reportBytes, frames_};
  // A report the scan could not write was told of then; it is not tried again unasked.
  if (scan.reportError) reportState_ = ReportState::Stopped;
}

std::string GrowingLogScan::ReportPath() const {
  return reportState_ == ReportState::Writing ? TlmPath(logPath_) : std::string();
}

void GrowingLogScan::SetWriteReport(bool on) {
  if (!on) {
    if (reportState_ == ReportState::Writing) {
      const ReportLeft left{report_.Bytes(), frames_};
      StopReport();
      if (!step_.reportError) reportLeft_ = left;
    }
    reportState_ = ReportState::Off;
  } else if (reportState_ != ReportState::Writing) {
    reportState_ = ReportState::Due;
  }
}

GrowingLogScan::Step GrowingLogScan::ReadNew(std::size_t maxBytes) {
  platform::File log;  // closed at the end of the step
  if (const int error = log.OpenForReading(logPath_); error != 0) {
    if (error != ENOENT && error != ENOTDIR) return Fail(ScanError::Kind::CannotOpen, error);
    fileLost_ = file_.has_value();
    return Changed(Change::Missing);
  }
  // A file back at the path may be another, even with the same inode.
  if (fileLost_) return Changed(Change::Replaced);
  platform::FileStatus status;
  if (const int error = log.Status(status); error != 0) {
    return Fail(ScanError::Kind::CannotRead, error);
  }
  if (status.type != platform::FileType::Regular) {  // only a file can grow and be read again
    return Fail(ScanError::Kind::CannotOpen,
                status.type == platform::FileType::Folder ? EISDIR : ESPIPE);
  }
  const LogPosition now{status.id.device, status.id.index, status.size};
  if (!file_) file_ = LogPosition{now.device, now.inode, 0};
  if (!now.SameFile(*file_)) return Changed(Change::Replaced);
  if (now.bytes < file_->bytes) return Changed(Change::Shrank);
  if (scannedBytes_) {
    if (const int error = TakeUpScan(log); error != 0) {
      return Fail(ScanError::Kind::CannotRead, error);
    }
  } else if (now.bytes > offset_ && !SameBytesAsRead(log)) {
    return Changed(Change::Shrank);
  }

  // A report deleted or replaced meanwhile is no longer this reader's to write.
  if (reportState_ == ReportState::Writing && !report_.StillAtItsName()) StopReport();
  if (reportState_ == ReportState::Due) BringUpReport();
  const std::uint64_t before = offset_;
  const std::uint64_t to = std::min<std::uint64_t>(now.bytes, offset_ + maxBytes);
  if (const int error = ReadUpTo(log, to); error != 0) {
    return Fail(ScanError::Kind::CannotRead, error);
  }
  file_->bytes = std::max(file_->bytes, offset_);
  step_.change = offset_ > before ? Change::Grew : Change::None;
  step_.more = offset_ < now.bytes;
  step_.frameCount = frames_;
  return std::exchange(step_, {});
}

GrowingLogScan::Step GrowingLogScan::Fail(ScanError::Kind kind, int errorNumber) {
  step_.logError = ScanError{ScanError::File::Log, kind, logPath_, errorNumber};
  return Changed(Change::Failed);
}

GrowingLogScan::Step GrowingLogScan::Changed(Change change) {
  step_.change = change;
  step_.frameCount = frames_;
  return std::exchange(step_, {});
}

// The scan took the last line whether it had ended or not; this reader takes a line once it has
// ended, so it reads that line again from its start. When the scan's last frame came from it,
// the frame is taken again when the line ends.
int GrowingLogScan::TakeUpScan(platform::File& log) {
  const std::uint64_t scanned = *scannedBytes_;
  char* const block = block_.get() + kFeedCarryMax;
  std::uint64_t lineStart = scanned;
  while (lineStart > 0) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(lineStart, kScanBlockBytes));
    int error = 0;
    const std::int64_t got = log.ReadAt(block, size, lineStart - size, error);
    if (got < 0) return error;
    if (static_cast<std::size_t>(got) != size) return EIO;  // shorter than when it was scanned
    const char* const cr = platform::LastByte(block, size, '\r');
    if (cr != nullptr) {
      lineStart -= size - static_cast<std::size_t>(cr - block) - 1;
      break;
    }
    lineStart -= size;
  }
  // Each try starts afresh at the line's start, so one that failed part-way leaves no trace.
  finder_ = FrameLineFinder<TakeFrame>(TakeFrame{this}, scanTimes_);
  carry_.Clear();
  lastBytes_.clear();
  offset_ = lineStart;
  if (const int error = ReadUpTo(log, scanned); error != 0) return error;
  if (frames_ > 0 && finder_.UnendedLineHoldsFrame(carry_.begin(), carry_.end())) {
    unendedFrame_ = store_->Frame(frames_);
  }
  scannedBytes_.reset();
  return 0;
}

bool GrowingLogScan::SameBytesAsRead(platform::File& log) {
  char bytes[kLastBytesKept];
  int error = 0;
  const std::int64_t got = log.ReadAt(bytes, lastBytes_.size(), offset_ - lastBytes_.size(), error);
  return got >= 0 && std::string_view(bytes, static_cast<std::size_t>(got)) == lastBytes_;
}

// Reads the bytes from offset_ to `to` into the finder; 0, or the errno value of a failed read.
int GrowingLogScan::ReadUpTo(platform::File& log, std::uint64_t to) {
  char* const block = block_.get() + kFeedCarryMax;
  while (offset_ < to) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - offset_, kScanBlockBytes));
    int error = 0;
    const std::int64_t got = log.ReadAt(block, size, offset_, error);
    if (got < 0) return error;
    if (got == 0) break;  // cut short since the step began: the next step sees it
    carry_.FeedBlock(finder_, block, static_cast<std::size_t>(got), false);
    const char* const end = block + got;
    offset_ += static_cast<std::uint64_t>(got);
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(got), kLastBytesKept);
    lastBytes_.append(end - kept, kept);
    if (lastBytes_.size() > kLastBytesKept) lastBytes_.erase(0, lastBytes_.size() - kLastBytesKept);
  }
  return 0;
}

void GrowingLogScan::Take(const FrameRecord& frame) {
  if (unendedFrame_) {
    const FrameRecord scanned = *std::exchange(unendedFrame_, std::nullopt);
    if (frame.Raw() == scanned.Raw()) return;
    store_->ReplaceLast(frame);
    if (reportState_ != ReportState::Writing) {
      reportLeft_.reset();  // it ends with the block of the frame as the scan read it
    } else if (!report_.ReplaceLastTlmFrame(scanned, frame)) {
      StopReport();
    }
    if (step_.firstFrame == 0) step_.firstFrame = frames_;
    return;
  }
  if (onFrame_) onFrame_(frame);
  ++frames_;
  if (reportState_ == ReportState::Writing && !report_.AppendTlmFrame(frame)) StopReport();
  if (step_.firstFrame == 0) step_.firstFrame = frames_;
}

// Makes the report hold the header and a block for every frame taken: the report a scan left,
// when it is still as the scan left it, or else a new one written from the store.
void GrowingLogScan::BringUpReport() {
  const std::string reportPath = TlmPath(logPath_);
  reportState_ = ReportState::Writing;
  if (std::optional<ScanError> refusal = RefusalOfReport(logPath_, reportPath)) {
    reportState_ = ReportState::Stopped;
    step_.reportError = std::move(refusal);
    return;
  }
  const std::optional<ReportLeft> left = std::exchange(reportLeft_, std::nullopt);
  const bool continued = left && report_.ContinueTlmReport(reportPath, left->bytes, left->frames);
  if ((!continued && !report_.BeginTlmReport(reportPath)) ||
      !WriteBlocksFrom(continued ? left->frames + 1 : 1)) {
    StopReport();
  }
}

// Writes the blocks of the frames taken from `firstFrame` on; false when one could not be.
bool GrowingLogScan::WriteBlocksFrom(std::size_t firstFrame) {
  if (store_ == nullptr) return firstFrame > frames_;
  for (std::size_t number = firstFrame; number <= frames_; ++number) {
    if (!report_.AppendTlmFrame(store_->Frame(number))) return false;
  }
  return true;
}

// The report is closed; a failure is told once.
void GrowingLogScan::StopReport() {
  const bool writing = reportState_ == ReportState::Writing;
  if (!report_.Close() && writing) step_.reportError = report_.Error();
  if (writing) reportState_ = ReportState::Stopped;
}

}  // namespace tolvane
