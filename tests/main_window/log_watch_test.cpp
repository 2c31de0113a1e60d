#include <QFile>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "log_document.h"
#include "log_follower.h"
#include "scan/log_scan.h"
#include "tests/support/same_bytes.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

class LogWatchTest : public WindowTest {
 protected:
  void OpenLog(const std::string& bytes) {
    written_ = bytes;
    Open(WriteLog("pass.txt", bytes));
  }
  void Append(const std::string& bytes) {
    QFile log(PathIn("pass.txt"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(bytes.data(), static_cast<qint64>(bytes.size()));
    written_ += bytes;
  }
  void Follow(bool on) { Action("FollowLog")->setChecked(on); }
  bool WaitForFrames(std::size_t count) {
    return QTest::qWaitFor([&] { return Selector()->count() == static_cast<int>(count); });
  }
  void SelectEntry(int entry) { Selector()->setCurrentIndex(entry); }

  // The box of Solar Charge, which the numbered log gives frame k's number (below 1000).
  void ExpectFrameShown(std::size_t k) {
    EXPECT_EQ(ValueBox(0), QString::number(NumberedFrame(k).solarCharge)) << "frame " << k;
    EXPECT_EQ(Text("Text3_0").left(27),
              QString::fromStdString(FrameText(NumberedFrame(k)).substr(0, 27)));
  }
  void ExpectChartRows(std::size_t count) {
    ASSERT_EQ(Chart()->RowCount(), count);
    for (std::size_t row = 1; row <= count; ++row) {
      EXPECT_EQ(Chart()->CellValue(row), static_cast<float>(NumberedFrame(row).solarCharge));
      EXPECT_EQ(Chart()->RowLabel(row), QStringLiteral(" %1").arg(row));
    }
  }
  // The report equals that of a full scan of the log as it is now.
  void ExpectReportOfTheWholeLog() {
    FrameStore frames;
    const ScanResult scan =
        ScanLog(WriteLog("copy.txt", written_).toStdString(), frames, ScanOptions{});
    EXPECT_TRUE(
        SameBytes(ReadFile(QString::fromStdString(scan.reportPath)), ReadFile(PathIn("pass.tlm"))));
  }

  // File > Export CSV of the frames, the window taking the events that were due before the
  // export's thread goes on.
  void ExportCsvAfterDueEvents() {
    window_.SetCsvExporter([this](const FrameStore& store, const std::string& csvPath,
                                  const std::string& logPath, const CsvProgress& progress) {
      QMetaObject::invokeMethod(
          &window_, [] {}, Qt::BlockingQueuedConnection);
      return tolvane::ExportCsv(store, csvPath, logPath, progress);
    });
    script_->csvChoices.push_back(PathIn("pass.csv"));
    Action("MenuFileExportCsv")->trigger();
  }

  std::string written_;
};

TEST_F(LogWatchTest, FollowLogIsACheckItemOfTheSettingsMenuOffAtStart) {
  QAction* follow = Action("FollowLog");
  EXPECT_EQ(Shown(follow->text()), "Follow Log");
  EXPECT_TRUE(follow->isCheckable());
  EXPECT_FALSE(follow->isChecked());
  const QList<QAction*> settings = Find<QMenu>("MnuSettings")->actions();
  ASSERT_EQ(settings.size(), 3);
  EXPECT_EQ(settings[0], Action("WriteTLMFile"));
  EXPECT_EQ(settings[1], follow);
  EXPECT_EQ(settings[2], Action("MenuLimits"));
}

TEST_F(LogWatchTest, NewFramesReachTheSelectorTheChartAndTheReportWhileTheViewStays) {
  OpenLog(NumberedFrames(1, 3));
  SelectEntry(1);
  Follow(true);
  Append(NumberedFrames(4, 9));
  ASSERT_TRUE(WaitForFrames(9));
  EXPECT_EQ(Selector()->currentIndex(), 1);
  EXPECT_EQ(Selector()->itemText(8), " 9");
  EXPECT_EQ(Text("Text2"), "#2/9");
  ExpectFrameShown(2);
  ExpectChartRows(9);
  EXPECT_EQ(ChartCaption(), " Solar Charge       [mA]");
  ExpectReportOfTheWholeLog();
  EXPECT_TRUE(Find<QLineEdit>("Text3_1")->toolTip().contains("holds 9 frames"))
      << Find<QLineEdit>("Text3_1")->toolTip().toStdString();

  // A frame whose line is not ended yet waits for its line end.
  Append(ChatterLine(10) + FrameLine(NumberedFrame(10)).substr(0, 60));
  window_.findChild<LogFollower*>()->ReadNow();  // as the watcher would on the change
  EXPECT_EQ(Selector()->count(), 9);
  Append(FrameLine(NumberedFrame(10)).substr(60) + NumberedFrames(11, 11));
  ASSERT_TRUE(WaitForFrames(11));
  ExpectChartRows(11);
  ExpectReportOfTheWholeLog();
}

// A report deleted while the log is followed is told once, naming it, and not written again;
// the frames are still followed.
TEST_F(LogWatchTest, AReportDeletedWhileFollowedIsToldOnceAndTheFramesStillFollowed) {
  OpenLog(NumberedFrames(1, 3));
  Follow(true);
  std::filesystem::remove(Native(PathIn("pass.tlm")));
  Append(NumberedFrames(4, 5));
  ASSERT_TRUE(WaitForFrames(5));
  Append(NumberedFrames(6, 6));
  ASSERT_TRUE(WaitForFrames(6));
  EXPECT_EQ(script_->reportWarnings,
            QStringList{QStringLiteral("The report \"%1\" was deleted; it is no longer written")
                            .arg(PathIn("pass.tlm"))});
  EXPECT_FALSE(std::filesystem::exists(Native(PathIn("pass.tlm"))));
  ExpectChartRows(6);
}

TEST_F(LogWatchTest, WithTheLastFrameSelectedTheNewestFrameIsShown) {
  OpenLog(NumberedFrames(1, 3));
  SelectEntry(2);
  Follow(true);
  Append(NumberedFrames(4, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text("Text2") == "#5/5"; }));
  EXPECT_EQ(Selector()->currentIndex(), 4);
  ExpectFrameShown(5);
  Append(NumberedFrames(6, 6));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text("Text2") == "#6/6"; }));
  ExpectFrameShown(6);
}

TEST_F(LogWatchTest, TheFirstFramesOfALogWithoutFramesAreShown) {
  OpenLog("AOS\r\n");
  EXPECT_EQ(Text("Text3_1"), "no Tolvane frames found");
  Follow(true);
  Append(NumberedFrames(1, 2));
  ASSERT_TRUE(WaitForFrames(2));
  EXPECT_EQ(Text("Text3_1"), PathIn("pass.txt"));
  EXPECT_EQ(Text("Text2"), "#2/2");
  ExpectFrameShown(2);
  ExpectChartRows(2);
}

TEST_F(LogWatchTest, TurningFollowOnReadsWhatTheLogGainedAndOffStopsReading) {
  OpenLog(NumberedFrames(1, 2));
  Append(NumberedFrames(3, 4));
  Follow(true);
  ASSERT_TRUE(WaitForFrames(4));
  Follow(false);
  Append(NumberedFrames(5, 5));
  window_.findChild<LogFollower*>()->ReadNow();  // as the watcher would on the change
  EXPECT_EQ(Selector()->count(), 4);
  Follow(true);
  ASSERT_TRUE(WaitForFrames(5));
  ExpectChartRows(5);
  ExpectReportOfTheWholeLog();
}

TEST_F(LogWatchTest, ALogReplacedShrunkOrGoneIsOpenedAgainAndTheUserTold) {
  OpenLog(NumberedFrames(1, 4));
  Follow(true);
  QLineEdit* pathBox = Find<QLineEdit>("Text3_1");
  const std::string path = PathIn("pass.txt").toStdString();

  WriteLog("other.txt", NumberedFrames(1, 2));
  std::filesystem::rename(PathIn("other.txt").toStdString(), path);
  ASSERT_TRUE(WaitForFrames(2));
  EXPECT_EQ(Text("Text2"), "#1/2");
  EXPECT_TRUE(pathBox->toolTip().contains("Another file took the log's place"));
  EXPECT_TRUE(pathBox->toolTip().startsWith(PathIn("pass.txt")));

  WriteFile(PathIn("pass.txt"), NumberedFrames(1, 1));
  ASSERT_TRUE(WaitForFrames(1));
  EXPECT_TRUE(pathBox->toolTip().contains("got shorter"));

  std::filesystem::remove(path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pathBox->toolTip().contains("gone"); }));
  EXPECT_EQ(Selector()->count(), 1) << "the frames stay until the log is back";
  written_ = NumberedFrames(1, 3);
  WriteFile(PathIn("pass.txt"), written_);
  ASSERT_TRUE(WaitForFrames(3));
  EXPECT_TRUE(pathBox->toolTip().contains("is back"));
  ExpectChartRows(3);
  ExpectReportOfTheWholeLog();
}

TEST_F(LogWatchTest, TheRestOfTheShownLastFramesLineShowsTheWholeFrame) {
  const std::string third = ChatterLine(3) + FrameLine(NumberedFrame(3));
  const std::size_t cut = third.find("data:") + 7;  // two digits of Solar Charge
  OpenLog(NumberedFrames(1, 2) + third.substr(0, cut));
  SelectEntry(2);
  Follow(true);
  Append(third.substr(cut));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Chart()->CellValue(3) == 3.0f; }));
  EXPECT_EQ(Text("Text2"), "#3/3");
  ExpectFrameShown(3);
  EXPECT_EQ(Text("Text3_2"), "41 5 FF");  // the status bytes the line was cut before
  ExpectChartRows(3);
}

TEST_F(LogWatchTest, AReopenWaitingForAnExportGivesWayToTheLogTheUserOpens) {
  OpenLog(NumberedFrames(1, 4));
  Follow(true);
  const std::string path = PathIn("pass.txt").toStdString();
  WriteLog("other.txt", NumberedFrames(1, 2));
  std::filesystem::rename(PathIn("other.txt").toStdString(), path);
  window_.findChild<LogFollower*>()->ReadNow();  // sees the log replaced: a reopen is due
  // The export keeps the window busy until the due reopen has found it busy.
  ExportCsvAfterDueEvents();
  ASSERT_FALSE(window_.IsBusy());

  const QString chosen = WriteLog("chosen.txt", NumberedFrames(1, 5));
  Open(chosen);
  // A look later, a reopen that waited would have come.
  bool looked = false;
  QTimer::singleShot(kFollowLookInterval, [&] { looked = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return looked; }));
  EXPECT_EQ(Text("Text3_1"), chosen);
  EXPECT_EQ(Selector()->count(), 5);
}

// A log replaced or shrunk just before an export is read again once the export has ended, not
// while the export's threads read its frames.
TEST_F(LogWatchTest, ALogChangedAsAnExportBeginsIsOpenedAgainOnceTheExportEnds) {
  const std::string path = PathIn("pass.txt").toStdString();
  const struct {
    const char* what;
    std::function<void()> change;
    std::size_t frames;
  } cases[] = {
      {"replaced",
       [&] {
         WriteLog("other.txt", NumberedFrames(1, 2));
         std::filesystem::rename(PathIn("other.txt").toStdString(), path);
       },
       2},
      {"shrunk", [&] { WriteFile(PathIn("pass.txt"), NumberedFrames(1, 1)); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLog(NumberedFrames(1, 4));
    Follow(true);
    c.change();
    window_.findChild<LogFollower*>()->ReadNow();  // sees the change: a reopen is due
    LogDocument& document = window_.Document();
    bool askedWhileHeld = false;
    const QMetaObject::Connection asked =
        QObject::connect(&document, &LogDocument::readAgainNeeded,
                         [&] { askedWhileHeld = askedWhileHeld || document.FramesAreHeld(); });
    ExportCsvAfterDueEvents();
    EXPECT_FALSE(askedWhileHeld);
    EXPECT_TRUE(WaitForFrames(c.frames));
    QObject::disconnect(asked);
    Follow(false);
  }
}

}  // namespace
}  // namespace tolvane::testing
