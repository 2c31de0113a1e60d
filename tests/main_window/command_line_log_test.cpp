/*
 * Tests opening a log named on the program's command line. Nothing is scanned until the window is
 * shown. A file path is then scanned and its frames fill the selector and chart, a folder opens as
 * a season window instead, and a missing path warns just as the open command does. The window,
 * temporary folder and recorded scans and warnings come from ScanRecordingTest. This class makes
 * that folder current for each test and goes back to the starting folder afterwards.
 */
#include <QDir>
#include <QTest>

#include "command_line_log.h"
#include "season/season_window.h"
#include "season_document.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

class CommandLineLogTest : public ScanRecordingTest {
 protected:
  // The program's folder is where a relative path on its command line starts.
  void SetUp() override { ASSERT_TRUE(QDir::setCurrent(dir_.path())); }
  void TearDown() override { QDir::setCurrent(startFolder_); }

  // Read when the fixture is built, before SetUp changes folder, so TearDown can return to it.
  const QString startFolder_ = QDir::currentPath();
};

TEST_F(CommandLineLogTest, TheLogOpensOnceTheWindowIsShown) {
  const QString path = WriteLog("pass1.day2.txt", NumberedLog(12));

  // A bare name, found in the folder SetUp made current.
  OpenCommandLineLog(window_, "pass1.day2.txt");
  EXPECT_TRUE(scannedLogs_.empty());
  window_.show();

  ASSERT_EVENTUALLY_EQ(scannedLogs_.size(), 1u);
  EXPECT_EQ(scannedLogs_[0], path);
  EXPECT_EQ(Text("Text3_1"), path);
  EXPECT_EQ(Selector()->count(), 12);
  EXPECT_EQ(Text("Text2"), "#1/12");
  EXPECT_EQ(Chart()->RowCount(), 12u);
  // The decoded file written beside the log must begin with this header; rfind at position 0 tests
  // for a prefix.
  EXPECT_EQ(ReadFile(PathIn("pass1.tlm")).rfind("Tolvane-1 Telemetry Decoder", 0), 0u);
}

TEST_F(CommandLineLogTest, AFolderOpensAsASeason) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("season"));
  WriteLog("season/pass2.txt", NumberedLog(4));
  WriteLog("season/pass1.txt", NumberedLog(3));

  OpenCommandLineLog(window_, "season");
  window_.show();

  ASSERT_EVENTUALLY(window_.findChild<SeasonWindow*>() != nullptr);
  const std::vector<SeasonLog>& logs = window_.findChild<SeasonWindow*>()->Document().Logs();
  ASSERT_EQ(logs.size(), 2u);
  // pass1 comes first although it was written second.
  EXPECT_EQ(QString::fromStdString(logs[0].path), PathIn("season/pass1.txt"));
  // A season opens without scanning a log and without warning.
  EXPECT_TRUE(scannedLogs_.empty());
  EXPECT_TRUE(script_->logWarnings.empty());
}

TEST_F(CommandLineLogTest, AMissingLogIsToldAsTheOpenCommandTellsIt) {
  OpenCommandLineLog(window_, "missing.txt");
  window_.show();
  ASSERT_EVENTUALLY_EQ(scannedLogs_.size(), 1u);
  ASSERT_EQ(script_->logWarnings.size(), 1);
  const QString told = script_->logWarnings[0];
  EXPECT_TRUE(Text("Text3_1").isEmpty());  // no log's frames in view

  Open(PathIn("missing.txt"));

  // The same text twice: once from the command line and once from Open.
  EXPECT_EQ(script_->logWarnings, QStringList({told, told}));
  EXPECT_TRUE(told.contains(PathIn("missing.txt"))) << told.toStdString();
  EXPECT_TRUE(Text("Text3_1").isEmpty());
  EXPECT_EQ(Selector()->count(), 0);
}

}  // namespace
}  // namespace tolvane::testing
