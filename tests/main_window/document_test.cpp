#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "chart/picture_export.h"
#include "log_document.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

void Append(const QString& log, const std::string& bytes) {
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A window with its own document, beside the fixture's.
struct SecondWindow {
  std::shared_ptr<DialogScript> script = std::make_shared<DialogScript>();
  Form1 window{std::make_unique<ScriptedDialogs>(script)};

  void Open(const QString& path) {
    script->logChoices.push_back(Native(path));
    window.findChild<QAction*>("MenuTextFileOpen")->trigger();
  }
};

class DocumentTest : public WindowTest {
 protected:
  using WindowTest::WindowTest;

  // The window shows frames `first` to `last` of the numbered log, in rows from 1.
  static void ExpectShows(Form1& window, std::size_t first, std::size_t last) {
    auto* selector = window.findChild<QComboBox*>("Combo1");
    auto* chart = window.findChild<ChartGrid*>("MSChart1");
    const auto count = last - first + 1;
    ASSERT_EQ(selector->count(), static_cast<int>(count));
    ASSERT_EQ(chart->RowCount(), count);
    for (std::size_t row = 1; row <= count; ++row) {
      EXPECT_EQ(chart->CellValue(row),
                static_cast<float>(NumberedFrame(first + row - 1).solarCharge))
          << "row " << row;
    }
  }
};

TEST_F(DocumentTest, TwoLogsFollowedAtOnceEachInItsOwnDocumentAndWindow) {
  const QString first = WriteLog("first.txt", NumberedFrames(1, 3));
  const QString second = WriteLog("second.txt", NumberedFrames(101, 104));
  SecondWindow other;
  other.window.SetDecimalSeparator('.');
  Open(first);
  other.Open(second);
  Action("FollowLog")->setChecked(true);
  other.window.findChild<QAction*>("FollowLog")->setChecked(true);

  Append(first, NumberedFrames(4, 5));
  Append(second, NumberedFrames(105, 107));
  auto* otherSelector = other.window.findChild<QComboBox*>("Combo1");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Selector()->count() == 5 && otherSelector->count() == 7; }));

  EXPECT_EQ(window_.Document().Path(), first);
  EXPECT_EQ(other.window.Document().Path(), second);
  ExpectShows(window_, 1, 5);
  ExpectShows(other.window, 101, 107);
  EXPECT_EQ(Text("Text3_1"), first);
  EXPECT_EQ(other.window.findChild<QLineEdit*>("Text3_1")->text(), second);
}

// The after-scan sequence lets pending events in once a frame is shown: a Reload pressed and a
// log dropped meanwhile find the window busy, as during the scan, and open nothing inside the
// open that is finishing.
class OpenDuringFinishTest : public DocumentTest {
 protected:
  OpenDuringFinishTest()
      : DocumentTest(
            [this](const std::string& path, FrameStore& store, const ScanOptions& options) {
              scannedLogs_.push_back(QString::fromStdString(path));
              return ScanLog(path, store, options);
            }) {}

  // Whether the window takes a drag of `path`; drops it either way.
  bool Drop(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = Find<QLineEdit>("Text1_0");
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() || drop.isAccepted();
  }

  std::vector<QString> scannedLogs_;
};

TEST_F(OpenDuringFinishTest, AReloadAndADropDuringTheFinishOpenNothing) {
  const QString first = WriteLog("first.txt", NumberedFrames(1, 6));
  const QString dropped = WriteLog("dropped.txt", NumberedFrames(201, 203));
  window_.show();
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  bool queued = false;
  bool dropTaken = true;
  QObject::connect(Selector()->model(), &QAbstractItemModel::modelReset, &window_, [&] {
    if (queued || Selector()->count() == 0) return;
    queued = true;  // the after-scan sequence has begun
    QMetaObject::invokeMethod(
        &window_, [this] { QTest::keyClick(&window_, Qt::Key_F5); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &window_, [&] { dropTaken = Drop(dropped); }, Qt::QueuedConnection);
  });
  Open(first);
  ASSERT_TRUE(queued);
  QCoreApplication::processEvents();  // anything still queued

  EXPECT_FALSE(dropTaken);
  EXPECT_EQ(scannedLogs_, std::vector<QString>{first});
  EXPECT_TRUE(script_->dropMessages.empty());
  EXPECT_EQ(Text("Text3_1"), first);
  EXPECT_EQ(Text("Text2"), "#1/6");
  ExpectShows(window_, 1, 6);
  // Once the open has ended, both work again.
  ASSERT_TRUE(Drop(dropped));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text("Text3_1") == dropped; }));
  ExpectShows(window_, 201, 203);
}

// Opening a log shows its first frame once, found by the frame list's rule.
TEST_F(DocumentTest, OpeningALogShowsItsFirstFrameOnce) {
  QSignalSpy shown(&window_, &Form1::frameShown);
  Open(WriteLog("pass.txt", NumberedFrames(1, 4)));
  ASSERT_EQ(shown.count(), 1);
  EXPECT_EQ(shown.at(0).at(0).value<std::size_t>(), 1u);
  Selector()->setCurrentIndex(2);
  EXPECT_EQ(shown.last().at(0).value<std::size_t>(), 3u);
}

// Open, Reload and Exit keep the keys they always had, shown in the menu, and take the
// platform's standard keys too.
TEST_F(DocumentTest, CommandsTakeThePlatformsStandardKeysBesideTheirOwn) {
  const struct {
    const char* action;
    QKeySequence own;
    QKeySequence::StandardKey standard;
  } commands[] = {
      {"MenuTextFileOpen", QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence::Open},
      {"MenuFileReload", QKeySequence(Qt::Key_F5), QKeySequence::Refresh},
      {"MenuFileExit", QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit},
  };
  for (const auto& command : commands) {
    const QList<QKeySequence> keys = Action(command.action)->shortcuts();
    ASSERT_FALSE(keys.isEmpty()) << command.action;
    EXPECT_EQ(keys.front(), command.own) << command.action;
    EXPECT_EQ(Action(command.action)->shortcut(), command.own) << command.action;
    for (const QKeySequence& key : QKeySequence::keyBindings(command.standard)) {
      EXPECT_TRUE(keys.contains(key)) << command.action << " " << key.toString().toStdString();
    }
  }
}

// A saved picture is offered beside its log, named by the rule for every file beside a log.
TEST(PicturePathTest, IsNamedByTheRuleForFilesBesideTheLog) {
  const struct {
    const char* log;
    const char* what;
    const char* picture;
  } cases[] = {
      {"/logs/pass1.day2.txt", "Battery 1", "/logs/pass1 Battery 1.png"},
      {"/logs/.hidden.txt", "chart", "/logs/.hidden chart.png"},
      {"/logs/v1.2/pass", "chart", "/logs/v1.2/pass chart.png"},
      {"", "chart", "chart.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PicturePathBeside(QString::fromUtf8(c.log), QString::fromUtf8(c.what)),
              QString::fromUtf8(c.picture))
        << c.log;
  }
}

}  // namespace
}  // namespace tolvane::testing
