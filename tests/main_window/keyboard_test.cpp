#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <qcustomplot.h>

#include <QPointer>
#include <algorithm>

#include "chart/chart_window.h"
#include "chart/plot_explorer.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Drives the window as a user at the keyboard does: it is shown and active, and keys go to the
// widget with the focus.
class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window_, static_cast<Qt::Key>(key), modifiers);
  }

  QString OpenFrames(int frames) {
    const QString path = WriteLog(QStringLiteral("pass%1.txt").arg(frames), NumberedLog(frames));
    Open(path);
    return path;
  }

  // The selection behaviour ran for `entry`: the indicator tells it and the frame is shown.
  void ExpectEntryShown(int entry, int entries) {
    EXPECT_EQ(Selector()->currentIndex(), entry);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/%2").arg(entry + 1).arg(entries));
    const FrameFields fields = NumberedFrame(static_cast<std::size_t>(entry) + 1);
    EXPECT_EQ(ValueBox(0), QString::number(fields.solarCharge));
    EXPECT_EQ(ValueBox(6), QString::number(fields.temperatures[2]));
  }
};

TEST_F(KeyboardTest, MenusOpenWithAltAndTheirFirstLetter) {
  QSignalSpy infoRequests(&window_, &Form1::infoRequested);
  const struct {
    const char* menu;
    const char* caption;
    Qt::Key letter;
  } menus[] = {{"MnuFile", "File", Qt::Key_F}, {"MnuSettings", "Settings", Qt::Key_S}};
  for (const auto& m : menus) {
    auto* menu = Find<QMenu>(m.menu);
    EXPECT_EQ(Shown(menu->title()), m.caption);
    EXPECT_EQ(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | m.letter));
    Press(m.letter, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << m.menu;
    menu->close();
  }
  EXPECT_EQ(Shown(Action("MnuInfo")->text()), "Info");
  EXPECT_EQ(QKeySequence::mnemonic(Action("MnuInfo")->text()), QKeySequence(Qt::ALT | Qt::Key_I));
  Press(Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(infoRequests.count(), 1);
}

TEST_F(KeyboardTest, ControlKeysOpenALogGoToAFrameAndExit) {
  script_->logChoices.push_back(WriteLog("pass.txt", NumberedLog(12)));
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Selector()->count(), 12);

  script_->frameAnswers.push_back("5");
  Press(Qt::Key_G, Qt::ControlModifier);
  ExpectEntryShown(4, 12);

  Press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(KeyboardTest, TabRunsThroughTheTopRowTheChannelsTheStatusAndTheChart) {
  OpenFrames(3);
  Selector()->setFocus();
  QStringList expected = {"Combo1", "Text2", "Text3_0", "Text3_1"};
  for (int channel = 0; channel <= 10; ++channel)
    expected << QStringLiteral("Option1_%1").arg(channel)
             << QStringLiteral("Text1_%1").arg(channel);
  expected << "Text3_2"
           << "chart";
  const auto focusName = [this] {
    QWidget* focus = QApplication::focusWidget();
    return focus == &Chart()->Plot() ? QStringLiteral("chart") : focus->objectName();
  };
  QStringList visited;
  for (qsizetype press = 0; press < expected.size(); ++press) {
    visited << focusName();
    Press(Qt::Key_Tab);
  }
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(focusName(), "Combo1");  // round again

  QStringList back;
  for (qsizetype press = 0; press < expected.size(); ++press) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    back.prepend(focusName());
  }
  EXPECT_EQ(back, expected);
  EXPECT_TRUE(Find<QLineEdit>("Text1_0")->isReadOnly());
}

TEST_F(KeyboardTest, AfterAnOpenTheWindowIsActiveWithTheFrameSelectorFocused) {
  OpenFrames(3);
  Find<QRadioButton>("Option1_3")->setFocus();
  script_->logChoices.push_back(WriteLog("again.txt", NumberedLog(4)));
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Selector()->count(), 4);
  EXPECT_EQ(QApplication::activeWindow(), &window_);
  EXPECT_EQ(QApplication::focusWidget(), Selector());
}

// The focused chart shows a frame; Left and Right choose the neighbouring frames and stop at the
// ends; the View menu's chart commands work by their keys.
TEST_F(KeyboardTest, TheFocusedChartMovesTheFrameAndItsCommandsHaveKeys) {
  OpenFrames(5);
  Selector()->setCurrentIndex(2);
  QCustomPlot& plot = Chart()->Plot();
  Find<QLineEdit>("Text3_2")->setFocus();
  Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &plot);
  const auto shownFrames = plot.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  EXPECT_TRUE(std::any_of(shownFrames.begin(), shownFrames.end(), [](QWidget* child) {
    return child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents);
  })) << "no focus frame shown";

  const struct {
    Qt::Key key;
    int entry;
  } presses[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Right, 4},
                 {Qt::Key_Left, 3},  {Qt::Key_Left, 2},  {Qt::Key_Home, 2}};
  for (const auto& press : presses) {
    Press(press.key);
    ExpectEntryShown(press.entry, 5);
  }

  const QMenu* view = Find<QMenu>("MnuView");
  QStringList commands;
  for (const QAction* action : view->actions())
    if (!action->shortcut().isEmpty())
      commands << Shown(action->text()) + " " + action->shortcut().toString();
  EXPECT_EQ(commands, (QStringList{"Show All Frames Ctrl+0", "Jump to Minimum Ctrl+Down",
                                   "Jump to Maximum Ctrl+Up", "Show Statistics Ctrl+I",
                                   "Save Picture... Ctrl+S"}));
  Selector()->setFocus();
  const PlotExplorer& explorer = *plot.findChild<PlotExplorer*>();
  Press(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(static_cast<std::size_t>(Selector()->currentIndex()) + 1,
            explorer.AllFrames(0).maximumRow);
  Press(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(static_cast<std::size_t>(Selector()->currentIndex()) + 1,
            explorer.AllFrames(0).minimumRow);
  Press(Qt::Key_I, Qt::ControlModifier);
  EXPECT_FALSE(Action("ChartShowStatistics")->isChecked());
}

// A key that two commands share triggers neither.
TEST_F(KeyboardTest, NoTwoCommandsOfTheWindowShareAKey) {
  QStringList keys;
  for (const QAction* action : window_.findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString();
  for (const QString& key : keys) EXPECT_EQ(keys.count(key), 1) << key.toStdString();
}

TEST_F(KeyboardTest, EscapeClosesTheChartWindow) {
  OpenFrames(3);
  Action("MenuChartWindow")->trigger();
  QPointer<QWidget> chartWindow = Find<QWidget>("ChartWindow");
  ASSERT_TRUE(QTest::qWaitForWindowActive(chartWindow));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == chartWindow; }));
  EXPECT_EQ(QApplication::focusWidget(), &static_cast<ChartWindow*>(chartWindow.data())->Plot());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chartWindow.isNull(); }));
}

TEST_F(KeyboardTest, PageKeysMoveByATenthOfTheFramesAndHomeAndEndToTheEnds) {
  const struct {
    int frames;
    int step;
  } logs[] = {{5, 1}, {12, 1}, {25, 2}, {1000, 100}};
  for (const auto& log : logs) {
    SCOPED_TRACE(log.frames);
    OpenFrames(log.frames);
    Selector()->setFocus();
    const int last = log.frames - 1;
    const struct {
      Qt::Key key;
      int entry;
    } presses[] = {{Qt::Key_PageDown, log.step},
                   {Qt::Key_PageDown, 2 * log.step},
                   {Qt::Key_PageUp, log.step},
                   {Qt::Key_End, last},
                   {Qt::Key_PageDown, last},
                   {Qt::Key_PageUp, last - log.step},
                   {Qt::Key_Home, 0},
                   {Qt::Key_PageUp, 0}};
    for (const auto& press : presses) {
      Press(press.key);
      ExpectEntryShown(press.entry, log.frames);
    }
  }
}

TEST_F(KeyboardTest, GoToFrameSelectsTheFrameOrSaysThereIsNone) {
  EXPECT_FALSE(Action("MenuGoToFrame")->isEnabled());  // no frames yet
  OpenFrames(12);
  ASSERT_TRUE(Action("MenuGoToFrame")->isEnabled());
  Selector()->setCurrentIndex(2);
  const struct {
    const char* answer;
    int entry;            // the entry selected afterwards
    const char* warning;  // what the user is told, if anything
  } answers[] = {
      {"7", 6, nullptr},
      {" 12 ", 11, nullptr},
      {"", 11, nullptr},  // cancelled
      {"13", 11, "There is no frame \"13\": this log's frames are numbered 1 to 12."},
      {"0", 11, "There is no frame \"0\": this log's frames are numbered 1 to 12."},
      {"-3", 11, "There is no frame \"-3\": this log's frames are numbered 1 to 12."},
      {"seven", 11, "There is no frame \"seven\": this log's frames are numbered 1 to 12."},
      {"1", 0, nullptr},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    script_->frameAnswers.push_back(a.answer);
    script_->noSuchFrameWarnings.clear();
    Action("MenuGoToFrame")->trigger();
    ExpectEntryShown(a.entry, 12);
    EXPECT_EQ(script_->noSuchFrameWarnings,
              a.warning != nullptr ? QStringList{a.warning} : QStringList{});
  }
  EXPECT_EQ(script_->frameQuestions, std::vector<qulonglong>(std::size(answers), 12));

  Open(WriteLog("quiet.txt", ChatterLine(1)));
  EXPECT_FALSE(Action("MenuGoToFrame")->isEnabled());
}

}  // namespace
}  // namespace tolvane::testing
