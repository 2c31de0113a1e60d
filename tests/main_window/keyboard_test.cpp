/*
 * Drives the main window through the keyboard: key presses go to whatever widget has the focus,
 * and each test checks what follows, such as menu mnemonics, shortcuts, the tab order, chart keys,
 * page keys and the Go to Frame question. Most tests open a numbered log first through OpenFrames
 * and check the frame shown with ExpectEntryShown. Questions to the user are scripted by queuing
 * answers in script_, except in the last test, which drives a real desktop dialog. SetUp must
 * leave the window active before any key is sent.
 */
#include <qcustomplot.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <vector>

#include <qcustomplot.h>

#include <QPointer>
#include <algorithm>

#include "chart/chart_window.h"
#include "chart/plot_explorer.h"
#include "ui/common/spoken_notice.h"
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
    // An ASSERT in SetUp stops the test here, so no key is sent to a window that never became
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Falls back to the window when nothing has the focus, because keyClick needs a target widget.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window_, static_cast<Qt::Key>(key), modifiers);
  }

  QString OpenFrames(int frames) {
    // The file name carries the frame count, so each size opened in one test gets a file of its
    // own.
    const QString path = WriteLog(QStringLiteral("pass%1.txt").arg(frames), NumberedLog(frames));
    Open(path);
    return path;
  }

  // The selection behaviour ran for `entry`: the indicator tells it and the frame is shown.
  void ExpectEntryShown(int entry, int entries) {
    EXPECT_EQ(Selector()->currentIndex(), entry);
    // Text2 is 1-based, so entry 4 of 12 reads "#5/12"; the value boxes are then compared with
    // NumberedFrame of the same 1-based number.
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
    // mnemonic gives Alt plus the letter after the ampersand in the title, so each menu's title
    // must mark the letter that the test then presses.
    EXPECT_EQ(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | m.letter));
    Press(m.letter, Qt::AltModifier);
    // The menu pops up after the key event has been handled, so the test waits; closing it keeps
    // the next Alt press from going into this open menu.
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << m.menu;
    menu->close();
  }
  EXPECT_EQ(Shown(Action("MnuInfo")->text()), "Info");
  EXPECT_EQ(QKeySequence::mnemonic(Action("MnuInfo")->text()), QKeySequence(Qt::ALT | Qt::Key_I));
  Press(Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(infoRequests.count(), 1);
}

// Every item of every menu has a letter of its own that chooses it while the menu is open; the
// captions read as before.
TEST_F(KeyboardTest, EveryMenuItemHasALetterOfItsOwn) {
  OpenFrames(3);
  const struct {
    const char* menu;
    QStringList captions;
  } menus[] = {
      {"MnuFile",
       {"Open Text File", "Open Season…", "Open Recent", "Reload", "Export CSV…", "Go to Frame…",
        "Go to Time…", "Exit"}},
      {"MnuSettings", {"Write TLM File", "Follow Log", "Limits…"}},
      {"MnuView",
       {"Chart Window", "Frame Table", "Next Out of Limits", "Previous Out of Limits",
        "Next Out of Limits, Any Channel", "Previous Out of Limits, Any Channel", "Show All Frames",
        "Jump to Minimum", "Jump to Maximum", "Show Statistics", "Save Picture..."}},
  };
  for (const auto& m : menus) {
    SCOPED_TRACE(m.menu);
    QStringList captions;
    QList<QKeySequence> letters;
    for (QAction* item : Find<QMenu>(m.menu)->actions()) {
      // Separators are skipped so they neither count as captions nor fail the letter check.
      if (item->isSeparator()) continue;
      captions << Shown(item->text());
      const QKeySequence letter = QKeySequence::mnemonic(item->text());
      EXPECT_FALSE(letter.isEmpty()) << item->text().toStdString();
      // letters is reset for each menu, so a letter only has to be unique within its own menu.
      EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
      letters << letter;
    }
    EXPECT_EQ(captions, m.captions);
  }
  // X is Exit's letter, which AltFThenXExits relies on.
  EXPECT_EQ(Find<QAction>("MenuFileExit")->text(), "E&xit");

  // The chart's context menu, too.
  QCustomPlot& plot = Chart()->Plot();
  // A right click in the middle of the plot opens its context menu, which is then looked up by
  // object name among the plot's children.
  QTest::mouseClick(&plot, Qt::RightButton, {}, plot.axisRect()->rect().center());
  auto* chartMenu = plot.findChild<QMenu*>(QStringLiteral("ChartMenu"));
  ASSERT_NE(chartMenu, nullptr);
  QList<QKeySequence> letters;
  for (QAction* item : chartMenu->actions()) {
    if (item->isSeparator()) continue;
    const QKeySequence letter = QKeySequence::mnemonic(item->text());
    EXPECT_FALSE(letter.isEmpty() || letters.contains(letter)) << item->text().toStdString();
    letters << letter;
  }
  chartMenu->close();
}

TEST_F(KeyboardTest, AltFThenXExits) {
  Press(Qt::Key_F, Qt::AltModifier);
  auto* file = Find<QMenu>("MnuFile");
  ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
  // With File open, X chooses Exit, and the window is hidden afterwards.
  QTest::keyClick(file, Qt::Key_X);
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(KeyboardTest, ControlKeysOpenALogGoToAFrameOrATimeAndExit) {
  script_->logChoices.push_back(Native(WriteLog("pass.txt", NumberedLog(12))));
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Selector()->count(), 12);

  script_->fieldAnswers.push_back("5");
  Press(Qt::Key_G, Qt::ControlModifier);
  ExpectEntryShown(4, 12);

  // Entry 4 was shown before this, so landing on entry 0 proves the search starts from the first
  // frame and not from the frame shown.
  script_->fieldAnswers.push_back("2026-12-01 10:00:00");  // every frame's time
  Press(Qt::Key_T, Qt::ControlModifier);
  ExpectEntryShown(0, 12);

  Press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(KeyboardTest, TabRunsThroughTheTopRowTheChannelsTheStatusAndTheChart) {
  OpenFrames(3);
  // Starting at the selector makes Combo1 the first name that is visited.
  Selector()->setFocus();
  QStringList expected = {"Combo1", "Text2", "Text3_0", "Text3_1"};
  for (int channel = 0; channel <= 10; ++channel)
    expected << QStringLiteral("Option1_%1").arg(channel)
             << QStringLiteral("Text1_%1").arg(channel);
  expected << "Text3_2"
           << "chart";
  const auto focusName = [this] {
    QWidget* focus = QApplication::focusWidget();
    // The plot is matched by its address and recorded as "chart".
    return focus == &Chart()->Plot() ? QStringLiteral("chart") : focus->objectName();
  };
  QStringList visited;
  // The focus is recorded before each press: 4 top-row stops, 22 channel stops (11 channels, each
  // a radio button and a text box) and 2 more make 28, and the 28th press wraps around.
  for (qsizetype press = 0; press < expected.size(); ++press) {
    visited << focusName();
    Press(Qt::Key_Tab);
  }
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(focusName(), "Combo1");  // round again

  QStringList back;
  for (qsizetype press = 0; press < expected.size(); ++press) {
    // Going backwards from Combo1, the first stop is chart; prepending each stop turns the
    // backward walk into forward order, so it matches only if Backtab retraces Tab exactly.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    back.prepend(focusName());
  }
  EXPECT_EQ(back, expected);
  // Text1_0 stays a tab stop even though it is read-only.
  EXPECT_TRUE(Find<QLineEdit>("Text1_0")->isReadOnly());
}

TEST_F(KeyboardTest, AfterAnOpenTheWindowIsActiveWithTheFrameSelectorFocused) {
  OpenFrames(3);
  // The focus is moved away from the selector first, so the later check shows that opening a log
  // puts it back there.
  Find<QRadioButton>("Option1_3")->setFocus();
  script_->logChoices.push_back(Native(WriteLog("again.txt", NumberedLog(4))));
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Selector()->count(), 4);
  // The file dialog could leave another window active, so this checks that the main window regains
  // activation.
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
  // Text3_2 is the last stop before the chart in the tab order, so one Tab focuses the plot.
  Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &plot);
  // The focus frame is found as a visible direct child of the plot that lets mouse events through.
  const auto shownFrames = plot.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  EXPECT_TRUE(std::any_of(shownFrames.begin(), shownFrames.end(), [](QWidget* child) {
    return child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents);
  })) << "no focus frame shown";

  // Traced from entry 2 of 5: Right goes to 3 and then 4, a further Right stays at the last entry,
  // Left goes back to 3 and 2, and Home is expected to leave it at 2.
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
  // Only actions that have a shortcut are listed, in menu order, so Chart Window, Frame Table and
  // Open Recent-like items without keys drop out.
  for (const QAction* action : view->actions())
    if (!action->shortcut().isEmpty())
      commands << Shown(action->text()) + " " + action->shortcut().toString();
  EXPECT_EQ(commands, (QStringList{"Next Out of Limits F3", "Previous Out of Limits Shift+F3",
                                   "Next Out of Limits, Any Channel Ctrl+F3",
                                   "Previous Out of Limits, Any Channel Ctrl+Shift+F3",
                                   "Show All Frames Ctrl+0", "Jump to Minimum Ctrl+Down",
                                   "Jump to Maximum Ctrl+Up", "Show Statistics Ctrl+I",
                                   "Save Picture... Ctrl+S"}));
  // With the focus back on the selector, Ctrl+Up and Ctrl+Down must still reach the View commands.
  Selector()->setFocus();
  const PlotExplorer& explorer = *plot.findChild<PlotExplorer*>();
  Press(Qt::Key_Up, Qt::ControlModifier);
  // maximumRow and minimumRow are 1-based, hence the +1 on the 0-based index.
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
  // Alternate shortcuts count as well; a key held by n actions fails n times.
  for (const QAction* action : window_.findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString();
  for (const QString& key : keys) EXPECT_EQ(keys.count(key), 1) << key.toStdString();
}

TEST_F(KeyboardTest, EscapeClosesTheChartWindow) {
  OpenFrames(3);
  Action("MenuChartWindow")->trigger();
  // The QPointer goes null when the chart window is deleted, which the final wait relies on:
  // Escape has to destroy the window, not merely hide it.
  QPointer<QWidget> chartWindow = Find<QWidget>("ChartWindow");
  ASSERT_TRUE(QTest::qWaitForWindowActive(chartWindow));
  // Being exposed and active is not enough; the application's active window must also be the chart
  // window before Escape is sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == chartWindow; }));
  EXPECT_EQ(QApplication::focusWidget(), &static_cast<ChartWindow*>(chartWindow.data())->Plot());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chartWindow.isNull(); }));
}

TEST_F(KeyboardTest, PageKeysMoveByATenthOfTheFramesAndHomeAndEndToTheEnds) {
  // The step is a tenth of the frames, but at least 1: 5→1, 12→1, 25→2, 1000→100; with 25 frames
  // the entries go 2, 4, 2, 24, then stay at 24, then 22, 0, and stay at 0.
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

QString NoFrame(const char* typed) {
  // The range 1 to 12 is fixed in the text and matches the 12-frame log the Go to Frame test
  // opens.
  return QStringLiteral("There is no frame \"%1\": this log's frames are numbered 1 to 12.")
      .arg(QLatin1String(typed));
}

// The question starts from the frame shown; a number that names no frame is told and the
// question stays until the user names one or cancels.
TEST_F(KeyboardTest, GoToFrameStartsFromTheFrameShownAndAsksUntilAFrameExists) {
  EXPECT_FALSE(Action("MenuGoToFrame")->isEnabled());  // no frames yet
  OpenFrames(12);
  ASSERT_TRUE(Action("MenuGoToFrame")->isEnabled());
  // The selection is at entry 2, so the first question offers "3", the 1-based number.
  Selector()->setCurrentIndex(2);
  const struct {
    std::vector<const char*> typed;  // OK after each; an empty text cancels
    const char* offered;             // the frame the question starts from
    int entry;                       // the entry selected afterwards
    QStringList problems;            // what the user is told beside the field
  } questions[] = {
      {{"7"}, "3", 6, {}},
      {{" 12 "}, "7", 11, {}},
      {{""}, "12", 11, {}},
      {{"13", "0", "-3", "seven", "1"},
       "12",
       0,
       {NoFrame("13"), NoFrame("0"), NoFrame("-3"), NoFrame("seven")}},
      {{"13", ""}, "1", 0, {NoFrame("13")}},
  };
  for (const auto& q : questions) {
    SCOPED_TRACE(q.typed.front());
    // Every answer is queued up front; the rejected ones come back as problems while the question
    // stays open, yet only one offer is recorded per trigger.
    for (const char* typed : q.typed) script_->fieldAnswers.push_back(typed);
    script_->fieldOffers.clear();
    script_->fieldProblems.clear();
    Action("MenuGoToFrame")->trigger();
    ExpectEntryShown(q.entry, 12);
    EXPECT_EQ(script_->fieldOffers, QStringList{q.offered});
    EXPECT_EQ(script_->fieldProblems, q.problems);
  }
  // Each trigger asks once, so the five questions give five identical prompts.
  EXPECT_EQ(script_->fieldPrompts,
            QStringList(std::size(questions), QStringLiteral("Frame number, 1 to 12:")));

  // A log that holds only a chatter line has no frames, so the command is disabled again.
  Open(WriteLog("quiet.txt", ChatterLine(1)));
  EXPECT_FALSE(Action("MenuGoToFrame")->isEnabled());
}

// The desktop's dialog: the frame shown is filled in and selected, so that typing replaces it; a
// wrong number stays in the field, selected, with what is wrong beside it.
TEST_F(KeyboardTest, GoToFrameDialogKeepsAWrongNumberBesideTheField) {
  // Real desktop dialogs are used in place of the scripted answers.
  DesktopDialogs dialogs;
  QStringList seen;
  const auto typeAndPressOk = [this, &seen](const QString& typed) {
    auto* dialog = window_.findChild<QDialog*>(QStringLiteral("GoToFrameDialog"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("FrameNumber"));
    auto* problem = dialog->findChild<QLabel*>(QStringLiteral("FrameNumberProblem"));
    // The first record is "3", the offer already selected; after the rejection the typed "13" is
    // still selected, so typing "5" replaces it.
    seen << field->selectedText();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    seen << (dialog->isVisible() ? "open: " + problem->text() : QStringLiteral("closed"));
    if (dialog->isVisible()) {  // spoken, and tied to the field
      EXPECT_EQ(field->accessibleDescription(), problem->text());
      EXPECT_EQ(dialog->findChild<SpokenNotice*>()->Text(), problem->text());
    }
    const QRect fieldPlace(field->mapTo(dialog, QPoint(0, 0)), field->size());
    const QRect problemPlace(problem->mapTo(dialog, QPoint(0, 0)), problem->size());
    // Beside means the problem label starts right of the field's right edge, both measured in the
    // dialog's coordinates; otherwise "not beside" spoils the expected list.
    if (dialog->isVisible() && problemPlace.left() < fieldPlace.right()) seen << "not beside";
  };
  // AskInField returns only once the dialog closes, so the typing is queued and runs from inside
  // its event loop.
  QTimer::singleShot(0, &window_, [&] {
    typeAndPressOk(QStringLiteral("13"));
    typeAndPressOk(QStringLiteral("5"));
  });
  const QString answer = dialogs.AskInField(
      &window_, {"Go to Frame", "Frame number, 1 to 12:", "3", "GoToFrameDialog", "FrameNumber"},
      [](const QString& typed) { return typed == "13" ? NoFrame("13") : QString(); });
  EXPECT_EQ(answer, "5");
  // The trace: "3" selected, 13 rejected with the dialog still open, "13" selected, then 5
  // accepted and the dialog closed.
  EXPECT_EQ(seen, (QStringList{"3", "open: " + NoFrame("13"), "13", "closed"}));
}

}  // namespace
}  // namespace tolvane::testing
