#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "chart/chart_explorer.h"
#include "chart/chart_window.h"
#include "frame_table/frame_table_window.h"
#include "season/season_window.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

class SettingsTest : public WindowTest {
 protected:
  // The texts of File > Open Recent as the menu shows them, with whether each can be chosen.
  static QStringList RecentEntries(Form1& window) {
    auto* menu = window.findChild<QMenu*>(QStringLiteral("MenuFileOpenRecent"));
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) break;
      entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" [off]"));
    }
    return entries;
  }
};

// The logs and seasons opened are offered again in the next run, newest first; one gone is shown
// as missing and can be removed.
TEST_F(SettingsTest, OpenRecentOffersWhatWasOpenedInTheRunsBefore) {
  const QString log = WriteLog("pass1.txt", NumberedLog(3));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("season"));
  WriteLog("season/pass2.txt", NumberedLog(4));
  Open(log);
  window_.OpenSeason({Native(PathIn("season"))});
  Open(log);  // opened again, it becomes the newest once more

  Form1 next(std::make_unique<ScriptedDialogs>(script_));
  EXPECT_EQ(RecentEntries(next), QStringList({log, "Season: " + PathIn("season")}));

  ASSERT_TRUE(QFile::remove(log));
  EXPECT_EQ(RecentEntries(next),
            QStringList({log + " (missing) [off]", "Season: " + PathIn("season")}));
  next.findChild<QAction*>(QStringLiteral("MenuRecentRemoveMissing"))->trigger();
  EXPECT_EQ(RecentEntries(next), QStringList({"Season: " + PathIn("season")}));

  next.findChild<QMenu*>(QStringLiteral("MenuFileOpenRecent"))->actions().front()->trigger();
  ASSERT_NE(next.findChild<SeasonWindow*>(), nullptr);
  EXPECT_EQ(next.findChild<SeasonWindow*>()->Document().Logs().size(), 1u);
}

// The chart window opens again with the channels and the axis chosen last, and the chart and
// table windows where they were left.
TEST_F(SettingsTest, WindowsOpenAgainAsTheyWereLeft) {
  Open(WriteLog("timed.txt",
                SolarLine("2026-11-28 08:00:00", 10) + SolarLine("2026-11-28 08:00:10", 20)));
  Action("MenuChartWindow")->trigger();
  ChartWindow* chart = window_.findChild<ChartExplorer*>()->Window();
  chart->findChild<QListWidget*>(QStringLiteral("ChartChannels"))
      ->item(2)
      ->setCheckState(Qt::Checked);
  chart->findChild<QRadioButton*>(QStringLiteral("ChartAxisTime"))->click();
  window_.OpenFrameTable();
  const QRect chartPlace(60, 70, 760, 600);
  const QRect tablePlace(90, 100, 700, 480);
  chart->setGeometry(chartPlace);
  window_.FrameTable()->setGeometry(tablePlace);
  chart->show();
  chart->close();
  window_.FrameTable()->close();

  Form1 next(std::make_unique<ScriptedDialogs>(script_));
  next.OpenLog(Native(PathIn("timed.txt")));
  next.findChild<QAction*>(QStringLiteral("MenuChartWindow"))->trigger();
  ChartWindow* again = next.findChild<ChartExplorer*>()->Window();
  EXPECT_EQ(again->ShownChannels(), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(again->findChild<QRadioButton*>(QStringLiteral("ChartAxisTime"))->isChecked());
  EXPECT_EQ(again->size(), chartPlace.size());
  next.OpenFrameTable();
  EXPECT_EQ(next.FrameTable()->size(), tablePlace.size());
}

// A settings file that cannot be read or written is told once, and the program goes on.
TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenIsToldOnce) {
  ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));  // a folder where the file should be
  const QString log = WriteLog("pass1.txt", NumberedLog(3));
  Open(log);
  Open(log);
  EXPECT_EQ(Selector()->count(), 3);
  ASSERT_EVENTUALLY_EQ(script_->settingsWarnings.size(), 1);
  QCoreApplication::processEvents();  // nothing more is told
  EXPECT_EQ(script_->settingsWarnings.size(), 1);
  EXPECT_TRUE(script_->settingsWarnings[0].contains(SettingsFilePath()));
  ASSERT_TRUE(QDir(SettingsFilePath()).removeRecursively());
}

}  // namespace
}  // namespace tolvane::testing
