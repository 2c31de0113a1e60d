/*
 * Tests GrowingLogScan, which follows a log as it grows, hands each frame it reads to a sink or to
 * the store of a scan it continues, and keeps the log's .tlm report beside it. The fixture writes
 * the log in steps with Append or Rewrite, keeping written_ equal to the bytes on disk, and reads
 * with ReadNew. After a step the store's blocks and the report are compared with a fresh ScanLog
 * of the same bytes in a file of its own. Each Step tells the change, the first new frame or 0,
 * the frame count, whether more is left, and log or report errors.
 */
#include "scan/log_follow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/tlm_report.h"
#include "scan_error_print.h"
#include "test_files.h"
#include "tests/support/same_bytes.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

using Change = GrowingLogScan::Change;

std::string FrameLine(const std::string& frameText) {
  // Frames are written with CRLF endings, after a date and time that give the frame its time.
  return "2026-11-28 14:12:24 telemetry data:" + frameText + "\r\n";
}

// The worked frame with its Solar Charge field set to `number` (1 to 999).
std::string Frame(int number) {
  // Twelve bytes hold anything %03d prints from an int, with its null; the three digits replace
  // the worked frame's first three characters.
  char field[12];
  std::snprintf(field, sizeof field, "%03d", number);
  return field + kWorkedFrame.substr(3);
}

std::string Lines(int first, int last) {
  std::string lines;
  for (int number = first; number <= last; ++number) {
    // Each frame follows a chatter line, so Lines(1, 2) writes four lines and two frames.
    lines += "rx: signal -101 dBm\r\n" + FrameLine(Frame(number));
  }
  return lines;
}

// Each frame as its report block, which shows its raw text, values and status at once, and its
// time with the days counted.
std::vector<std::string> Blocks(const FrameStore& store) {
  std::vector<std::string> blocks;
  // FormatTlmBlock writes into block and returns the length used.
  char block[kTlmBlockMax];
  for (std::size_t n = 1; n <= store.FrameCount(); ++n) {
    const FrameRecord frame = store.Frame(n);
    blocks.emplace_back(std::string(block, FormatTlmBlock(block, frame, '.')) +
                        TimeText(frame.Time) + " " + std::to_string(frame.Time.Micros()));
  }
  return blocks;
}

ScanOptions WithReport(bool writeReport) {
  ScanOptions options;
  options.writeReport = writeReport;
  return options;
}

// A log written in steps while it is followed, and compared with full scans of it.
class LogFollowTest : public ::testing::Test {
 protected:
  void Append(const std::string& bytes) {
    // The stream closes at the end of the statement, so the bytes are on disk before the next
    // read.
    std::ofstream(log_, std::ios::binary | std::ios::app) << bytes;
    written_ += bytes;
  }
  void Rewrite(const std::string& bytes) {
    // Replaces the whole log at once, as a writer truncating it would.
    folder_.Write("pass.txt", bytes);
    written_ = bytes;
  }

  // Follows the log from its start; the frames it hands on go to store_.
  void FollowFromStart(bool writeReport = true) {
    // The old follower is destroyed first, since its sink appends to store_, which is cleared
    // next.
    follower_.reset();
    store_ = {};
    follower_ = std::make_unique<GrowingLogScan>(
        log_, [this](const FrameRecord& frame) { store_.Append(frame); }, WithReport(writeReport));
  }
  // Scans the log so far into store_, then follows it from there.
  ScanResult ScanThenFollow(bool writeReport = true) {
    follower_.reset();
    // ScanLog fills store_, and the follower then takes the scan's result to continue from where
    // it stopped.
    const ScanResult scan = ScanLog(log_, store_, WithReport(writeReport));
    follower_ = std::make_unique<GrowingLogScan>(log_, scan, store_, WithReport(writeReport));
    return scan;
  }
  // Each read takes at most kScanBlockBytes of new bytes.
  GrowingLogScan::Step Read() { return follower_->ReadNew(kScanBlockBytes); }

  // A full scan, with its report, of `bytes` written to a log of their own.
  struct FullScan {
    std::vector<std::string> blocks;
    std::string report;
  };
  FullScan ScanOf(const std::string& bytes) {
    FrameStore store;
    const ScanResult result =
        ScanLog(folder_.Write("reference.txt", bytes), store, WithReport(true));
    return {Blocks(store), ReadBytes(result.reportPath)};
  }
  // The log so far up to the end of its last ended line.
  std::string EndedLines() const { return written_.substr(0, written_.rfind('\r') + 1); }

  // The store and the report hold what a full scan of `bytes` gives.
  void ExpectAsFullScanOf(const std::string& bytes, const std::string& where) {
    // Callers pass EndedLines() where the follower has not yet taken an unended last line.
    const FullScan expected = ScanOf(bytes);
    EXPECT_EQ(Blocks(store_), expected.blocks) << where;
    EXPECT_TRUE(SameBytes(expected.report, ReadBytes(report_))) << where;
  }

  TestFolder folder_;
  const std::string log_ = folder_.File("pass.txt");
  const std::string report_ = folder_.File("pass.tlm");
  std::string written_;
  FrameStore store_;
  std::unique_ptr<GrowingLogScan> follower_;
};

TEST_F(LogFollowTest, TakesEveryEndedLineWhateverTheWritesCut) {
  const std::string frame = kWorkedFrame;
  // One log mixing many cases, later cut into one-byte writes so that every split point between
  // bytes is tried.
  std::string bytewise = "AOS\r\n" + FrameLine(Frame(1)) +
                         "telemetry data:12\rtelemetry data:" + frame.substr(0, 27) + "\n\n\r\n" +
                         "a telemetry data:7telemetry data:8\n" + FrameLine(Frame(2)) +
                         "Telemetry data:9\r\n" + FrameLine(Frame(3));
  std::vector<std::string> oneByteWrites;
  for (const char byte : bytewise) oneByteWrites.emplace_back(1, byte);

  const struct {
    const char* what;
    std::vector<std::string> writes;
  } cases[] = {
      {"a write ending between CR and LF",
       {"x\r\ntelemetry data:" + frame + "\r", "\ntelemetry data:" + Frame(2) + "\r", "\n"}},
      {"a marker split across writes",
       {"AOS\r\n2026-11-28 telem", "etry data:" + frame + "\r\n", FrameLine(Frame(2))}},
      {"a time and its marker in two writes",
       {"x\r\n [2026-11-28T14:12:24.5+01:00]", " telemetry data:" + frame + "\r\n"}},
      {"a time split across writes",
       {"x\r\n 2026-11-28 14:1", "2:24 rx telemetry data:" + frame + "\r\n"}},
      {"times of day over midnight, one line a write",
       {"23:59:59 telemetry data:1\r\n", "00:00:01 telemetry data:2\r\n",
        "00:00:02 telemetry data:3\r\n"}},
      {"a frame text split across writes",
       {"x telemetry data:" + frame.substr(0, 10), frame.substr(10) + "\r\n"}},
      {"a last line without a line end, then its end",
       {Lines(1, 2) + "x telemetry data:" + frame, "\r\n", "y telemetry data:12", "\r\n"}},
      {"a short frame text whose line goes on",
       {"telemetry data:12", "3", "4\r\ntelemetry data:5\r", "\n"}},
      {"a lone LF keeps its line open", {"telemetry data:1\n", "telemetry data:2\n", "\r\n"}},
      {"many small writes of one byte each", oneByteWrites},
  };
  for (const auto& c : cases) {
    Rewrite("");
    FollowFromStart();
    // After each write the step's frame count matches the store, and the follower agrees with a
    // full scan of the lines ended so far, holding back a line not yet ended.
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      Append(c.writes[i]);
      const GrowingLogScan::Step step = Read();
      EXPECT_EQ(step.frameCount, store_.FrameCount());
      ExpectAsFullScanOf(EndedLines(), c.what + (" after write " + std::to_string(i + 1)));
    }
    ExpectAsFullScanOf(written_, c.what);  // every case ends with a line end
  }
}

TEST_F(LogFollowTest, TellsWhichFramesEachStepAdded) {
  Rewrite(Lines(1, 2));
  FollowFromStart(false);
  // A step reads Grew whenever bytes were added, even chatter or an unended line, but firstFrame
  // stays 0 unless a frame was taken; the unended "telemetry data:1" becomes frame 6 only when its
  // CRLF comes.
  const struct {
    std::string write;
    std::size_t firstFrame;
    std::size_t frameCount;
    Change change;
  } steps[] = {
      {"", 1, 2, Change::Grew},  // what the log held before it was followed
      {"", 0, 2, Change::None},          {"chatter\r\n", 0, 2, Change::Grew},
      {Lines(3, 5), 3, 5, Change::Grew}, {"telemetry data:1", 0, 5, Change::Grew},
      {"\r\n", 6, 6, Change::Grew},
  };
  for (const auto& s : steps) {
    Append(s.write);
    const GrowingLogScan::Step step = Read();
    EXPECT_EQ(step.change, s.change) << s.write;
    EXPECT_EQ(step.firstFrame, s.firstFrame) << s.write;
    EXPECT_EQ(step.frameCount, s.frameCount) << s.write;
    // Each addition fits in one read, so more is false.
    EXPECT_FALSE(step.more);
  }
}

TEST_F(LogFollowTest, ReadsAGreatGainInStepsOfTheSizeAsked) {
  Rewrite("");
  FollowFromStart();
  std::string gain;
  // At least three blocks of frames, their numbers cycling through 0 to 999.
  for (int i = 0; gain.size() < 3 * kScanBlockBytes; ++i) gain += FrameLine(Frame(i % 1000));
  Append(gain);
  constexpr std::size_t kStepBytes = kScanBlockBytes / 2;
  std::size_t steps = 0;
  // steps counts ReadNew calls; the last one returns more as false.
  for (bool more = true; more; ++steps) more = follower_->ReadNew(kStepBytes).more;
  // Each step reads a full half block until the last, so the steps are the gain in half blocks
  // rounded up: 6.2 half blocks take 7 steps.
  EXPECT_EQ(steps, (gain.size() + kStepBytes - 1) / kStepBytes);
  ExpectAsFullScanOf(written_, "after the last step");
}

TEST_F(LogFollowTest, ALogTruncatedAndRewrittenIsReadAgainFromItsStart) {
  const struct {
    const char* what;
    std::string rewritten;
  } cases[] = {
      {"shorter than before", Lines(7, 8)},
      {"longer than before", Lines(7, 20)},
  };
  for (const auto& c : cases) {
    Rewrite(Lines(1, 5));
    FollowFromStart();
    Read();
    Rewrite(c.rewritten);
    // Even a rewrite longer than what was read comes back as Shrank.
    EXPECT_EQ(Read().change, Change::Shrank) << c.what;
    FollowFromStart();  // as the window and the tool do
    Read();
    ExpectAsFullScanOf(c.rewritten, c.what);
  }
}

TEST_F(LogFollowTest, TellsOfALogReplacedOrGone) {
  Rewrite(Lines(1, 2));
  FollowFromStart();
  Read();
  folder_.Write("other.txt", Lines(1, 3));
  // The rename puts a new file at the log's name.
  std::filesystem::rename(folder_.File("other.txt"), log_);
  EXPECT_EQ(Read().change, Change::Replaced);
  EXPECT_TRUE(Read().NeedsFullScan()) << "until it is read again";

  FollowFromStart();
  Read();
  std::filesystem::remove(log_);
  const GrowingLogScan::Step gone = Read();
  EXPECT_EQ(gone.change, Change::Missing);
  EXPECT_FALSE(gone.NeedsFullScan());
  // Removing the log gives Missing without asking for a full scan, and the three frames of the
  // replaced log already taken are kept.
  EXPECT_EQ(gone.frameCount, 3u);
  Rewrite(Lines(4, 4));  // back, but another log
  EXPECT_TRUE(Read().NeedsFullScan());
}

TEST_F(LogFollowTest, TakesUpWhereAScanEnded) {
  const std::string frame = kWorkedFrame;
  // Each log is two frames followed by lastLine. firstFrame is 3 when the rest changes the scan's
  // last frame or adds one, and 0 when it only ends the line or adds text after a whole frame. In
  // the midnight case frame 3 is whole and frame 4 is cut short, so the rest changes frame 4
  // first.
  const struct {
    const char* what;
    std::string lastLine;    // as the scan found it, without its whole line end
    std::string restOfLine;  // arriving later
    std::size_t firstFrame;  // of the step that reads the rest; 0: nothing changed
  } cases[] = {
      {"a frame text cut short, then its rest", "telemetry data:" + frame.substr(0, 9),
       frame.substr(9) + "\r\n", 3},
      // Battery 1 goes from "1" (0.1 V) to "10" (1 V): the frame's block gets shorter.
      {"a frame text cut short, then a byte that shortens its block", "telemetry data:1001",
       "0\r\n", 3},
      {"a frame text cut short, then only the line end", "telemetry data:1001", "\r\n", 0},
      {"a whole frame text, then more of its line", "telemetry data:" + frame, " tail\r\n", 0},
      {"a line with the start of a marker", "rx: telemetry da", "ta:" + frame + "\r\n", 3},
      {"a line end and nothing after it", "", "", 0},
      {"times of day over midnight, the last frame cut short",
       "23:59:59 telemetry data:5\r\n00:00:01 telemetry data:1001",
       "0\r\n00:00:02 telemetry data:2\r\n", 4},
      {"a line ended by its CR, its LF still to come", "telemetry data:" + frame + "\r", "\n", 0},
  };
  for (const auto& c : cases) {
    Rewrite(Lines(1, 2) + c.lastLine);
    ScanThenFollow();
    // The follower starts after the scan's bytes, so at first it finds nothing new.
    EXPECT_EQ(Read().firstFrame, 0u) << c.what << ": nothing new yet";
    ExpectAsFullScanOf(written_, c.what + std::string(", before"));
    Append(c.restOfLine);
    EXPECT_EQ(Read().firstFrame, c.firstFrame) << c.what;
    ExpectAsFullScanOf(written_, c.what);
    Append(FrameLine(Frame(9)));
    const GrowingLogScan::Step next = Read();
    // Only the one new frame is reported.
    EXPECT_EQ(next.firstFrame, next.frameCount) << c.what << ": one more frame";
    ExpectAsFullScanOf(written_, c.what + std::string(", and the next line"));
  }
}

TEST_F(LogFollowTest, KeepsTheReportAScanLeftOrWritesItAgain) {
  // Whether the scan's report was kept, cut, added to, removed or never written, once the follower
  // reads on it must match a full scan's report.
  const struct {
    const char* what;
    bool scanWritesReport;
    void (*afterScan)(const std::string& report);
  } cases[] = {
      {"left as the scan wrote it", true, [](const std::string&) {}},
      {"cut short since", true,
       [](const std::string& report) { std::filesystem::resize_file(report, 100); }},
      {"added to since", true,
       [](const std::string& report) { std::ofstream(report, std::ios::app) << "note\r\n"; }},
      {"removed since", true, [](const std::string& report) { std::filesystem::remove(report); }},
      {"not written by the scan", false, [](const std::string&) {}},
  };
  for (const auto& c : cases) {
    follower_.reset();
    std::filesystem::remove(report_);
    // The unended fourth frame is finished by the "3\r\n" appended later.
    Rewrite(Lines(1, 3) + "telemetry data:12");
    const ScanResult scan = ScanLog(log_, store_, WithReport(c.scanWritesReport));
    c.afterScan(report_);
    follower_ = std::make_unique<GrowingLogScan>(log_, scan, store_, WithReport(true));
    Append("3\r\n" + Lines(4, 5));
    Read();
    ExpectAsFullScanOf(written_, c.what);
  }
}

TEST_F(LogFollowTest, AReportTurnedOnWhileFollowingHoldsEveryFrameTaken) {
  Rewrite(Lines(1, 2));
  ScanThenFollow(false);
  Read();
  // With the report off, no report is written.
  EXPECT_FALSE(std::filesystem::exists(report_));
  follower_->SetWriteReport(true);
  Append(Lines(3, 4));
  // Turned on, the report holds every frame so far, including the two read while it was off.
  Read();
  ExpectAsFullScanOf(written_, "turned on");
  EXPECT_EQ(follower_->ReportPath(), report_);

  follower_->SetWriteReport(false);
  // Turned off, the report is left as it stands.
  const std::string kept = ReadBytes(report_);
  Append(Lines(5, 6));
  Read();
  EXPECT_EQ(ReadBytes(report_), kept) << "turned off";
  EXPECT_EQ(follower_->ReportPath(), "");
  follower_->SetWriteReport(true);
  // A read with no new bytes is enough to write the report once it is turned on again.
  Read();
  ExpectAsFullScanOf(written_, "turned on again");
}

TEST_F(LogFollowTest, AReportOffWhileTheScansLastFrameChangesIsWrittenAnewWhenOn) {
  Rewrite(Lines(1, 2) + "telemetry data:1001");
  // The scan's last frame is unended, and the appended "0" changes it while the report is off, so
  // the report on disk still holds the old frame 3 when it is turned back on.
  ScanThenFollow();
  follower_->SetWriteReport(false);
  Append("0\r\n");
  EXPECT_EQ(Read().firstFrame, 3u);
  follower_->SetWriteReport(true);
  Append(Lines(3, 3));
  Read();
  ExpectAsFullScanOf(written_, "on again");
}

TEST_F(LogFollowTest, AReportThatCannotBeWrittenIsToldOnceAndTheFramesStillTaken) {
  Rewrite(Lines(1, 2));
  // A folder at the report's name makes the report unwritable.
  std::filesystem::create_directory(report_);
  FollowFromStart();
  const GrowingLogScan::Step first = Read();
  EXPECT_EQ(first.reportError, (ScanError{ScanError::File::Report, ScanError::Kind::NotAPlainFile,
                                          report_, 0, 0, ScanError::Found::Folder}));
  Append(Lines(3, 3));
  // The error is told on the first read only; later reads take frames and give no reportError.
  const GrowingLogScan::Step second = Read();
  EXPECT_EQ(second.reportError, std::nullopt);
  EXPECT_EQ(second.frameCount, 3u);

  // A log that would be its own report is never replaced.
  const std::string own = folder_.Write("own.tlm", Lines(1, 1));
  // FrameSink() is passed as the sink, with no store behind it.
  GrowingLogScan follower(own, FrameSink(), WithReport(true));
  EXPECT_EQ(follower.ReadNew(kScanBlockBytes).reportError,
            (ScanError{ScanError::File::Report, ScanError::Kind::Refused, own}));
  EXPECT_EQ(ReadBytes(own), Lines(1, 1));
}

// A report deleted or replaced while it is followed is no longer this reader's: it is told once,
// naming it, and not written further, while the frames are still taken.
TEST_F(LogFollowTest, AReportDeletedOrReplacedIsToldOnceAndNoLongerWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "another file cannot take the name of a file open on Windows, and Wine keeps "
                  "the name of a file deleted while open until it is closed";
#endif
  const struct {
    const char* what;
    std::function<void()> act;
    int errorNumber;
    bool left;  // a file stands at the report's name afterwards
  } cases[] = {
      {"deleted", [&] { std::filesystem::remove(report_); }, ENOENT, false},
      {"replaced",
       [&] { std::filesystem::rename(folder_.Write("other.tlm", "the user's own"), report_); }, 0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rewrite(Lines(1, 2));
    FollowFromStart();
    Read();
    c.act();
    Append(Lines(3, 3));
    // The change is told on the next read, with ENOENT for the deleted file and 0 for the replaced
    // one, and ReportPath becomes empty.
    const GrowingLogScan::Step told = Read();
    EXPECT_EQ(told.reportError, (ScanError{ScanError::File::Report, ScanError::Kind::Gone, report_,
                                           c.errorNumber, 2}));
    EXPECT_EQ(told.frameCount, 3u);
    EXPECT_EQ(follower_->ReportPath(), "");
    Append(Lines(4, 4));
    // Later reads tell nothing more and take frames, and neither recreate the report nor touch the
    // file now at its name.
    const GrowingLogScan::Step after = Read();
    EXPECT_EQ(after.reportError, std::nullopt);
    EXPECT_EQ(after.frameCount, 4u);
    EXPECT_EQ(std::filesystem::exists(report_), c.left);
    if (c.left) {
      EXPECT_EQ(ReadBytes(report_), "the user's own");
    }
  }
}

TEST_F(LogFollowTest, ALogThatCannotBeOpenedIsToldAndLeavesTheReportAlone) {
  const std::string older = folder_.Write("pass.tlm", "an older report");
  // A folder at the log's name cannot be opened, so the step is Failed, with EISDIR.
  std::filesystem::create_directory(log_);
  FollowFromStart();
  const GrowingLogScan::Step step = Read();
  EXPECT_EQ(step.change, Change::Failed);
  EXPECT_EQ(step.logError,
            (ScanError{ScanError::File::Log, ScanError::Kind::CannotOpen, log_, EISDIR}));
  // The older report beside it is not replaced.
  EXPECT_EQ(ReadBytes(older), "an older report");
}

}  // namespace
}  // namespace tolvane
