#include "log_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "marker_search.h"
#include "tlm_report.h"

namespace tolvane {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
// Bytes kept from one block for the next: a marker cut by the block's end, or a marker whose
// frame text the block does not yet finish.
constexpr std::size_t kCarryMax = 64;
static_assert(kCarryMax >= kFrameMarker.size() + kFrameTextLength);

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::string LogError(const std::string& path, int errorNumber) {
  return "Cannot read the log " + Quoted(path) + ": " + std::strerror(errorNumber);
}

// The open log file; closed when it goes out of scope.
class LogFile {
 public:
  ~LogFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Open(const std::string& path, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = LogError(path, errno);
      return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
      error = LogError(path, errno);
      return false;
    }
    if (S_ISDIR(info.st_mode)) {
      error = LogError(path, EISDIR);
      return false;
    }
    size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
  }

  // Bytes read, 0 at the end, -1 on failure (errno set).
  ssize_t Read(char* into, std::size_t size) {
    ssize_t got;
    do {
      got = ::read(fd_, into, size);
    } while (got < 0 && errno == EINTR);
    return got;
  }

  std::uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Finds the frame lines in a stream of blocks. Only CR ends a line, so a CRLF pair is a line
// end followed by an LF at the start of the next line, which cannot hold any part of a marker.
// The search therefore runs over whole blocks: starting at a line start, the first marker
// found is the first of its line, and after it the search goes on at the next CR.
template <typename OnFrame>
class FrameLineFinder {
 public:
  explicit FrameLineFinder(OnFrame onFrame) : onFrame_(onFrame) {}

  // Handles [p, end) and returns where the bytes start that must be handed in again, in front
  // of the next block. At the log's end (atEnd) the last line ends with the bytes.
  const char* Feed(const char* p, const char* end, bool atEnd) {
    if (skippingLine_) {
      p = NextLineStart(p, end);
      if (p == end) return end;
    }
    for (;;) {
      const char* const marker = FindMarker(p, end);
      if (marker == end) {
        return atEnd ? end
                     : std::max(p, end - static_cast<std::ptrdiff_t>(kFrameMarker.size() - 1));
      }
      const char* const text = marker + kFrameMarker.size();
      const std::size_t available = static_cast<std::size_t>(end - text);
      const std::size_t reach = std::min(available, kFrameTextLength);
      const char* const cr = static_cast<const char*>(std::memchr(text, '\r', reach));
      if (cr == nullptr && available < kFrameTextLength && !atEnd) return marker;
      const std::size_t length = cr != nullptr ? static_cast<std::size_t>(cr - text) : reach;
      onFrame_(std::string_view(text, length));
      p = NextLineStart(text + length, end);
      if (p == end) return end;
    }
  }

 private:
  // The position after the next CR; at the block's end the rest of the line is skipped in the
  // blocks that follow.
  const char* NextLineStart(const char* p, const char* end) {
    const char* const cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    skippingLine_ = cr == nullptr;
    return cr == nullptr ? end : cr + 1;
  }

  OnFrame onFrame_;
  bool skippingLine_ = false;
};

// The report must never replace the log it is made from.
bool ReportWouldReplaceLog(const std::string& logPath, const std::string& reportPath) {
  std::error_code ignored;
  return reportPath == logPath || std::filesystem::equivalent(logPath, reportPath, ignored);
}

}  // namespace

ScanResult ScanLog(const std::string& logPath, FrameStore& store, const ScanOptions& options) {
  ScanResult result;
  LogFile log;
  if (!log.Open(logPath, result.logError)) {
    result.outcome = ScanResult::Outcome::LogFailed;
    return result;
  }

  TlmReport report(options.decimalSeparator);
  if (options.writeReport) {
    result.reportPath = TlmPath(logPath);
    if (ReportWouldReplaceLog(logPath, result.reportPath)) {
      result.reportError = "No report written: " + Quoted(result.reportPath) +
                           " is the log itself, and the log is never replaced";
    } else {
      report.BeginTlmReport(result.reportPath);
    }
  }

  FrameStore frames;
  FrameLineFinder finder([&](std::string_view frameText) {
    const FrameRecord frame = DecodeFrame(frameText);
    frames.Append(frame);
    if (report.IsOpen()) report.AppendTlmFrame(frame);
  });

  const auto buffer = std::make_unique_for_overwrite<char[]>(kCarryMax + kBlockSize);
  char* const blockStart = buffer.get() + kCarryMax;
  std::size_t carried = 0;
  std::uint64_t bytesRead = 0;
  for (;;) {
    const ssize_t got = log.Read(blockStart, kBlockSize);
    if (got < 0) {
      result.outcome = ScanResult::Outcome::LogFailed;
      result.logError = LogError(logPath, errno);
      report.Close();
      if (result.reportError.empty() && !result.reportPath.empty()) {
        result.reportError = "The report " + Quoted(result.reportPath) +
                             " is incomplete because the log could not be read to its end";
      }
      return result;
    }
    const bool atEnd = got == 0;
    bytesRead += static_cast<std::uint64_t>(got);
    const char* const end = blockStart + got;
    const char* const rest = finder.Feed(blockStart - carried, end, atEnd);
    if (atEnd) break;
    carried = static_cast<std::size_t>(end - rest);
    std::memmove(blockStart - carried, rest, carried);
    if (options.progress && !options.progress(bytesRead, log.Size())) {
      result.outcome = ScanResult::Outcome::Cancelled;
      break;
    }
  }

  if (!report.Close()) result.reportError = report.Error();
  result.frameCount = frames.FrameCount();
  store = std::move(frames);
  return result;
}

}  // namespace tolvane
