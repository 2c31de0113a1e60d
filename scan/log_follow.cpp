#include "log_follow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "beside_log.h"

namespace tolvane {

namespace {

// Enough of the last bytes read to tell a log rewritten from its start from one appended to.
constexpr std::size_t kLastBytesKept = 32;

// Closes the log at the end of a step.
class StepFile {
 public:
  explicit StepFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~StepFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  StepFile(const StepFile&) = delete;
  StepFile& operator=(const StepFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `size` bytes at `offset`; the count, or -1 with errno set.
ssize_t ReadAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd, into, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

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
  const StepFile log(logPath_);
  if (log.fd() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return Fail(ScanError::Kind::CannotOpen, errno);
    fileLost_ = file_.has_value();
    return Changed(Change::Missing);
  }
  // A file back at the path may be another, even with the same inode.
  if (fileLost_) return Changed(Change::Replaced);
  struct stat info {};
  if (::fstat(log.fd(), &info) != 0) return Fail(ScanError::Kind::CannotRead, errno);
  if (!S_ISREG(info.st_mode)) {  // only a file can grow, and be read again from where it was
    return Fail(ScanError::Kind::CannotOpen, S_ISDIR(info.st_mode) ? EISDIR : ESPIPE);
  }
  const LogPosition now{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size)};
  if (!file_) file_ = LogPosition{now.device, now.inode, 0};
  if (!now.SameFile(*file_)) return Changed(Change::Replaced);
  if (now.bytes < file_->bytes) return Changed(Change::Shrank);
  if (scannedBytes_) {
    if (const int error = TakeUpScan(log.fd()); error != 0) {
      return Fail(ScanError::Kind::CannotRead, error);
    }
  } else if (now.bytes > offset_ && !SameBytesAsRead(log.fd())) {
    return Changed(Change::Shrank);
  }

  // A report deleted or replaced meanwhile is no longer this reader's to write.
  if (reportState_ == ReportState::Writing && !report_.StillAtItsName()) StopReport();
  if (reportState_ == ReportState::Due) BringUpReport();
  const std::uint64_t before = offset_;
  const std::uint64_t to = std::min<std::uint64_t>(now.bytes, offset_ + maxBytes);
  if (const int error = ReadUpTo(log.fd(), to); error != 0) {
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
int GrowingLogScan::TakeUpScan(int fd) {
  const std::uint64_t scanned = *scannedBytes_;
  char* const block = block_.get() + kFeedCarryMax;
  std::uint64_t lineStart = scanned;
  while (lineStart > 0) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(lineStart, kScanBlockBytes));
    const ssize_t got = ReadAt(fd, block, size, lineStart - size);
    if (got < 0) return errno;
    if (static_cast<std::size_t>(got) != size) return EIO;  // shorter than when it was scanned
    const void* const cr = ::memrchr(block, '\r', size);
    if (cr != nullptr) {
      lineStart -= size - static_cast<std::size_t>(static_cast<const char*>(cr) - block) - 1;
      break;
    }
    lineStart -= size;
  }
  // Each try starts afresh at the line's start, so one that failed part-way leaves no trace.
  finder_ = FrameLineFinder<TakeFrame>(TakeFrame{this}, scanTimes_);
  carry_.Clear();
  lastBytes_.clear();
  offset_ = lineStart;
  if (const int error = ReadUpTo(fd, scanned); error != 0) return error;
  if (frames_ > 0 && finder_.UnendedLineHoldsFrame(carry_.begin(), carry_.end())) {
    unendedFrame_ = store_->Frame(frames_);
  }
  scannedBytes_.reset();
  return 0;
}

bool GrowingLogScan::SameBytesAsRead(int fd) {
  char bytes[kLastBytesKept];
  const ssize_t got = ReadAt(fd, bytes, lastBytes_.size(), offset_ - lastBytes_.size());
  return got >= 0 && std::string_view(bytes, static_cast<std::size_t>(got)) == lastBytes_;
}

// Reads the bytes from offset_ to `to` into the finder; 0, or the errno value of a failed read.
int GrowingLogScan::ReadUpTo(int fd, std::uint64_t to) {
  char* const block = block_.get() + kFeedCarryMax;
  while (offset_ < to) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - offset_, kScanBlockBytes));
    const ssize_t got = ReadAt(fd, block, size, offset_);
    if (got < 0) return errno;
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
