#include "log_scan.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "beside_log.h"
#include "block_reader.h"
#include "frame_line_finder.h"
#include "tlm_report.h"

namespace tolvane {

namespace {

// Bytes kept from one block for the next: a marker cut by the block's end, or a marker whose
// frame text the block does not yet finish.
constexpr std::size_t kCarryMax = 64;
static_assert(kCarryMax >= kFrameMarker.size() + kFrameTextLength);

struct ReadEnd {
  enum class How { Completed, Cancelled, Failed };
  How how = How::Completed;
  ScanError::Kind failure = ScanError::Kind::CannotRead;  // with Failed
  int errorNumber = 0;                                    // with Failed
};

// Reads the log block by block into the finder, asking `progress` after each block.
template <typename Finder>
ReadEnd FeedWholeLog(LogFile& log, Finder& finder, const ProgressFunction& progress) {
  BlockReader reader(log, kScanBlockBytes, kCarryMax);
  char carry[kCarryMax];
  std::size_t carried = 0;
  std::uint64_t bytesRead = 0;
  for (;;) {
    const BlockReader::Block block = reader.Next();
    if (block.size < 0) {
      return {ReadEnd::How::Failed, ScanError::Kind::CannotRead, block.errorNumber};
    }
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

ScanError LogError(ScanError::Kind kind, const std::string& logPath, int errorNumber) {
  return {ScanError::File::Log, kind, logPath, errorNumber};
}

ScanError ReportError(ScanError::Kind kind, const std::string& reportPath) {
  return {ScanError::File::Report, kind, reportPath, 0};
}

}  // namespace

ScanResult ScanLog(const std::string& logPath, FrameStore& store, const ScanOptions& options) {
  ScanResult result;
  LogFile log;
  if (const int error = log.Open(logPath); error != 0) {
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError = LogError(ScanError::Kind::CannotOpen, logPath, error);
    return result;
  }

  TlmReport report(options.decimalSeparator);
  if (options.writeReport) {
    result.reportPath = TlmPath(logPath);
    if (IsTheLog(logPath, result.reportPath)) {
      result.reportError = ReportError(ScanError::Kind::Refused, result.reportPath);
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
    end = {ReadEnd::How::Failed, ScanError::Kind::OutOfMemory, ENOMEM};
  } catch (const std::system_error& error) {  // no thread to read ahead with
    end = {ReadEnd::How::Failed, ScanError::Kind::CannotRead, error.code().value()};
  }

  const bool reportBegun = report.IsOpen();
  if (!report.Close()) result.reportError = report.Error();
  if (end.how == ReadEnd::How::Failed) {
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError = LogError(end.failure, logPath, end.errorNumber);
    if (reportBegun && !result.reportError) {
      result.reportError = ReportError(ScanError::Kind::Incomplete, result.reportPath);
    }
    return result;
  }
  if (end.how == ReadEnd::How::Cancelled) result.outcome = ScanResult::Outcome::Cancelled;
  result.frameCount = frames.FrameCount();
  store = std::move(frames);
  return result;
}

FrameStore ScanBytes(std::string_view log) {
  FrameStore frames;
  FrameLineFinder finder(
      [&frames](std::string_view frameText) { frames.Append(DecodeFrame(frameText)); });
  finder.Feed(log.data(), log.data() + log.size(), true);
  return frames;
}

}  // namespace tolvane
