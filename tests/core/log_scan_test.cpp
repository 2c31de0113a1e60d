#include "scan/log_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "scan/tlm_report.h"
#include "scan_error_print.h"
#include "test_files.h"
#include "tests/support/same_bytes.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

std::string FrameLine(const std::string& frameText) {
  return "2026-11-28 14:12:24 telemetry data:" + frameText + "\r\n";
}

// A frame text whose Solar Charge field carries `number` (1 to 999).
std::string NumberedFrame(int number) {
  char field[12];  // room for any int, which GCC checks under the sanitizers
  std::snprintf(field, sizeof field, "%03d", number);
  return field + kWorkedFrame.substr(3);
}

std::vector<std::string> RawTexts(const FrameStore& store) {
  std::vector<std::string> raws;
  for (std::size_t n = 1; n <= store.FrameCount(); ++n) raws.emplace_back(store.Frame(n).Raw());
  return raws;
}

std::string ExpectedReport(const std::vector<std::string>& frameTexts) {
  std::string report = TlmHeader();
  char block[kTlmBlockMax];
  for (const std::string& text : frameTexts) {
    report.append(block, FormatTlmBlock(block, DecodeFrame(text), '.'));
  }
  return report;
}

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
  for (const Case& c : cases) {
    EXPECT_EQ(RawTexts(ScanBytes(c.log)), c.raws) << c.what;
  }
}

class LogScanTest : public ::testing::Test {
 protected:
  ScanResult Scan(const std::string& log, bool writeReport = true) {
    ScanOptions options;
    options.writeReport = writeReport;
    return ScanLog(log, store_, options);
  }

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
  EXPECT_EQ(result.reportPath, folder_.File("pass.tlm"));
  EXPECT_EQ(result.reportError, std::nullopt);
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}

TEST_F(LogScanTest, FindsMarkersFarIntoLongLines) {
  // Lines of tens of kilobytes, which read blocks cut anywhere.
  std::string log;
  std::vector<std::string> expected;
  for (int number = 1; number <= 40; ++number) {
    log += std::string(40000 + number * 997, 'x') + "telemetry data:" + NumberedFrame(number);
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
    for (int shift = -60; shift <= 2; ++shift) {
      const std::string line = std::string(blocks * kScanBlockBytes + shift, 'y') +
                               "telemetry data:" + kWorkedFrame + "\r\ntelemetry data:1\r\n";
      Scan(folder_.Write("cut.txt", line), false);
      EXPECT_EQ(RawTexts(store_), (std::vector<std::string>{kWorkedFrame, "1"}))
          << blocks << " blocks, shift " << shift;
    }
  }
}

TEST_F(LogScanTest, KeepsEveryFrameOfALargeLogAndItsReport) {
  std::string log;
  std::vector<std::string> texts;
  for (int i = 1; i <= 5000; ++i) {
    texts.push_back(NumberedFrame(i % 1000));
    log += FrameLine(texts.back());
  }
  const ScanResult result = Scan(folder_.Write("big.txt", log));
  EXPECT_EQ(result.frameCount, 5000u);
  EXPECT_EQ(store_.List()[4999], " 5000");
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}

TEST_F(LogScanTest, ANewScanReplacesTheFramesAndTheReport) {
  std::string five, three;
  for (int i = 1; i <= 5; ++i) five += FrameLine(NumberedFrame(i));
  for (int i = 7; i <= 9; ++i) three += FrameLine(NumberedFrame(i));
  const std::string log = folder_.Write("pass.txt", five);
  Scan(log);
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
  EXPECT_EQ(ReadBytes(result.reportPath), TlmHeader());
}

TEST_F(LogScanTest, WithTheReportOffNothingIsWritten) {
  const std::string older = folder_.Write("pass.tlm", "an older report");
  const ScanResult result = Scan(folder_.Write("pass.txt", FrameLine(kWorkedFrame)), false);
  EXPECT_EQ(result.frameCount, 1u);
  EXPECT_TRUE(result.reportPath.empty());
  EXPECT_EQ(ReadBytes(older), "an older report");
}

TEST_F(LogScanTest, AnUnreadableLogChangesNothing) {
  Scan(folder_.Write("good.txt", FrameLine(kWorkedFrame)), false);
  const std::string older = folder_.Write("missing.tlm", "an older report");
  mkdir(folder_.File("folder.txt").c_str(), 0700);
  const std::pair<const char*, int> cases[] = {{"missing.txt", ENOENT}, {"folder.txt", EISDIR}};
  for (const auto& [name, errorNumber] : cases) {
    const ScanResult result = Scan(folder_.File(name));
    EXPECT_FALSE(result.WasLogRead()) << name;
    EXPECT_EQ(result.logError, (ScanError{ScanError::File::Log, ScanError::Kind::CannotOpen,
                                          folder_.File(name), errorNumber}));
    EXPECT_EQ(result.reportError, std::nullopt) << name;
    EXPECT_EQ(store_.FrameCount(), 1u) << "the previous log's frames stay";
  }
  EXPECT_EQ(ReadBytes(older), "an older report");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("folder.tlm")));
}

// A log that opens but cannot be read: the system's own file of this process's memory, whose
// first page is never mapped.
std::string UnreadableLog(const TestFolder& folder, const std::string& name) {
  std::filesystem::create_symlink("/proc/self/mem", folder.File(name));
  return folder.File(name);
}

TEST_F(LogScanTest, ALogThatFailsPartWayLeavesTheFramesAndTellsOfTheReport) {
  Scan(folder_.Write("good.txt", FrameLine(kWorkedFrame)), false);
  const ScanResult result = Scan(UnreadableLog(folder_, "memory.txt"));
  EXPECT_EQ(result.outcome, ScanResult::Outcome::LogFailed);
  EXPECT_EQ(result.logError, (ScanError{ScanError::File::Log, ScanError::Kind::CannotRead,
                                        folder_.File("memory.txt"), EIO}));
  EXPECT_EQ(result.reportError, (ScanError{ScanError::File::Report, ScanError::Kind::Incomplete,
                                           folder_.File("memory.tlm")}));
  EXPECT_EQ(ReadBytes(folder_.File("memory.tlm")), TlmHeader());
  EXPECT_EQ(store_.FrameCount(), 1u) << "the previous log's frames stay";
}

TEST_F(LogScanTest, WhenTheLogAndTheReportBothFailBothAreTold) {
  std::filesystem::create_directory(folder_.File("memory.tlm"));
  const ScanResult result = Scan(UnreadableLog(folder_, "memory.txt"));
  EXPECT_EQ(result.logError, (ScanError{ScanError::File::Log, ScanError::Kind::CannotRead,
                                        folder_.File("memory.txt"), EIO}));
  EXPECT_EQ(result.reportError, (ScanError{ScanError::File::Report, ScanError::Kind::CannotCreate,
                                           folder_.File("memory.tlm"), EISDIR}));
}

TEST_F(LogScanTest, AReportThatCannotBeWrittenStopsNothingElse) {
  std::filesystem::create_directory(folder_.File("pass.tlm"));
  const ScanResult result = Scan(folder_.Write("pass.txt", FrameLine(kWorkedFrame)));
  EXPECT_EQ(result.outcome, ScanResult::Outcome::Completed);
  EXPECT_EQ(result.frameCount, 1u);
  EXPECT_EQ(result.logError, std::nullopt);
  EXPECT_EQ(result.reportError, (ScanError{ScanError::File::Report, ScanError::Kind::CannotCreate,
                                           folder_.File("pass.tlm"), EISDIR}));
}

TEST_F(LogScanTest, NeverReplacesTheLogWithItsReport) {
  const std::string content = FrameLine(kWorkedFrame);
  const std::string log = folder_.Write("pass1.tlm", content);
  const ScanResult result = Scan(log);
  EXPECT_EQ(result.frameCount, 1u);
  EXPECT_EQ(result.reportError,
            (ScanError{ScanError::File::Report, ScanError::Kind::Refused, log}));
  EXPECT_EQ(ReadBytes(log), content);

  // The same file reached through another name.
  std::filesystem::create_symlink(log, folder_.File("alias.txt"));
  std::filesystem::rename(log, folder_.File("alias.tlm"));
  std::filesystem::create_symlink(folder_.File("alias.tlm"), log);
  EXPECT_EQ(
      Scan(folder_.File("alias.txt")).reportError,
      (ScanError{ScanError::File::Report, ScanError::Kind::Refused, folder_.File("alias.tlm")}));
  EXPECT_EQ(ReadBytes(folder_.File("alias.tlm")), content);
}

TEST_F(LogScanTest, CancelKeepsTheFramesSoFarAndAValidReport) {
  std::string log;
  std::vector<std::string> texts;
  while (log.size() < 5 * kScanBlockBytes) {  // read ahead, and more than its slots hold
    texts.push_back(NumberedFrame(static_cast<int>(texts.size() % 1000)));
    log += FrameLine(texts.back());
  }
  ScanOptions options;
  std::uint64_t seenSize = 0;
  options.progress = [&](std::uint64_t, std::uint64_t fileSize) {
    seenSize = fileSize;
    return false;  // cancel after the first block
  };
  const ScanResult result = ScanLog(folder_.Write("pass.txt", log), store_, options);
  EXPECT_EQ(result.outcome, ScanResult::Outcome::Cancelled);
  EXPECT_EQ(seenSize, log.size());
  ASSERT_GT(result.frameCount, 0u);
  ASSERT_LT(result.frameCount, texts.size());
  EXPECT_EQ(store_.FrameCount(), result.frameCount);
  texts.resize(result.frameCount);
  EXPECT_TRUE(SameBytes(ExpectedReport(texts), ReadBytes(result.reportPath)));
}

}  // namespace
}  // namespace tolvane
