/*
 * Checks that dropping files on the main window opens a log the way the Open command does, and
 * that the window refuses what it cannot open. LogDropTest sends a drag-enter event and then a
 * drop event, with the scripted dialogs recording any drop messages. It covers several files,
 * folders, non-file URLs, plain text and file names that are not valid UTF-8. DropDuringScanTest
 * wraps the scan so that its first progress report sends a drop back to the window while the scan
 * is still running.
 */
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "command_line_log.h"
#include "season/season_window.h"
#include "season_document.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

class LogDropTest : public ScanRecordingTest {
 protected:
  // Drags `data` over `target` and drops it there, as a file manager does while Shift asks for
  // a move; returns whether the window took the drag, and checks it took the drop as a copy.
  bool DragAndDrop(QWidget* target, const QMimeData& data) {
    // Any point inside the widget will do; the drop is judged by its data and the window's state,
    // not by where it lands.
    const QPointF point(4, 4);
    // Copy, move and link are all offered, and Shift is held, so the window must choose copy
    // itself; the checks below confirm it does.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(point.toPoint(), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &enter);
    // A real drag sends no drop after a refused enter, so neither does this one.
    if (!enter.isAccepted()) return false;
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(point, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    return drop.isAccepted();
  }
  bool DropUrls(const QList<QUrl>& urls, QWidget* target = nullptr) {
    QMimeData data;
    data.setUrls(urls);
    // By default the drop goes to the read-only value box Text1_0, which passes it on to the
    // window.
    return DragAndDrop(target != nullptr ? target : Find<QLineEdit>("Text1_0"), data);
  }
  QUrl FileUrl(const QString& path) const { return QUrl::fromLocalFile(path); }
};

// A read-only value box takes no drop of its own: the window takes it.
TEST_F(LogDropTest, ALogDroppedAnywhereOnTheWindowOpensAsTheOpenCommandOpensIt) {
  const QString path = WriteLog("pass.txt", NumberedLog(12));

  // Each target must open the log once more, which shows that the value box, the chart and the
  // bare window all lead to the same handler.
  for (QWidget* target : {static_cast<QWidget*>(Find<QLineEdit>("Text1_0")),
                          static_cast<QWidget*>(Chart()), static_cast<QWidget*>(&window_)}) {
    // The count is taken before the drop because the open finishes later; the eventual check waits
    // for exactly one more scan.
    const std::size_t opened = scannedLogs_.size();
    ASSERT_TRUE(DropUrls({FileUrl(path)}, target)) << target->objectName().toStdString();
    ASSERT_EVENTUALLY_EQ(scannedLogs_.size(), opened + 1);
  }

  EXPECT_EQ(scannedLogs_.back(), path);
  EXPECT_EQ(Text("Text3_1"), path);
  EXPECT_EQ(Selector()->count(), 12);
  EXPECT_EQ(Text("Text2"), "#1/12");
  EXPECT_EQ(Chart()->RowCount(), 12u);
  // An rfind at position 0 checks that the report written beside the log begins with the decoder's
  // header.
  EXPECT_EQ(ReadFile(PathIn("pass.tlm")).rfind("Tolvane-1 Telemetry Decoder", 0), 0u);
  EXPECT_TRUE(script_->dropMessages.empty());
}

TEST_F(LogDropTest, OnlyTheFirstOfSeveralFilesOpensAndOthersThanFilesAreRefused) {
  const QString first = WriteLog("first.txt", NumberedLog(3));
  const QString second = WriteLog("second.txt", NumberedLog(4));
  QDir(dir_.path()).mkdir("logs");
  const QString folder = PathIn("logs");
  const struct {
    QList<QUrl> urls;
    QString opened;  // empty: nothing opened
    QString message;
  } drops[] = {
      {{FileUrl(first), FileUrl(second), FileUrl(folder)},
       first,
       QStringLiteral("One log is opened at a time: \"%1\", the first of the 3 files dropped, "
                      "was opened")
           .arg(first)},
      {{FileUrl(folder), FileUrl(first)},
       {},
       QStringLiteral("\"%1\" is a folder: drop a log file to open it").arg(folder)},
      {{QUrl("https://example.org/pass.txt")},
       {},
       "\"https://example.org/pass.txt\" is not a file on this computer, so it cannot be opened"},
  };
  for (const auto& drop : drops) {
    SCOPED_TRACE(drop.message.toStdString());
    // Both records are cleared, so each case sees only what its own drop caused.
    scannedLogs_.clear();
    script_->dropMessages.clear();

    ASSERT_TRUE(DropUrls(drop.urls));

    ASSERT_EVENTUALLY_EQ(script_->dropMessages.size(), 1u);
    EXPECT_EQ(script_->dropMessages[0], drop.message);
    if (drop.opened.isEmpty()) {
      EXPECT_TRUE(scannedLogs_.empty());
    } else {
      EXPECT_EQ(scannedLogs_, std::vector<QString>{drop.opened});
      EXPECT_EQ(Text("Text3_1"), drop.opened);
    }
  }
}

// A log whose file name is not UTF-8 (an old log from another computer) opens by every road: the
// Open dialog's, a drop's and the command line's, which carry the name's bytes; the path box
// shows it with the replacement character.
TEST_F(LogDropTest, ALogWhoseNameIsNotUtf8OpensByEveryRoad) {
  const std::string folder = Native(dir_.path());
  // The lone 0xE9 byte makes this name invalid as UTF-8, so it cannot survive a round trip through
  // a QString.
  const std::string log = folder + "/caf\xE9.txt";
  const std::string report = folder + "/caf\xE9.tlm";
  std::ofstream(log, std::ios::binary) << NumberedLog(12);
  // The temporary folder cannot remove files it cannot name.
  const struct RemovedAtEnd {
    std::vector<std::string> files;
    // The files are removed by their raw byte names, which is the only way to reach them.
    ~RemovedAtEnd() {
      for (const std::string& file : files) std::filesystem::remove(file);
    }
  } removedAtEnd{{log, report}};
  // The path box is expected to show the bad byte as U+FFFD.
  const QString shown = dir_.path() + QStringLiteral("/caf\uFFFD.txt");
  const QString startFolder = QDir::currentPath();
  const struct {
    const char* road;
    std::function<void()> open;
  } roads[] = {
      {"the Open dialog",
       [&] {
         script_->logChoices.push_back(log);
         Action("MenuTextFileOpen")->trigger();
       }},
      {"a drop",
       [&] {
         // Percent-encoding the raw bytes, keeping only '/', lets the URL carry the 0xE9 byte
         // itself rather than a UTF-8 re-encoding of it.
         const QByteArray address = QByteArray::fromStdString(log).toPercentEncoding("/");
         ASSERT_TRUE(DropUrls({QUrl::fromEncoded("file://" + address)}));
       }},
      {"the command line",
       [&] {
         ASSERT_TRUE(QDir::setCurrent(dir_.path()));
         // This relative name resolves against the folder set on the line above.
         OpenCommandLineLog(window_, "caf\xE9.txt");
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    // The report is deleted before each road, so the exists check afterwards proves that this road
    // wrote it.
    std::filesystem::remove(report);
    const std::size_t opened = scannedLogs_.size();
    road.open();
    ASSERT_EVENTUALLY_EQ(scannedLogs_.size(), opened + 1);
    // This runs even when an ASSERT inside the lambda fails, because that ASSERT returns only from
    // the lambda, so the working folder is always restored.
    QDir::setCurrent(startFolder);
    EXPECT_TRUE(script_->logWarnings.isEmpty()) << script_->logWarnings.join('\n').toStdString();
    EXPECT_EQ(Text("Text3_1"), shown);
    EXPECT_EQ(Selector()->count(), 12);
    EXPECT_TRUE(std::filesystem::exists(report));
  }
}

TEST_F(LogDropTest, SeveralFilesOrAFolderDroppedOpenAsASeason) {
  const QString first = WriteLog("pass10.txt", NumberedLog(3));
  const QString second = WriteLog("pass9.txt", NumberedLog(4));
  for (const QList<QUrl>& dropped :
       {QList<QUrl>{FileUrl(first), FileUrl(second)}, QList<QUrl>{FileUrl(dir_.path())}}) {
    // Season windows left by the previous drop are deleted first, so the findChild below can only
    // find the new one.
    for (SeasonWindow* open : window_.findChildren<SeasonWindow*>()) delete open;
    ASSERT_TRUE(DropUrls(dropped));
    ASSERT_EVENTUALLY(window_.findChild<SeasonWindow*>() != nullptr);
    const std::vector<SeasonLog>& logs = window_.findChild<SeasonWindow*>()->Document().Logs();
    ASSERT_EQ(logs.size(), 2u);
    // The first log is pass9 rather than pass10, so the season compares numbers in file names by
    // value, not by character.
    EXPECT_EQ(QString::fromStdString(logs[0].path), second);
    EXPECT_TRUE(scannedLogs_.empty());  // the main window's log is left as it was
    EXPECT_TRUE(script_->dropMessages.empty());
  }
}

TEST_F(LogDropTest, ADragWithoutFilesIsNotTaken) {
  QMimeData text;
  // Text that happens to hold a path is not a file URL and must be refused at the drag-enter.
  text.setText(WriteLog("pass.txt", NumberedLog(3)));
  EXPECT_FALSE(DragAndDrop(Find<QLineEdit>("Text1_0"), text));
}

// Opens logs through the real scan and drops another log while the first one's scan runs.
class DropDuringScanTest : public WindowTest {
 protected:
  DropDuringScanTest()
      : WindowTest([this](const std::string& path, FrameStore& store, const ScanOptions& options) {
          ++scans_;
          ScanOptions watched = options;
          watched.progress = [this, &options](std::uint64_t bytesRead, std::uint64_t fileSize) {
            if (!dropped_) {
              dropped_ = true;
              // The progress callback runs off the window's thread, so the drop is run on the
              // window's thread; BlockingQueuedConnection makes the scan wait until it has been
              // handled.
              QMetaObject::invokeMethod(
                  &window_, [this] { DropDuringScan(); }, Qt::BlockingQueuedConnection);
            }
            // The window's own progress handler is still called, so the scan carries on as usual.
            return options.progress(bytesRead, fileSize);
          };
          return ScanLog(path, store, watched);
        }) {}

  void DropDuringScan() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(WriteLog("other.txt", NumberedLog(3)))});
    const Qt::DropActions actions = Qt::CopyAction;
    QDragEnterEvent enter(QPoint(4, 4), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &enter);
    // While a scan runs, the drag must be refused as early as the enter event.
    EXPECT_FALSE(enter.isAccepted());
    // Should a drop arrive all the same, it opens nothing either.
    QDropEvent drop(QPointF(4, 4), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &drop);
    EXPECT_FALSE(drop.isAccepted());
    // A direct open call is also expected to do nothing; scans_ staying at 1 shows this.
    window_.OpenLog(Native(PathIn("other.txt")));
  }

  int scans_ = 0;
  bool dropped_ = false;
};

TEST_F(DropDuringScanTest, NothingIsOpenedWhileAScanRuns) {
  // The hour-long delay keeps the delayed progress display from appearing during the test.
  window_.SetProgressDelay(std::chrono::hours(1));
  const QString path = WriteLog("season.txt", NumberedLog(40000));

  Open(path);
  // Queued work, such as a deferred open from the drop, gets its chance to run before the checks
  // below.
  QCoreApplication::processEvents();  // anything queued meanwhile

  // This confirms that progress was actually reported, so the drop really happened mid-scan.
  ASSERT_TRUE(dropped_);
  EXPECT_EQ(scans_, 1);
  EXPECT_EQ(Text("Text3_1"), path);
  EXPECT_EQ(Selector()->count(), 40000);
  EXPECT_TRUE(script_->dropMessages.empty());
}

}  // namespace
}  // namespace tolvane::testing
