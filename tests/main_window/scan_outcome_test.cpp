#include <QDir>
#include <QFile>

#include <QSignalSpy>

#include "log_document.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

class ScanOutcomeTest : public WindowTest {
 protected:
  QString ReportLine(const QString& report, int frames) {
    return QStringLiteral("The TLM report \"%1\" holds %2 frames.").arg(report).arg(frames);
  }
};

// A log that cannot be read is told whole in a dialog; the path box names the log whose frames
// stay in view, or says what it said of it.
TEST_F(ScanOutcomeTest, AnUnreadableLogIsToldInADialogAndThePathBoxNamesTheLogInView) {
  const QString twelve = WriteLog("pass.txt", NumberedLog(12));
  const QString quiet = WriteLog("quiet.txt", ChatterLine(1));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.txt"));
  const QString missing = PathIn("missing.txt");
  const struct {
    QString before;  // the log opened first, if any
    QString failing;
    QString message;
    QString pathBox;
    int entries;
  } cases[] = {
      {{}, missing, "Cannot read the log \"%1\": No such file or directory", {}, 0},
      {twelve, missing, "Cannot read the log \"%1\": No such file or directory", twelve, 12},
      {twelve, PathIn("folder.txt"), "Cannot read the log \"%1\": Is a directory", twelve, 12},
      {quiet, missing, "Cannot read the log \"%1\": No such file or directory",
       "no Tolvane frames found", 0},
  };
  for (const auto& c : cases) {
    Form1 window(std::make_unique<ScriptedDialogs>(script_));
    SCOPED_TRACE(c.before.toStdString());
    script_->logWarnings.clear();
    for (const QString& log : {c.before, c.failing}) {
      if (log.isEmpty()) continue;
      script_->logChoices.push_back(Native(log));
      window.findChild<QAction*>("MenuTextFileOpen")->trigger();
    }
    EXPECT_EQ(script_->logWarnings, QStringList{c.message.arg(c.failing)});
    EXPECT_EQ(window.findChild<QLineEdit*>("Text3_1")->text(), c.pathBox);
    EXPECT_EQ(window.findChild<QComboBox*>("Combo1")->count(), c.entries);
  }
  EXPECT_TRUE(script_->reportWarnings.empty());
}

TEST_F(ScanOutcomeTest, ThePathBoxTooltipTellsWhereTheReportWentAndWhatItHolds) {
  const QString log = WriteLog("pass.txt", NumberedLog(12));
  Open(log);
  EXPECT_EQ(Find<QLineEdit>("Text3_1")->toolTip(),
            log + u'\n' + ReportLine(PathIn("pass.tlm"), 12));

  const QString quiet = WriteLog("quiet.txt", ChatterLine(1));
  Open(quiet);
  EXPECT_EQ(Text("Text3_1"), "no Tolvane frames found");
  EXPECT_EQ(Find<QLineEdit>("Text3_1")->toolTip(),
            quiet + u'\n' + ReportLine(PathIn("quiet.tlm"), 0));

  Action("WriteTLMFile")->trigger();
  Open(log);
  EXPECT_EQ(Find<QLineEdit>("Text3_1")->toolTip(), log);
}

// A leading dot belongs to the log's name, so hidden logs in one folder get reports of their own.
TEST_F(ScanOutcomeTest, TheReportIsNamedAfterTheLogsNameUpToItsFirstDot) {
  const std::pair<const char*, const char*> logs[] = {
      {".hidden.txt", ".hidden.tlm"},
      {".hidden", ".hidden.tlm"},
      {".other.log", ".other.tlm"},
      {"pass1.day2.txt", "pass1.tlm"},
  };
  for (const auto& [log, report] : logs) {
    SCOPED_TRACE(log);
    const QString path = WriteLog(log, NumberedLog(3));
    Open(path);
    EXPECT_EQ(ReadFile(PathIn(report)).rfind("Tolvane-1 Telemetry Decoder", 0), 0u);
    EXPECT_EQ(Find<QLineEdit>("Text3_1")->toolTip(), path + u'\n' + ReportLine(PathIn(report), 3));
  }
  EXPECT_FALSE(QFile::exists(PathIn(".tlm")));
}

TEST_F(ScanOutcomeTest, AReportThatCannotBeMadeIsToldAndSoIsItsTooltip) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("pass.tlm"));
  const QString log = WriteLog("pass.txt", NumberedLog(12));
  Open(log);
  const QString warning = QStringLiteral("No report written: \"%1\" is a folder, not a plain file")
                              .arg(PathIn("pass.tlm"));
  EXPECT_EQ(script_->reportWarnings, QStringList{warning});
  EXPECT_EQ(Find<QLineEdit>("Text3_1")->toolTip(), log + u'\n' + warning);
}

// A log that cannot be read leaves the frames in view, and the tooltip still tells of their
// report.
TEST_F(ScanOutcomeTest, AFailedScanLeavesTheReportOfTheFramesInView) {
  const QString log = WriteLog("pass.txt", NumberedLog(12));
  Open(log);
  const QString memory = PathIn("pass.log");  // opens, then fails on its first read
  ASSERT_TRUE(QFile::link("/proc/self/mem", memory));
  Open(memory);
  ASSERT_EQ(script_->logWarnings.size(), 1);
  EXPECT_EQ(Text("Text3_1"), log);
  EXPECT_EQ(Find<QLineEdit>("Text3_1")->toolTip(),
            log + u'\n' + ReportLine(PathIn("pass.tlm"), 12));
}

// A scan that failed after it began a report of the same name as the report of the frames held
// has overwritten it: the document no longer offers that report as theirs.
TEST(LogDocumentTest, ForgetsTheHeldReportThatAFailedScanOverwrote) {
  const auto scanned = [](ScanResult::Outcome outcome, const char* report) {
    ScanResult result;
    result.outcome = outcome;
    result.reportPath = report;
    return result;
  };
  using Outcome = ScanResult::Outcome;
  LogDocument document;
  QSignalSpy replaced(&document, &LogDocument::framesReplaced);
  document.ScanEnded("/logs/pass.txt", scanned(Outcome::Completed, "/logs/pass.tlm"), {});
  document.ScanEnded("/logs/other.txt", scanned(Outcome::LogFailed, "/logs/other.tlm"), {});
  EXPECT_EQ(document.HeldLogStatus().reportPath, "/logs/pass.tlm");
  document.ScanEnded("/logs/pass.log", scanned(Outcome::LogFailed, "/logs/pass.tlm"), {});
  EXPECT_EQ(document.Path(), "/logs/pass.txt");
  EXPECT_TRUE(document.HeldLogStatus().reportPath.empty());
  EXPECT_EQ(replaced.count(), 1) << "only a scan that read its log replaces the frames";
}

}  // namespace
}  // namespace tolvane::testing
