#include "log_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "block_reader.h"
#include "marker_search.h"
#include "tlm_report.h"

namespace tolvane {

namespace {

constexpr std::size_t kBlockSize = kScanBlockBytes;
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

struct ReadEnd {
  enum class How { Completed, Cancelled, Failed };
  How how = How::Completed;
  int errorNumber = 0;
};

// Reads the log block by block into the finder, asking `progress` after each block.
template <typename Finder>
ReadEnd FeedWholeLog(LogFile& log, Finder& finder, const ProgressFunction& progress) {
  BlockReader reader(log, kBlockSize, kCarryMax);
  char carry[kCarryMax];
  std::size_t carried = 0;
  std::uint64_t bytesRead = 0;
  for (;;) {
    const BlockReader::Block block = reader.Next();
    if (block.size < 0) return {ReadEnd::How::Failed, block.errorNumber};
    const bool atEnd = block.size == 0;
    char* const start = block.data - carried;
    std::memcpy(start, carry, carried);
    const char* const end = block.data + block.size;
    const char* const rest = finder.Feed(start, end, atEnd);
    if (atEnd) return {};
    carried = static_cast<std::size_t>(end - rest);
    std::memcpy(carry, rest, carried);
    bytesRead += static_cast<std::uint64_t>(block.size);
    if (progress && !progress(bytesRead, log.Size())) return {ReadEnd::How::Cancelled};
  }
}

// The report must never replace the log it is made from.
bool ReportWouldReplaceLog(const std::string& logPath, const std::string& reportPath) {
  std::error_code ignored;
  return reportPath == logPath || std::filesystem::equivalent(logPath, reportPath, ignored);
}

}  // namespace

ScanResult ScanLog(const std::string& logPath, FrameStore& store, const ScanOptions& options) {
  ScanResult result;
  LogFile log;
  if (const int error = log.Open(logPath); error != 0) {
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError = LogError(logPath, error);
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
  ReadEnd end;
  try {
    end = FeedWholeLog(log, finder, options.progress);
  } catch (const std::bad_alloc&) {  // a log with more frames than memory holds
    end = {ReadEnd::How::Failed, ENOMEM};
  } catch (const std::system_error& error) {  // no thread to read ahead with
    end = {ReadEnd::How::Failed, error.code().value()};
  }

  if (end.how == ReadEnd::How::Failed) {
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError = LogError(logPath, end.errorNumber);
    if (report.Close() && !result.reportPath.empty() && result.reportError.empty()) {
      result.reportError = "The report " + Quoted(result.reportPath) +
                           " is incomplete because the log could not be read to its end";
    }
    return result;
  }
  if (end.how == ReadEnd::How::Cancelled) result.outcome = ScanResult::Outcome::Cancelled;
  if (!report.Close()) result.reportError = report.Error();
  result.frameCount = frames.FrameCount();
  store = std::move(frames);
  return result;
}

}  // namespace tolvane
