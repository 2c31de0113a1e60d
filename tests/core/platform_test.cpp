// The file-access layer's rules that differ between the systems: where a file name starts, what
// a report beside a log is called, and the decimal separator of the user's locale.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/console.h"
#include "platform/file_access.h"
#include "platform/user_locale.h"
#include "scan/beside_log.h"
#include "scan/csv_export.h"
#include "scan/csv_rows.h"
#include "scan/log_scan.h"
#include "scan/tlm_report.h"
#include "test_files.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

TEST(PlatformTest, TakesTheLocalesDecimalSeparatorWhenItIsOneByte) {
  EXPECT_EQ(platform::SeparatorOf("."), '.');
  EXPECT_EQ(platform::SeparatorOf(","), ',');
  EXPECT_EQ(platform::SeparatorOf("\xD9\xAB"), '.');  // Arabic decimal separator
  EXPECT_EQ(platform::SeparatorOf(""), '.');
  EXPECT_EQ(platform::SeparatorOf(nullptr), '.');
}

std::atomic<int> stopAsked{0};
void AskToStop(int signalNumber) {
  stopAsked = signalNumber;
}

// Ctrl+C (Ctrl+Break on Windows, told on a thread of the system's) asks the tool to stop as
// SIGINT does.
TEST(PlatformTest, AStopFromTheKeyboardIsAskedAsSigint) {
  stopAsked = 0;
  const platform::StopRequests requests(AskToStop);
#ifdef _WIN32
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) {
    GTEST_SKIP() << "no console to send Ctrl+Break to (error " << GetLastError()
                 << "), as under Wine without a terminal";
  }
#else
  std::raise(SIGINT);
#endif
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (stopAsked == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(stopAsked, SIGINT);
}

// A report and a CSV land beside their log, named by the first "." of the log's file name; the
// folders keep their dots.
TEST(PlatformTest, NamesTheFilesBesideALogOnThisSystem) {
  const struct {
    const char* log;
    const char* report;
  } cases[] = {
      {"/logs/v1.2/pass1.day2.txt", "/logs/v1.2/pass1.tlm"},
      {"/logs/.hidden.txt", "/logs/.hidden.tlm"},
      {"pass", "pass.tlm"},
#ifdef _WIN32
      {"C:\\logs\\v1.2\\pass1.day2.txt", "C:\\logs\\v1.2\\pass1.tlm"},
      {"C:\\logs\\.hidden.txt", "C:\\logs\\.hidden.tlm"},
      {"C:\\my.logs/pass1.txt", "C:\\my.logs/pass1.tlm"},
      {"C:pass1.txt", "C:pass1.tlm"},
      {"C:.hidden.txt", "C:.hidden.tlm"},
#else
      // A backslash is a letter of a file name here.
      {"/logs/a\\b.c\\d.txt", "/logs/a\\b.tlm"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathBesideLog(c.log, ".tlm"), c.report) << c.log;
  }
}

// Folder names with dots, spaces and letters outside any 8-bit code page: the log is read, its
// report and CSV land beside it and an earlier CSV is replaced, on every system.
TEST(PlatformTest, ALogInAFolderOfAnyNameGetsItsReportAndCsvBesideIt) {
  const TestFolder folder;
  const std::string inner = folder.File("v1.2 Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93");
  std::filesystem::create_directory(platform::NativePath(inner));
  const std::string log = inner + "/pass1.day2.txt";
  std::ofstream(platform::NativePath(log), std::ios::binary)
      << "AOS\r\n14:12:24 telemetry data:" << kWorkedFrame << "\r\n";
  std::ofstream(platform::NativePath(inner + "/pass1.csv"), std::ios::binary) << "earlier";

  FrameStore store;
  const ScanResult result = ScanLog(log, store, ScanOptions{});
  EXPECT_EQ(result.frameCount, 1u);
  EXPECT_EQ(result.reportPath, inner + "/pass1.tlm");
  EXPECT_EQ(ReadBytes(result.reportPath).substr(0, TlmHeader().size()), TlmHeader());

  const CsvResult csv = ExportCsv(store, CsvPath(log), log, {});
  EXPECT_EQ(csv.outcome, CsvResult::Outcome::Completed);
  EXPECT_EQ(ReadBytes(inner + "/pass1.csv").substr(0, CsvHeader().size()), CsvHeader());
}

// A station's program keeps writing the log while it is read: the log is read all the same, as
// far as it has been written.
TEST(PlatformTest, ALogHeldOpenForWritingIsRead) {
  const TestFolder folder;
  const std::string log = folder.File("pass.txt");
  std::ofstream writer(platform::NativePath(log), std::ios::binary);
  writer << "14:12:24 telemetry data:" << kWorkedFrame << "\r\n" << std::flush;
  FrameStore store;
  const ScanResult result = ScanLog(log, store, ScanOptions{});
  EXPECT_EQ(result.outcome, ScanResult::Outcome::Completed);
  EXPECT_EQ(result.frameCount, 1u);
}

}  // namespace
}  // namespace tolvane
