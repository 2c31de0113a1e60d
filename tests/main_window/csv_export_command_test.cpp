/*
 * Tests the main window's Export CSV command: when it is enabled, the CSV path offered beside the
 * log, the rows written and the notice shown, and what cancel, progress and write failures leave
 * in the folder. Each test opens a log through the WindowTest fixture, queues dialog answers in
 * script_, triggers the action, and checks the file, the warnings gathered in script_ and the
 * folder's entries. The cancel test wraps tolvane::ExportCsv in its own exporter, and
 * FileSizeLimit caps file sizes around a single export.
 */
#include <sys/resource.h>

#include <QDir>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <csignal>

#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Written before an export, so a test can tell that a cancelled or failed export left the earlier
// CSV untouched.
const std::string kEarlierExport = "an earlier export\r\n";

// Splits at each CRLF and drops any text after the last one: "a\r\nb" gives only "a", and an empty
// string gives no lines.
std::vector<std::string> CsvLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class CsvExportTest : public WindowTest {
 protected:
  QAction* ExportCsv() { return Action("MenuFileExportCsv"); }
  // The files in the log's folder, hidden ones included: an export leaves no temporary behind.
  QStringList FolderEntries() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
};

TEST_F(CsvExportTest, IsOfferedWhileFramesAreShown) {
  EXPECT_EQ(Shown(ExportCsv()->text()), QString::fromUtf8("Export CSV…"));
  EXPECT_EQ(ExportCsv()->shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_FALSE(ExportCsv()->isEnabled());

  Open(WriteLog("pass.txt", NumberedLog(3)));
  EXPECT_TRUE(ExportCsv()->isEnabled());
  Open(PathIn("missing.txt"));  // the frames of pass.txt stay in view
  EXPECT_TRUE(ExportCsv()->isEnabled());
  Open(QString());  // a cancelled Open dialog
  EXPECT_TRUE(ExportCsv()->isEnabled());
  Open(WriteLog("quiet.txt", ChatterLine(1)));
  EXPECT_FALSE(ExportCsv()->isEnabled());
}

TEST_F(CsvExportTest, CtrlEOffersTheLogsCsvNameAndWritesEveryFrameThere) {
  Open(WriteLog("pass1.day2.txt", NumberedLog(12)));
  const QString csv = PathIn("pass1.csv");
  script_->csvChoices.push_back(csv);

  PressKeys(QKeySequence("Ctrl+E"));

  // One offer, named by the part of the log's name before its first dot: pass1.day2.txt gives
  // pass1.csv.
  EXPECT_EQ(script_->csvOffers, std::vector<QString>{csv});
  EXPECT_TRUE(script_->exportWarnings.empty());
  const std::vector<std::string> lines = CsvLines(ReadFile(csv));
  // One header line and one line per frame: 1 + 12 = 13.
  ASSERT_EQ(lines.size(), 13u);
  // rfind from position 0 can match only at the start, so a result of 0 means the line begins with
  // that text.
  EXPECT_EQ(lines[0].rfind("frame,time,Solar Charge [mA],Battery 1 [V],", 0), 0u) << lines[0];
  for (std::size_t k = 1; k <= 12; ++k) {
    const FrameFields f = NumberedFrame(k);
    // Each row starts with its frame number, a fixed time, the solar charge, and battery 1 divided
    // by ten as QString::number writes it, so a raw 123 reads 12.3.
    const std::string start = std::to_string(k) + ",2026-12-01T10:00:00," +
                              std::to_string(f.solarCharge) + "," +
                              QString::number(f.battery1 / 10.0).toStdString() + ",";
    EXPECT_EQ(lines[k].rfind(start, 0), 0u) << lines[k];
  }
  // Sorted by name: the CSV, the log, and the report written when the log was opened.
  EXPECT_EQ(FolderEntries(), (QStringList{"pass1.csv", "pass1.day2.txt", "pass1.tlm"}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Where the file went and how many rows it holds is shown at once, with no click, and kept in
  // the path box's tooltip while these frames are shown.
  const QString told = QStringLiteral("The CSV file \"%1\" was written: 12 rows.").arg(csv);
  EXPECT_EQ(QToolTip::text(), told);
  EXPECT_TRUE(Find<QLineEdit>("Text3_1")->toolTip().endsWith('\n' + told));
  Open(WriteLog("pass2.txt", NumberedLog(3)));
  EXPECT_FALSE(Find<QLineEdit>("Text3_1")->toolTip().contains(QStringLiteral("CSV")));
}

TEST_F(CsvExportTest, ACancelledDialogWritesNothing) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  // An empty choice is taken as a cancel, so the folder holds nothing but the log and its report.
  script_->csvChoices.push_back(QString());

  ExportCsv()->trigger();

  EXPECT_EQ(script_->csvOffers.size(), 1u);
  EXPECT_EQ(FolderEntries(), (QStringList{"pass.tlm", "pass.txt"}));
}

// The export of a big log shows its progress; Cancel there leaves the earlier file as it was.
TEST_F(CsvExportTest, ACancelledExportLeavesTheEarlierFileAsItWas) {
  Open(WriteLog("season.txt", NumberedLog(40000)));  // rows enough for several progress steps
  WriteFile(PathIn("season.csv"), kEarlierExport);
  script_->csvChoices.push_back(PathIn("season.csv"));
  window_.SetProgressDelay(std::chrono::milliseconds(0));
  bool cancelled = false;
  window_.SetCsvExporter([&](const FrameStore& store, const std::string& csvPath,
                             const std::string& logPath, const CsvProgress& progress) {
    return tolvane::ExportCsv(store, csvPath, logPath, [&](std::uint64_t done, std::uint64_t all) {
      if (!cancelled) {
        // BlockingQueuedConnection runs this lambda on window_'s thread and holds the progress
        // call until it returns. Called from that same thread it would deadlock, so the export
        // runs on a worker while the window handles the click.
        QMetaObject::invokeMethod(
            &window_,
            [&] {
              EXPECT_TRUE(window_.IsBusy());
              ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
              EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
              ASSERT_TRUE(QTest::qWaitFor([this] {
                auto* dialog = window_.findChild<QProgressDialog*>();
                return dialog != nullptr && dialog->isVisible();
              }));
              auto* dialog = window_.findChild<QProgressDialog*>();
              EXPECT_EQ(dialog->labelText(), "Writing season.csv");
              QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
              // Set after the click, so later progress steps only forward.
              cancelled = true;
            },
            Qt::BlockingQueuedConnection);
      }
      // The window's own callback still gives the answer; after the click it is expected to stop
      // the export.
      return progress(done, all);
    });
  });

  ExportCsv()->trigger();

  ASSERT_TRUE(cancelled);
  EXPECT_EQ(ReadFile(PathIn("season.csv")), kEarlierExport);
  EXPECT_TRUE(script_->exportWarnings.empty());
  EXPECT_EQ(FolderEntries(), (QStringList{"season.csv", "season.tlm", "season.txt"}));
  EXPECT_EQ(window_.findChild<QProgressDialog*>(), nullptr);
  EXPECT_FALSE(window_.IsBusy());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Files may grow no larger than `bytes` while it lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    // With SIGXFSZ ignored, the failing write reports EFBIG, which is the "File too large" in the
    // expected warning.
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limit = before_;
    // Only the soft limit is lowered; the hard limit in before_ stays as it was.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the handler, so SIGXFSZ is never back at its default while the
  // low limit still holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

TEST_F(CsvExportTest, AFailedExportNamesTheFileAndTheReasonAndLeavesTheEarlierFileAsItWas) {
  const QString log = WriteLog("pass.txt", NumberedLog(500));
  Open(log);
  const QString csv = PathIn("pass.csv");
  WriteFile(csv, kEarlierExport);

  {
    // 4096 bytes is less than the export of 500 frames needs, so the write fails partway through.
    // The limit ends at the closing brace, before the second export.
    const FileSizeLimit diskFull(4096);
    script_->csvChoices.push_back(csv);
    ExportCsv()->trigger();
  }
  // Choosing the log itself as the target is refused, and the log is never written.
  script_->csvChoices.push_back(log);
  ExportCsv()->trigger();

  // The warnings come in trigger order: the size failure with its system error text, then the
  // refusal.
  EXPECT_EQ(script_->exportWarnings,
            (std::vector<QString>{
                QStringLiteral("The CSV file \"%1\" could not be written: File too large").arg(csv),
                QStringLiteral("No CSV file written: \"%1\" is the log itself, and the log is "
                               "never replaced")
                    .arg(log)}));
  EXPECT_EQ(ReadFile(csv), kEarlierExport);
  EXPECT_EQ(ReadFile(log), NumberedLog(500));
  EXPECT_EQ(FolderEntries(), (QStringList{"pass.csv", "pass.tlm", "pass.txt"}));
  EXPECT_FALSE(window_.IsBusy());
}

}  // namespace
}  // namespace tolvane::testing
