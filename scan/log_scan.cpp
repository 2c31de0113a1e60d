#include "log_scan.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "beside_log.h"
#include "block_reader.h"
#include "frame_line_finder.h"
#include "tlm_report.h"

namespace tolvane {

namespace {

struct ReadEnd {
  enum class How { Completed, Cancelled, Failed };
  How how = How::Completed;
  ScanError::Kind failure = ScanError::Kind::CannotRead;  // with Failed
  int errorNumber = 0;                                    // with Failed
  std::uint64_t bytesRead = 0;                            // unless Failed
};

// Reads the log block by block into the finder, asking `progress` after each block and while
// the log keeps the scan waiting. `onFirstBlock` runs once the log has given its first block
// (the end counts as one), before the finder sees any of it.
template <typename Finder, typename OnFirstBlock>
ReadEnd FeedWholeLog(LogFile& log, Finder& finder, const ScanOptions& options,
                     OnFirstBlock onFirstBlock) {
  const ProgressFunction& progress = options.progress;
  std::uint64_t bytesRead = 0;
  BlockReader reader(
      log, kScanBlockBytes, kFeedCarryMax,
      [&] { return !progress || progress(bytesRead, log.Size()); }, options.readAhead);
  FeedCarry carry;
  for (bool first = true;; first = false) {
    const BlockReader::Block block = reader.Next();
    if (block.size < 0) {
      if (block.errorNumber == ECANCELED) {
        return {.how = ReadEnd::How::Cancelled, .bytesRead = bytesRead};
      }
      return {ReadEnd::How::Failed, ScanError::Kind::CannotRead, block.errorNumber};
    }
    if (first) onFirstBlock();
    const bool atEnd = block.size == 0;
    carry.FeedBlock(finder, block.data, static_cast<std::size_t>(block.size), atEnd);
    if (atEnd) return {.bytesRead = bytesRead};
    bytesRead += static_cast<std::uint64_t>(block.size);
    if (progress && !progress(bytesRead, log.Size())) {
      return {.how = ReadEnd::How::Cancelled, .bytesRead = bytesRead};
    }
  }
}

// Finds and decodes the frames of the log, handing each to `onFrame` and, with the option on,
// to the report. `onFrame` may throw std::bad_alloc: the frames before stay handed on.
template <typename OnFrame>
ScanResult ScanFrames(const std::string& logPath, const ScanOptions& options, OnFrame onFrame) {
  ScanResult result;
  LogFile log;
  if (const int error = log.Open(logPath); error != 0) {
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError = ScanError{ScanError::File::Log, ScanError::Kind::CannotOpen, logPath, error};
    return result;
  }

  TlmReport report(options.decimalSeparator);
  const auto beginReport = [&] {
    if (!options.writeReport) return;
    result.reportPath = TlmPath(logPath);
    result.reportError = RefusalOfReport(logPath, result.reportPath, options.runLogs.get());
    if (!result.reportError) report.BeginTlmReport(result.reportPath);
  };
  std::size_t frames = 0;
  FrameLineFinder finder([&](const FrameRecord& frame) {
    onFrame(frame);
    ++frames;
    if (report.IsOpen()) report.AppendTlmFrame(frame);
  });
  ReadEnd end;
  try {
    end = FeedWholeLog(log, finder, options, beginReport);
  } catch (const std::bad_alloc&) {  // a log with more frames than memory holds
    end = {ReadEnd::How::Failed, ScanError::Kind::OutOfMemory, ENOMEM};
  }

  const bool reportBegun = report.IsOpen();
  if (!report.Close()) result.reportError = report.Error();
  if (reportBegun && !result.reportError) result.reportBytes = report.Bytes();
  result.frameCount = frames;
  result.readTo = log.PositionAt(end.bytesRead);
  result.times = finder.Times();
  if (end.how == ReadEnd::How::Cancelled) result.outcome = ScanResult::Outcome::Cancelled;
  if (end.how == ReadEnd::How::Failed) {
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError =
        ScanError{ScanError::File::Log, end.failure, logPath, end.errorNumber, frames};
    if (reportBegun && !result.reportError) {
      result.reportError = ScanError{ScanError::File::Report, ScanError::Kind::Incomplete,
                                     result.reportPath, 0, report.FrameCount()};
    }
  }
  return result;
}

}  // namespace

ScanResult ScanLog(const std::string& logPath, FrameStore& store, const ScanOptions& options) {
  FrameStore frames;
  ScanResult result =
      ScanFrames(logPath, options, [&frames](const FrameRecord& frame) { frames.Append(frame); });
  if (result.WasLogRead()) {
    store = std::move(frames);
  } else {
    result.frameCount = 0;
  }
  return result;
}

ScanResult StreamLog(const std::string& logPath, const FrameSink& onFrame,
                     const ScanOptions& options) {
  return ScanFrames(logPath, options, onFrame);
}

FrameStore ScanBytes(std::string_view log) {
  FrameStore frames;
  FrameLineFinder finder([&frames](const FrameRecord& frame) { frames.Append(frame); });
  finder.Feed(log.data(), log.data() + log.size(), true);
  return frames;
}

}  // namespace tolvane
