/*
 * Checks the log scan from raw text up to files on disk: ScanBytes cuts frame texts out of marker
 * lines, ScanLog fills a FrameStore and writes a .tlm report beside the log, and StreamLog hands
 * each frame to a callback. The helpers build numbered frame lines and the expected report, which
 * is the header followed by one FormatTlmBlock block per frame in log order. Each LogScanTest owns
 * a scratch folder and one FrameStore, and every Scan call in that test refills the same store.
 * The POSIX-only cases first lower a limit (process count, file size or address space) in a forked
 * child, run the scan there, and compare the child's Describe text with the expected result.
 */
#include "scan/log_scan.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "child_process.h"
#endif
#include "scan/tlm_report.h"
#include "scan_error_print.h"
#include "test_files.h"
#include "tests/support/same_bytes.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

// Puts a fixed time text and the lowercase marker before the frame text and ends the line with
// CRLF, which the line rules treat as a line end.
std::string FrameLine(const std::string& frameText) {
  return "2026-11-28 14:12:24 telemetry data:" + frameText + "\r\n";
}

// A frame text whose Solar Charge field carries `number` (1 to 999).
std::string NumberedFrame(int number) {
  char field[12];  // room for any int, which GCC checks under the sanitizers
  // "%03d" pads to three digits, so 7 becomes "007". These digits replace the first three
  // characters of kWorkedFrame, so every numbered frame keeps kWorkedFrame's length.
  std::snprintf(field, sizeof field, "%03d", number);
  return field + kWorkedFrame.substr(3);
}

// Frame numbers in a FrameStore run from 1 to FrameCount inclusive, so an empty store gives an
// empty vector.
std::vector<std::string> RawTexts(const FrameStore& store) {
  std::vector<std::string> raws;
  for (std::size_t n = 1; n <= store.FrameCount(); ++n) raws.emplace_back(store.Frame(n).Raw());
  return raws;
}

// The count that FormatTlmBlock returns is used as the block's length within the kTlmBlockMax-byte
// buffer.
std::string Block(const std::string& frameText) {
  char block[kTlmBlockMax];
  return {block, FormatTlmBlock(block, DecodeFrame(frameText), '.')};
}

// An empty list gives the header alone, which is what a log without frames must produce.
std::string ExpectedReport(const std::vector<std::string>& frameTexts) {
  std::string report = TlmHeader();
  for (const std::string& text : frameTexts) report += Block(text);
  return report;
}

// The number of frames whose blocks `report` holds when it is the header and whole blocks of
// the first frames of `frameTexts`, else -1.
[[maybe_unused]] int WholeBlocks(const std::string& report,
                                 const std::vector<std::string>& frameTexts) {
  // A report that does not start with the header is rejected at once.
  if (report.rfind(TlmHeader(), 0) != 0) return -1;
  std::size_t at = TlmHeader().size();
  int blocks = 0;
  // The loop stops at the end of the report or after the last frame text, whichever comes first. A
  // partly written block fails the compare and gives -1.
  for (; at < report.size() && blocks < static_cast<int>(frameTexts.size()); ++blocks) {
    const std::string block = Block(frameTexts[static_cast<std::size_t>(blocks)]);
    if (report.compare(at, block.size(), block) != 0) return -1;
    at += block.size();
  }
  // Bytes left over after all frame texts also give -1. For example, the header plus the blocks of
  // frames 1 and 2 gives 2, and the header alone gives 0.
  return at == report.size() ? blocks : -1;
}

// A log of `count` numbered frame lines, and their frame texts.
std::string NumberedLog(std::size_t count, std::vector<std::string>& texts) {
  std::string log;
  for (std::size_t i = 1; i <= count; ++i) {
    // The modulo keeps numbers within three digits, so frame 1000 becomes "000" and 1001 becomes
    // "001".
    texts.push_back(NumberedFrame(static_cast<int>(i % 1000)));
    log += FrameLine(texts.back());
  }
  return log;
}

// A scan's result in words, for answers from a child process.
std::string Describe(const ScanResult& result) {
  // Indexing by the outcome's integer value needs Completed, Cancelled and LogFailed to be 0, 1
  // and 2. The pipe test's expected "completed, 50 frames" relies on Completed being 0.
  constexpr const char* kOutcomes[] = {"completed", "cancelled", "log failed"};
  std::ostringstream out;
  out << kOutcomes[static_cast<int>(result.outcome)] << ", " << result.frameCount << " frames";
  // The log error is printed before the report error, each after "; ". The out-of-memory test
  // searches this text for "log OutOfMemory" and "report CannotWrite".
  for (const auto& error : {result.logError, result.reportError}) {
    if (!error) continue;
    out << "; ";
    PrintTo(*error, &out);
  }
  return out.str();
}

// Builds a result to compare through Describe. reportPath is left at its default because Describe
// does not print it.
[[maybe_unused]] ScanResult Expected(ScanResult::Outcome outcome, std::size_t frames,
                                     std::optional<ScanError> logError,
                                     std::optional<ScanError> reportError) {
  ScanResult result;
  result.outcome = outcome;
  result.frameCount = frames;
  result.logError = std::move(logError);
  result.reportError = std::move(reportError);
  return result;
}

// std::thread throws std::system_error when no thread can be created, so false means the process
// limit really blocks threads.
[[maybe_unused]] bool ThreadsStart() {
  try {
    std::thread([] {}).join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// The chatter lines, the capitalised "Telemetry data:" line and a last line with no line end are
// handled as real logs have them. Only the three marker lines yield frames, and they keep their
// file order.
TEST(FrameLineTest, FindsFrameLinesAmongChatterInFileOrder) {
  const FrameStore store =
      ScanBytes("AOS Tolvane-1\r\n" + FrameLine(NumberedFrame(1)) + "rx: signal -101 dBm\r\n" +
                FrameLine(NumberedFrame(2)) + "Telemetry data:999999999\r\n" +
                FrameLine(NumberedFrame(3)) + "LOS");
  EXPECT_EQ(RawTexts(store),
            (std::vector<std::string>{NumberedFrame(1), NumberedFrame(2), NumberedFrame(3)}));
  EXPECT_EQ(store.List()[2], " 3");
  EXPECT_EQ(store.Frame(2).Values, DecodeFrame(NumberedFrame(2)).Values);
}

TEST(FrameLineTest, CutsFrameTextsByTheLineRules) {
  const std::string marker = "telemetry data:";
  struct Case {
    const char* what;
    std::string log;
    std::vector<std::string> raws;
  };
  // As these cases show, a frame text starts right after the first lowercase marker on a line. It
  // ends at CR, CRLF or the end of the log, but never runs past a full frame's length, so a lone
  // LF stays inside the text.
  const std::vector<Case> cases = {
      {"two markers: cut after the first",
       "a telemetry data:123telemetry data:456\r\n",
       {"123telemetry data:456"}},
      {"two full frames after two markers: only the first",
       marker + kWorkedFrame + marker + kWorkedFrame + "\r\n",
       {kWorkedFrame}},
      {"a line ending early gives a short text",
       "telemetry data:1234\r\ntelemetry data:\r\n",
       {"1234", ""}},
      {"CR alone ends a line", "telemetry data:1\rtelemetry data:2\r", {"1", "2"}},
      {"a lone LF stays in the line",
       "telemetry data:1\ntelemetry data:2\n",
       {"1\ntelemetry data:2\n"}},
      {"lines of full frames ended by a lone LF are one line",
       marker + kWorkedFrame + "\n" + marker + kWorkedFrame + "\n",
       {kWorkedFrame}},
      {"the last line needs no line end", "x\r\ntelemetry data:" + kWorkedFrame, {kWorkedFrame}},
      {"LF status bytes stay raw",
       "telemetry data:" + kWorkedFrame.substr(0, 27) + "\n\n\r\n",
       {kWorkedFrame.substr(0, 27) + "\n\n"}},
      {"capital T is no marker", "Telemetry data:123\r\n", {}},
      {"empty log", "", {}},
  };
  // Each case is scanned from memory, and a failing case is named in the message.
  for (const Case& c : cases) {
    EXPECT_EQ(RawTexts(ScanBytes(c.log)), c.raws) << c.what;
  }
}

// Scan fills the fixture's single store_, so tests can check what a later scan replaces and what a
// failed scan leaves alone.
class LogScanTest : public ::testing::Test {
 protected:
  ScanResult Scan(const std::string& log, bool writeReport = true) {
    ScanOptions options;
    options.writeReport = writeReport;
    return ScanLog(log, store_, options);
  }

#ifndef _WIN32
  // A scan in a child process, whose limits `limit` lowers first; the result in words.
  std::string ScanInChild(const std::string& log, const std::function<std::string()>& limit) {
    // The limit is lowered inside the child so the test process keeps its own limits. If limit
    // returns a non-empty string, that string becomes the answer and the scan never runs.
    return InChildProcess([&] {
      const std::string refused = limit();
      return refused.empty() ? Describe(Scan(log)) : refused;
    });
  }
#endif

  // Holds the logs and reports of one test.
  TestFolder folder_;
  FrameStore store_;
};

TEST_F(LogScanTest, FindsTheFramesOfTheFileAndWritesTheReportBesideIt) {
  const std::vector<std::string> texts = {NumberedFrame(1), NumberedFrame(2), NumberedFrame(3)};
  const std::string log =
      folder_.Write("pass.txt", "AOS\r\n" + FrameLine(texts[0]) + FrameLine(texts[1]) +
                                    "rx: signal -101 dBm\r\n" + FrameLine(texts[2]) + "LOS");
  const ScanResult result = Scan(log);
  EXPECT_EQ(result.outcome, ScanResult::Outcome::Completed);
  EXPECT_EQ(result.frameCount, 3u);
  EXPECT_EQ(RawTexts(store_), texts);
  // The report takes the log's name with .tlm in place of .txt, in the same folder.
  EXPECT_EQ(result.reportPath, folder_.File("pass.tlm"));
  EXPECT_EQ(result.reportError, std::nullopt);
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}

// Each line is 40000 + number × 997 bytes of filler before the marker, so markers land at many
// different offsets within the read blocks.
TEST_F(LogScanTest, FindsMarkersFarIntoLongLines) {
  // Lines of tens of kilobytes, which read blocks cut anywhere.
  std::string log;
  std::vector<std::string> expected;
  for (int number = 1; number <= 40; ++number) {
    log += std::string(40000 + number * 997, 'x') + "telemetry data:" + NumberedFrame(number);
    // On odd lines "tail" follows a full frame text. It is left out because a text never runs past
    // a full frame.
    log += number % 2 ? "tail\r\n" : "\r\n";
    expected.push_back(NumberedFrame(number));
  }
  Scan(folder_.Write("long.txt", log), false);
  EXPECT_EQ(RawTexts(store_), expected);
}

TEST_F(LogScanTest, FindsMarkersAndFramesCutByReadBlocks) {
  // The marker, then the frame text, then the line end straddle a boundary of read blocks: in a
  // small log, read block by block, and in a bigger one, read ahead.
  for (std::size_t blocks : {1, 3}) {
    // With blocks × kScanBlockBytes + shift filler bytes, the block boundary falls -shift bytes
    // after the marker's start. At -60 the boundary is 60 bytes into the marker and frame text; at
    // 2 it is two bytes before the marker.
    for (int shift = -60; shift <= 2; ++shift) {
      const std::string line = std::string(blocks * kScanBlockBytes + shift, 'y') +
                               "telemetry data:" + kWorkedFrame + "\r\ntelemetry data:1\r\n";
      Scan(folder_.Write("cut.txt", line), false);
      EXPECT_EQ(RawTexts(store_), (std::vector<std::string>{kWorkedFrame, "1"}))
          << blocks << " blocks, shift " << shift;
    }
  }
}

TEST_F(LogScanTest, ReadsTimesWhoseLinesAreCutByReadBlocks) {
  // A block boundary falls at every byte of a time and its marker, of blanks before a time, and
  // of a line whose time stands a block before its marker.
  const std::string timed = "  [2026-11-28T14:12:24.250+02:00] telemetry data:1\r\n";
  // The time text stands a whole block of filler before its marker, so the two always lie in
  // different read blocks.
  const std::string farTime = "14:12:24 " + std::string(kScanBlockBytes, 'x') + "telemetry data:2";
  // Frame 3's line starts with half a block of blanks and a lone LF, which does not end the line,
  // before its time.
  const std::string blanks = std::string(kScanBlockBytes / 2, ' ') + "\n 28.11.2026 14:12:24";
  for (std::size_t blocks : {1, 3}) {
    for (std::size_t into = 0; into <= timed.size(); ++into) {
      // The filler and its CRLF end exactly `into` bytes before a block boundary, so the boundary
      // falls `into` bytes into `timed`. At 0 it falls just before the line; at timed.size() it
      // falls right after the line's CRLF.
      const std::string log = std::string(blocks * kScanBlockBytes - into - 2, 'y') + "\r\n" +
                              timed + farTime + "\r\n" + blanks + " telemetry data:3";
      Scan(folder_.Write("cut.txt", log), false);
      ASSERT_EQ(store_.FrameCount(), 3u);
      // A time with a +02:00 offset is shown in Z form two hours earlier. A bare time stays bare,
      // and a day.month.year date is shown year first with no zone.
      EXPECT_EQ(TimeText(store_.Time(1)), "2026-11-28T12:12:24.250Z") << blocks << ", " << into;
      EXPECT_EQ(TimeText(store_.Time(2)), "14:12:24") << blocks << ", " << into;
      EXPECT_EQ(TimeText(store_.Time(3)), "2026-11-28T14:12:24") << blocks << ", " << into;
    }
  }
}

TEST_F(LogScanTest, KeepsEveryFrameOfALargeLogAndItsReport) {
  std::string log;
  std::vector<std::string> texts;
  // The numbers wrap at 1000, so the frame texts repeat, yet all 5000 frames are still kept.
  for (int i = 1; i <= 5000; ++i) {
    texts.push_back(NumberedFrame(i % 1000));
    log += FrameLine(texts.back());
  }
  const ScanResult result = Scan(folder_.Write("big.txt", log));
  EXPECT_EQ(result.frameCount, 5000u);
  // Index 4999 is the 5000th and last entry of the list.
  EXPECT_EQ(store_.List()[4999], " 5000");
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}

TEST_F(LogScanTest, ANewScanReplacesTheFramesAndTheReport) {
  std::string five, three;
  for (int i = 1; i <= 5; ++i) five += FrameLine(NumberedFrame(i));
  for (int i = 7; i <= 9; ++i) three += FrameLine(NumberedFrame(i));
  const std::string log = folder_.Write("pass.txt", five);
  Scan(log);
  // The same log path now holds three different frames. The second scan must drop all five older
  // frames, both from the store and from the report.
  folder_.Write("pass.txt", three);
  const ScanResult result = Scan(log);
  EXPECT_EQ(store_.FrameCount(), 3u);
  EXPECT_EQ(store_.List().size(), 3u);
  EXPECT_EQ(store_.Frame(1).Raw(), NumberedFrame(7));
  EXPECT_TRUE(SameBytes(ExpectedReport({NumberedFrame(7), NumberedFrame(8), NumberedFrame(9)}),
                        ReadBytes(result.reportPath)));
}

TEST_F(LogScanTest, ALogWithoutFramesGivesAHeaderOnlyReport) {
  const ScanResult result = Scan(folder_.Write("quiet.txt", "AOS\r\nLOS\r\n"));
  EXPECT_EQ(result.frameCount, 0u);
  // A log with no marker lines still gets a report holding exactly the header.
  EXPECT_EQ(ReadBytes(result.reportPath), TlmHeader());
}

TEST_F(LogScanTest, WithTheReportOffNothingIsWritten) {
  const std::string older = folder_.Write("pass.tlm", "an older report");
  // With writeReport off, reportPath stays empty and the existing pass.tlm is never touched.
  const ScanResult result = Scan(folder_.Write("pass.txt", FrameLine(kWorkedFrame)), false);
  EXPECT_EQ(result.frameCount, 1u);
  EXPECT_TRUE(result.reportPath.empty());
  EXPECT_EQ(ReadBytes(older), "an older report");
}

TEST_F(LogScanTest, AnUnreadableLogChangesNothing) {
  Scan(folder_.Write("good.txt", FrameLine(kWorkedFrame)), false);
  const std::string older = folder_.Write("missing.tlm", "an older report");
  std::filesystem::create_directory(folder_.File("folder.txt"));
  // Both logs fail at opening: a missing name gives ENOENT, and a folder with a .txt name gives
  // EISDIR.
  const std::pair<const char*, int> cases[] = {{"missing.txt", ENOENT}, {"folder.txt", EISDIR}};
  for (const auto& [name, errorNumber] : cases) {
    const ScanResult result = Scan(folder_.File(name));
    EXPECT_FALSE(result.WasLogRead()) << name;
    EXPECT_EQ(result.logError, (ScanError{ScanError::File::Log, ScanError::Kind::CannotOpen,
                                          folder_.File(name), errorNumber}));
    EXPECT_EQ(result.reportError, std::nullopt) << name;
    // A failed open leaves the frames of good.txt in the store.
    EXPECT_EQ(store_.FrameCount(), 1u) << "the previous log's frames stay";
  }
  EXPECT_EQ(ReadBytes(older), "an older report");
  // No report is created beside the folder that was named like a log.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("folder.tlm")));
}

#ifndef _WIN32
// A log that opens but cannot be read: the system's own file of this process's memory, whose
// first page is never mapped.
std::string UnreadableLog(const TestFolder& folder, const std::string& name) {
  // The link gives the log a .txt name so the scan derives memory.tlm as its report.
  std::filesystem::create_symlink("/proc/self/mem", folder.File(name));
  return folder.File(name);
}

// A log that opens but fails at the first read ends as LogFailed with EIO. The store and the older
// report both stay as they were.
TEST_F(LogScanTest, ALogThatCannotBeReadAtAllLeavesTheOlderReport) {
  Scan(folder_.Write("good.txt", FrameLine(kWorkedFrame)), false);
  const std::string older = folder_.Write("memory.tlm", "an older report");
  const ScanResult result = Scan(UnreadableLog(folder_, "memory.txt"));
  EXPECT_EQ(result.outcome, ScanResult::Outcome::LogFailed);
  EXPECT_EQ(result.logError, (ScanError{ScanError::File::Log, ScanError::Kind::CannotRead,
                                        folder_.File("memory.txt"), EIO}));
  EXPECT_EQ(result.reportError, std::nullopt);
  EXPECT_EQ(ReadBytes(older), "an older report");
  EXPECT_EQ(store_.FrameCount(), 1u) << "the previous log's frames stay";
}
#endif

#ifndef _WIN32
// In each case pass.tlm is something other than a plain file of its own. The scan still completes
// and counts its frame, but reports NotAPlainFile with the kind found, and writes neither through
// a link nor into the user's file.
TEST_F(LogScanTest, AReportNameThatIsNotAPlainFileIsLeftAsItIs) {
  const std::string log = folder_.Write("pass.txt", FrameLine(kWorkedFrame));
  const std::string report = folder_.File("pass.tlm");
  const std::string precious = folder_.Write("precious.txt", "the user's own");
  const std::string linkTarget = folder_.File("created.txt");
  int pipeReader = -1;
  using Found = ScanError::Found;
  const struct {
    const char* what;
    std::function<void()> make;
    Found found;
  } cases[] = {
      {"a link to the user's file", [&] { std::filesystem::create_symlink(precious, report); },
       Found::Link},
      {"a link to nothing yet", [&] { std::filesystem::create_symlink(linkTarget, report); },
       Found::Link},
      {"another name of the user's file (a hard link)",
       [&] { std::filesystem::create_hard_link(precious, report); }, Found::OtherNames},
      {"a folder", [&] { std::filesystem::create_directory(report); }, Found::Folder},
      {"a named pipe without a reader", [&] { ::mkfifo(report.c_str(), 0600); }, Found::Pipe},
      {"a named pipe with a reader",
       [&] {
         ::mkfifo(report.c_str(), 0600);
         // O_NONBLOCK lets a reader open without waiting for a writer, so the pipe then has a
         // reader when the scan comes to it.
         pipeReader = ::open(report.c_str(), O_RDONLY | O_NONBLOCK);
       },
       Found::Pipe},
      {"a socket",
       [&] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // At most sizeof sun_path - 1 bytes are copied; the zeroed address supplies the
         // terminating zero.
         report.copy(address.sun_path, sizeof address.sun_path - 1);
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         ::close(socket);
       },
       Found::Socket},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case left at the report name before making the next one.
    std::filesystem::remove_all(report);
    c.make();
    const ScanResult result = Scan(log);
    EXPECT_EQ(result.outcome, ScanResult::Outcome::Completed);
    EXPECT_EQ(result.frameCount, 1u);
    EXPECT_EQ(result.reportError,
              (ScanError{ScanError::File::Report, ScanError::Kind::NotAPlainFile, report, 0, 0,
                         c.found}));
    EXPECT_EQ(ReadBytes(precious), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(linkTarget));
    // Closes this case's pipe reader so it cannot carry over into the next case.
    if (pipeReader >= 0) ::close(pipeReader);
    pipeReader = -1;
  }
}
#endif

TEST_F(LogScanTest, AReportThatAnotherScanWritesIsLeftToIt) {
  const std::string log = folder_.Write("pass.txt", FrameLine(kWorkedFrame));
  const std::string report = folder_.File("pass.tlm");
  // This report stays open mid-write, holding the header and frame 7's block, until Close.
  TlmReport other('.');
  ASSERT_TRUE(other.BeginTlmReport(report));
  ASSERT_TRUE(other.AppendTlmFrame(DecodeFrame(NumberedFrame(7))));

  const ScanResult result = Scan(log);
  EXPECT_EQ(result.frameCount, 1u);
  // While the other report is open, the scan keeps its frame count but gets InUse and leaves the
  // other report's content as it is.
  EXPECT_EQ(result.reportError,
            (ScanError{ScanError::File::Report, ScanError::Kind::InUse, report}));
  EXPECT_EQ(ReadBytes(report), ExpectedReport({NumberedFrame(7)}));

  // Once the other writer closes, the same scan replaces the report with its own frame.
  other.Close();
  EXPECT_EQ(Scan(log).reportError, std::nullopt);
  EXPECT_EQ(ReadBytes(report), ExpectedReport({kWorkedFrame}));
}

TEST_F(LogScanTest, NeverReplacesTheLogWithItsReport) {
  const std::string content = FrameLine(kWorkedFrame);
  // Swapping the extension of pass1.tlm gives the log's own name, so writing the report would
  // overwrite the log. The scan refuses instead.
  const std::string log = folder_.Write("pass1.tlm", content);
  const ScanResult result = Scan(log);
  EXPECT_EQ(result.frameCount, 1u);
  EXPECT_EQ(result.reportError,
            (ScanError{ScanError::File::Report, ScanError::Kind::Refused, log}));
  EXPECT_EQ(ReadBytes(log), content);

#ifndef _WIN32  // symbolic links need a privilege on Windows
  // The same file reached through another name.
  std::filesystem::create_symlink(log, folder_.File("alias.txt"));
  // After these steps alias.txt links to pass1.tlm, which links to alias.tlm, the real file. The
  // derived report name alias.tlm is therefore the log itself.
  std::filesystem::rename(log, folder_.File("alias.tlm"));
  std::filesystem::create_symlink(folder_.File("alias.tlm"), log);
  EXPECT_EQ(
      Scan(folder_.File("alias.txt")).reportError,
      (ScanError{ScanError::File::Report, ScanError::Kind::Refused, folder_.File("alias.tlm")}));
  EXPECT_EQ(ReadBytes(folder_.File("alias.tlm")), content);
#endif
}

TEST_F(LogScanTest, CancelKeepsTheFramesSoFarAndAValidReport) {
  std::string log;
  std::vector<std::string> texts;
  // Frames are added until the log exceeds five read blocks, so a cancel arrives while unread data
  // is still left.
  while (log.size() < 5 * kScanBlockBytes) {  // read ahead, and more than its slots hold
    texts.push_back(NumberedFrame(static_cast<int>(texts.size() % 1000)));
    log += FrameLine(texts.back());
  }
  ScanOptions options;
  std::uint64_t seenSize = 0;
  // Returning false from the first progress call cancels the scan. The size passed in must be the
  // log's full byte count.
  options.progress = [&](std::uint64_t, std::uint64_t fileSize) {
    seenSize = fileSize;
    return false;  // cancel after the first block
  };
  const ScanResult result = ScanLog(folder_.Write("pass.txt", log), store_, options);
  EXPECT_EQ(result.outcome, ScanResult::Outcome::Cancelled);
  EXPECT_EQ(seenSize, log.size());
  ASSERT_GT(result.frameCount, 0u);
  // Some frames, but not all, are kept, and the report holds exactly the blocks of those first
  // frames.
  ASSERT_LT(result.frameCount, texts.size());
  EXPECT_EQ(store_.FrameCount(), result.frameCount);
  texts.resize(result.frameCount);
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}

TEST_F(LogScanTest, StreamLogHandsOnTheFramesScanLogKeepsAndWritesTheSameReport) {
  std::vector<std::string> texts;
  const std::string log = folder_.Write(
      "pass.txt", "AOS\r\n" + NumberedLog(3000, texts) + "LOS\r\ntelemetry data:" + kWorkedFrame);
  texts.push_back(kWorkedFrame);
  const ScanResult kept = Scan(log);
  const std::string keptReport = ReadBytes(kept.reportPath);

  std::vector<std::string> streamed;
  bool sameValues = true;
  const ScanResult result =
      StreamLog(log,
                [&](const FrameRecord& frame) {
                  streamed.emplace_back(frame.Raw());
                  // store_ still holds the frames of the earlier Scan. streamed.size() right after
                  // the push is the 1-based number of the current frame.
                  sameValues = sameValues && frame.Values == store_.Frame(streamed.size()).Values;
                },
                {});
  EXPECT_EQ(Describe(result), Describe(kept));
  EXPECT_EQ(streamed, texts);
  EXPECT_TRUE(sameValues);
  // StreamLog writes the same report path again, and its bytes must equal those read after Scan.
  EXPECT_TRUE(SameBytes(keptReport, ReadBytes(result.reportPath)));
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), keptReport));
}

#ifndef _WIN32
// A named pipe is read as its writer gives the log, however the writes cut it, and its size is
// unknown to the scan.
TEST_F(LogScanTest, ReadsANamedPipeAsItsWriterGivesTheLog) {
  const std::string pipe = folder_.File("pass.txt");
  // The scan opens the pipe for reading, and the writer's open blocks until then.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::string> texts;
  const std::string log = "AOS\r\n" + NumberedLog(50, texts) + "LOS";
  std::thread writer([&] {
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    // Writes of 7 bytes cut markers, frame texts and line ends at many points. Closing the pipe
    // gives the scan its end of file.
    for (std::size_t at = 0; at < log.size(); at += 7) {
      if (::write(fd, log.data() + at, std::min<std::size_t>(7, log.size() - at)) < 0) break;
    }
    ::close(fd);
  });
  ScanOptions options;
  // Starting at 1 shows that progress was called and reported a size of 0.
  std::uint64_t seenSize = 1;
  options.progress = [&](std::uint64_t, std::uint64_t fileSize) {
    seenSize = fileSize;
    return true;
  };
  const ScanResult result = ScanLog(pipe, store_, options);
  writer.join();
  EXPECT_EQ(Describe(result), "completed, 50 frames");
  EXPECT_EQ(RawTexts(store_), texts);
  EXPECT_EQ(seenSize, 0u);
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}
#endif

#ifndef _WIN32
// With no writer, the scan waits on the pipe. Cancel, through progress returning false, must end
// that wait, leave no frames and keep the older report.
TEST_F(LogScanTest, CancelEndsTheWaitForANamedPipeWithoutAWriter) {
  const std::string pipe = folder_.File("pass.txt");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string older = folder_.Write("pass.tlm", "an older report");
  ScanOptions options;
  std::uint64_t seenSize = 1;
  options.progress = [&](std::uint64_t, std::uint64_t fileSize) {
    seenSize = fileSize;
    return false;
  };
  // A scan held where Cancel does not reach it is let go by a writer that comes and leaves, so
  // that the test fails instead of waiting for ever.
  std::promise<void> scanEnded;
  bool rescued = false;
  std::thread rescuer([&, ended = scanEnded.get_future()] {
    // The rescuer acts only if the scan has not ended within two seconds, and `rescued` records
    // that it did.
    if (ended.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return;
    rescued = true;
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  });

  const ScanResult result = ScanLog(pipe, store_, options);
  // Signalling before join lets the rescuer return at once instead of waiting out its two seconds.
  scanEnded.set_value();
  rescuer.join();

  EXPECT_FALSE(rescued);
  EXPECT_EQ(Describe(result), "cancelled, 0 frames");
  EXPECT_EQ(seenSize, 0u) << "the size of a pipe is unknown";
  EXPECT_EQ(ReadBytes(older), "an older report");
}
#endif

#ifndef _WIN32
TEST_F(LogScanTest, WithoutHelperThreadsTheScanDoesTheirWorkItself) {
  // More than two read blocks (the read-ahead thread) and two chunks of frames (the thread that
  // prepares the next chunk).
  std::vector<std::string> texts;
  const std::string log =
      folder_.Write("season.txt", NumberedLog(2 * FrameStore::kChunkFrames + 1, texts));
  ASSERT_GT(log.size(), 0u);
  // The folder is opened to everyone so the child can still read the log and write season.tlm
  // after it switches to an ordinary user.
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::all);
  const std::string answer = ScanInChild(log, [] {
    // Switching to an ordinary user comes first because privileged processes are not held by
    // RLIMIT_NPROC.
    if (!RunAsOrdinaryUser()) return std::string("skip: cannot run as an ordinary user");
    if (!LimitTo(RLIMIT_NPROC, 1)) return std::string("skip: cannot limit the processes");
    // If a thread still starts under the limit, the case cannot be shown, so the test skips.
    if (ThreadsStart()) return std::string("skip: threads start under the process limit");
    return std::string();
  });
  if (answer.rfind("skip", 0) == 0) GTEST_SKIP() << answer;
  EXPECT_EQ(answer, Describe(Expected(ScanResult::Outcome::Completed, texts.size(), {}, {})));
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(folder_.File("season.tlm"))));
}
#endif

#ifndef _WIN32
TEST_F(LogScanTest, AReportCutShortByAFileSizeLimitEndsWithItsLastWholeBlock) {
  std::vector<std::string> texts;
  const std::string log = folder_.Write("pass.txt", NumberedLog(6, texts));
  const std::string report = folder_.File("pass.tlm");
  const std::size_t header = TlmHeader().size();
  // Gives the byte length of the header plus the first `blocks` blocks.
  const auto endOfBlock = [&](int blocks) {
    std::vector<std::string> first(texts.begin(), texts.begin() + blocks);
    return ExpectedReport(first).size();
  };
  const struct {
    const char* what;
    std::size_t limit;
    int blocksKept;
    std::size_t bytesKept;
  } cases[] = {
      {"inside the header", header - 10, 0, 0},
      {"inside the first block", header + 10, 0, header},
      {"inside the fourth block", endOfBlock(3) + 100, 3, endOfBlock(3)},
      {"right after the second block", endOfBlock(2), 2, endOfBlock(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(report);
    const std::string answer = ScanInChild(log, [&] {
      // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the child.
      std::signal(SIGXFSZ, SIG_IGN);  // as the programs do
      return LimitTo(RLIMIT_FSIZE, c.limit) ? std::string() : "no file-size limit";
    });
    EXPECT_EQ(answer,
              Describe(Expected(ScanResult::Outcome::Completed, texts.size(), {},
                                ScanError{ScanError::File::Report, ScanError::Kind::CannotWrite,
                                          report, EFBIG, static_cast<std::size_t>(c.blocksKept)})));
    EXPECT_TRUE(SameBytes(ExpectedReport(texts).substr(0, c.bytesKept), ReadBytes(report)));
  }
}
#endif

#ifndef _WIN32
TEST_F(LogScanTest, RunningOutOfMemoryIsToldAsSuchAndTheReportKeepsTheFramesHeld) {
  // An allocation that fails under a sanitizer does not fail quietly, so the case is skipped
  // there.
  if (kUnderSanitizer) GTEST_SKIP() << "sanitizers do not let an allocation fail quietly";
  std::vector<std::string> texts;
  const std::string log =
      folder_.Write("season.txt", NumberedLog(4 * FrameStore::kChunkFrames, texts));
  const std::string report = folder_.File("season.tlm");
  const std::size_t twoBlocks = ExpectedReport({texts[0], texts[1]}).size();
  const struct {
    const char* what;
    std::size_t reportLimit;  // 0: none
  } cases[] = {{"the report written", 0}, {"the report cut by a file-size limit too", twoBlocks}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(report);
    const std::string answer = ScanInChild(log, [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      if (c.reportLimit > 0 && !LimitTo(RLIMIT_FSIZE, c.reportLimit)) return "no file-size limit";
      // Room for the read blocks and a few chunks of frames, not for all of them.
      constexpr std::size_t kRoom = std::size_t{5} << 20;
      // The address space may grow by 5 MiB beyond its current size, which is too little to hold
      // all four chunks of frames.
      return LimitTo(RLIMIT_AS, AddressSpaceBytes() + kRoom) ? "" : "no address-space limit";
    });
    // Whatever the child left, the report must be the header plus whole blocks of the first
    // frames.
    const int held = WholeBlocks(ReadBytes(report), texts);
    ASSERT_GE(held, 0) << "not the header and whole blocks";
    if (c.reportLimit == 0) {
      EXPECT_GT(held, 0);
      EXPECT_LT(held, static_cast<int>(texts.size()));
      const auto frames = static_cast<std::size_t>(held);
      // Without a file-size limit, the scan fails with 0 frames. Both errors carry the number of
      // blocks the report kept.
      EXPECT_EQ(
          answer,
          Describe(Expected(
              ScanResult::Outcome::LogFailed, 0,
              ScanError{ScanError::File::Log, ScanError::Kind::OutOfMemory, log, ENOMEM, frames},
              ScanError{ScanError::File::Report, ScanError::Kind::Incomplete, report, 0, frames})));
    } else {
      EXPECT_EQ(held, 2);
      // With the report capped at two blocks, both errors must appear. Only substrings are checked
      // because the frame count in the log error varies.
      EXPECT_NE(answer.find("log OutOfMemory"), std::string::npos) << answer;
      EXPECT_NE(answer.find("report CannotWrite \"" + report + "\" errno " + std::to_string(EFBIG) +
                            ", 2 frames"),
                std::string::npos)
          << answer;
    }
  }
}
#endif

#ifdef _WIN32
// Skips instead of running because these cases need POSIX pipes, sockets, links, /proc and rlimits
// in a forked child.
TEST(LogScanOnWindows, SystemSpecificCasesAreLeftToPosix) {
  GTEST_SKIP() << "named pipes, sockets and symbolic links made by the test, /proc, file-size and "
                  "memory limits (rlimits) in a forked child: POSIX only";
}
#endif

}  // namespace
}  // namespace tolvane
