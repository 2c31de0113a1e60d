#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame_line_finder.h"
#include "log_position.h"
#include "log_scan.h"
#include "platform/file_access.h"
#include "tlm_report.h"

namespace tolvane {

// How a follower of a growing log paces itself: it looks at the log this often, and reads what
// the log gained in steps of at most this many bytes, so that it can stop or let other work in
// between.
inline constexpr std::chrono::milliseconds kFollowLookInterval{100};
inline constexpr std::size_t kFollowStepBytes = std::size_t{8} << 20;

// Reads a log that is still being written. It takes up where a scan of the log ended, or starts
// at the log's start, and each time it is asked reads only the bytes added since, handing the
// frames of the lines that ended to the frame store and the report. After any sequence of
// appends, the store and the report are those of a full scan of the log, except that a last line
// without its line end is not taken until its line end arrives.
//
// The log is opened for each step and closed again; the report stays open while it is written.
class GrowingLogScan {
 public:
  enum class Change {
    None,      // nothing was added
    Grew,      // bytes were added and read
    Shrank,    // the log is shorter than what was read, or the bytes read changed
    Replaced,  // another file stands at the log's path, or one came back after it was gone
    Missing,   // no file stands at the log's path
    Failed,    // the log could not be read; logError says why
  };

  struct Step {
    Change change = Change::None;
    std::size_t firstFrame = 0;            // the first frame added or changed; 0 when none was
    std::size_t frameCount = 0;            // the frames taken in all
    bool more = false;                     // the log holds bytes this step left for the next
    std::optional<ScanError> logError;     // with Failed
    std::optional<ScanError> reportError;  // the report stopped being written in this step

    // The log is no longer the one read: only reading it again from its start shows it.
    bool NeedsFullScan() const { return change == Change::Shrank || change == Change::Replaced; }
  };

  // Reads `logPath` from its start, handing each frame taken to `onFrame` (which may be empty)
  // and writing it to the report; no frame is kept. A report turned on later holds only the
  // frames taken after (see SetWriteReport).
  GrowingLogScan(std::string logPath, FrameSink onFrame, const ScanOptions& options);

  // Takes up `logPath` where `scan`, a completed scan of it into `store`, ended. The scan took the
  // log's last line even when it had no line end yet; when the rest of that line arrives, its
  // frame is read again and replaces the store's last frame if the line now says more.
  GrowingLogScan(std::string logPath, const ScanResult& scan, FrameStore& store,
                 const ScanOptions& options);

  GrowingLogScan(const GrowingLogScan&) = delete;
  GrowingLogScan& operator=(const GrowingLogScan&) = delete;

  // Reads what the log gained since the last step, at most `maxBytes` of it.
  Step ReadNew(std::size_t maxBytes);

  // Writes the report from the next step on, or stops writing it. A report turned on is made to
  // hold the header and the blocks of every frame taken, then kept up to date: the report written
  // before is taken up when it is as it was left, else it is written anew. Frames the report
  // lacks are written from the store, so a reader without one writes only a report turned on
  // before its first step.
  void SetWriteReport(bool on);

  const std::string& LogPath() const { return logPath_; }
  // The report's path while it is written, else empty.
  std::string ReportPath() const;

 private:
  struct TakeFrame {
    GrowingLogScan* scan;
    void operator()(const FrameRecord& frame) const { scan->Take(frame); }
  };
  // The report: left by a scan, to be brought up to date, written, or not written.
  enum class ReportState { Off, Due, Writing, Stopped };

  Step Fail(ScanError::Kind kind, int errorNumber);
  Step Changed(Change change);
  int TakeUpScan(platform::File& log);
  bool SameBytesAsRead(platform::File& log);
  int ReadUpTo(platform::File& log, std::uint64_t to);
  void Take(const FrameRecord& frame);
  void BringUpReport();
  bool WriteBlocksFrom(std::size_t firstFrame);
  void StopReport();

  std::string logPath_;
  FrameSink onFrame_;
  FrameStore* store_ = nullptr;      // when taken up from a scan
  std::optional<LogPosition> file_;  // the file followed, once known, and how much of it was seen
  bool fileLost_ = false;            // the file was gone from the path at a step
  std::optional<std::uint64_t> scannedBytes_;  // a scan's end, until it is taken up
  std::uint64_t offset_ = 0;                   // the next byte to read
  std::size_t frames_ = 0;                     // frames taken, in the store and the report
  std::optional<FrameRecord> unendedFrame_;    // the scan's last frame, from a line not ended
  LineTimeReader scanTimes_;  // where the scan taken up left its reading of line times

  FrameLineFinder<TakeFrame> finder_{TakeFrame{this}};
  FeedCarry carry_;
  std::unique_ptr<char[]> block_;
  // The last bytes read, looked at again before reading on: a log rewritten from its start
  // rarely gives them back.
  std::string lastBytes_;

  TlmReport report_;
  ReportState reportState_ = ReportState::Off;
  // A report written before and left: its bytes, and the frames whose blocks it holds.
  struct ReportLeft {
    std::uint64_t bytes;
    std::size_t frames;
  };
  std::optional<ReportLeft> reportLeft_;
  Step step_;
};

}  // namespace tolvane
