/*
 * Tests of the season window, which shows many logs at once as a table with one row per log and as
 * trend plots. Each test either builds a SeasonWindow directly from ReadSeason over logs written
 * into the fixture's folder, with ScriptedDialogs answering its dialogs, or opens one through the
 * main window's File > Open Season action. It then reads the table through the view's model,
 * drives the trends with keys, pointer and clicks, and catches frameChosen. Scripted answers in
 * script_ (seasonChoices, csvChoices) are queued before the action that asks for them, and the
 * warnings and titles it records are checked afterwards. In a followed folder, changes show up
 * only after the window's watch and follower have run, so the helpers poll with QTest::qWaitFor
 * rather than checking once.
 */
#include "season/season_window.h"

#include <qcustomplot.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include "chart_mouse.h"
#include "log_document.h"
#include "log_follower.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "season/season_pass_trend.h"
#include "season/season_table_model.h"
#include "season/season_trend.h"
#include "season_document.h"
#include "season_watch.h"
#include "ui/common/limit_colours.h"
#include "ui/common/spoken_notice.h"
#include "user_limits.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// WindowTest's fixture, plus helpers that write and append logs and read the season window's table
// and trend.
class SeasonWindowTest : public WindowTest {
 protected:
  // Turns names in the fixture's folder into full paths, in the order given, so a test can pass
  // logs to ReadSeason in an order other than the one the table shows.
  std::vector<std::string> Paths(const std::vector<QString>& names) const {
    std::vector<std::string> paths;
    for (const QString& name : names) paths.push_back(PathIn(name).toStdString());
    return paths;
  }

  // Returns the last season window that findChildren lists, or null when none is open. Tests use
  // null to see that opening a single file made no season window.
  SeasonWindow* OpenedSeason() {
    const QList<SeasonWindow*> windows = window_.findChildren<SeasonWindow*>();
    return windows.isEmpty() ? nullptr : windows.back();
  }

  // Opens the logs of the folder "season" through File > Open Season.
  SeasonWindow* OpenFolderSeason() {
    // The choice must be queued before the trigger, because the action's dialog takes its answer
    // from seasonChoices.
    script_->seasonChoices.push_back({PathIn("season").toStdString()});
    Action("MenuFileOpenSeason")->trigger();
    return OpenedSeason();
  }

  // Opens in Append mode so the new bytes follow the frames already there, the way a logger
  // writing on would add them. A failed open stops this helper only, and the test goes on.
  void Append(const QString& name, const std::string& bytes) {
    QFile log(PathIn(name));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  // The report a single open of the log `name` writes now.
  std::string ReportOfTheWhole(const QString& name) const {
    // Scans a copy under another name so that this report is written beside the copy and does not
    // replace the one the season wrote. An equal result shows that a report written while
    // following matches one written by opening the whole log once.
    FrameStore frames;
    const QString copy = WriteLog("copy.txt", ReadFile(PathIn(name)));
    return ReadFile(QString::fromStdString(ScanLog(copy.toStdString(), frames, {}).reportPath));
  }

  // Waits until the table's `column` reads `texts` (a QTRY_COMPARE that times out does not fail
  // a test of GoogleTest's).
  static ::testing::AssertionResult ColumnBecomes(const SeasonWindow& season, int column,
                                                  const QStringList& texts) {
    // qWaitFor polls, for five seconds by default, while events keep being processed, so the watch
    // and the follower get to run. On timeout, the failure message gives what the column last
    // read.
    if (QTest::qWaitFor([&] { return Column(season, column) == texts; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the column reads " << Column(season, column).join(", ").toStdString();
  }
  // Gives false on timeout, so the caller's ASSERT stops the test instead of going on with a stale
  // document.
  static bool FollowingBecomes(const SeasonWindow& season, std::size_t log) {
    return QTest::qWaitFor([&] { return season.Document().FollowedLog() == log; });
  }

  // The log and frame at the right end of the trend.
  static std::optional<SeasonFrame> LastFrameDrawn(const SeasonWindow& season) {
    // One pixel left of the axis rect's right edge, at mid height, keeps the probe inside the
    // plotting area.
    const QRect area = season.Trend().Plot().axisRect()->rect();
    return season.Trend().FrameAt(QPointF(area.right() - 1, area.center().y()));
  }

  // The table's texts of `column` (or their `role`), row by row as shown.
  static QStringList Column(const SeasonWindow& season, int column, int role = Qt::DisplayRole) {
    // Reads through the view's model, not TableModel(), so the rows come in the order shown after
    // a sortByColumn.
    QStringList texts;
    const QAbstractItemModel& shown = *season.Table().model();
    for (int row = 0; row < shown.rowCount(); ++row)
      texts << shown.data(shown.index(row, column), role).toString();
    return texts;
  }
};

// pass10.txt starts a day before pass2.txt, so it comes first even though its name sorts later.
// missing.txt does not exist and gives a row of empty cells with a note. The mean of pass2's 250,
// 20 and 100 is 370 / 3 = 123.3333.
TEST_F(SeasonWindowTest, TableRowsPerLogWithTheChosenChannelAndLimitCounts) {
  // The second frame has an empty time, yet it still counts among the two frames.
  WriteLog("pass10.txt", SolarLine("2026-11-28 08:00:00", 50) + SolarLine("", 150));
  WriteLog("pass2.txt", SolarLine("2026-11-29 08:00:00", 250) +
                            SolarLine("2026-11-29 08:00:09", 20) +
                            SolarLine("2026-11-29 08:00:19", 100));
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(Paths({"pass2.txt", "pass10.txt", "missing.txt"}), {}), dialogs,
                      '.', nullptr);
  // The limits are watched while empty, so the red column stays hidden until a bound is set.
  UserLimits userLimits;
  season.Document().WatchLimits(userLimits);

  EXPECT_EQ(Column(season, SeasonTableModel::kLog),
            QStringList({"pass10.txt", "pass2.txt", "missing.txt"}));
  EXPECT_EQ(Column(season, SeasonTableModel::kFrames), QStringList({"2", "3", ""}));
  EXPECT_EQ(Column(season, SeasonTableModel::kFirstTime),
            QStringList({"2026-11-28T08:00:00", "2026-11-29T08:00:00", ""}));
  EXPECT_EQ(Column(season, SeasonTableModel::kMin), QStringList({"50", "20", ""}));
  EXPECT_EQ(Column(season, SeasonTableModel::kMean), QStringList({"100", "123.3333", ""}));
  EXPECT_EQ(Column(season, SeasonTableModel::kMax), QStringList({"150", "250", ""}));
  EXPECT_TRUE(Column(season, SeasonTableModel::kNote)[2].startsWith("Cannot read the log"));
  EXPECT_EQ(season.TableModel().headerData(SeasonTableModel::kMin, Qt::Horizontal).toString(),
            "Min [mA]");
  EXPECT_TRUE(season.Table().isColumnHidden(SeasonTableModel::kRed));

  // Limits{} starts with every bound zero. For channel 0 only, a red high of 200 and a yellow low
  // of 60 are set. Traced: pass10 has 50 < 60, so yellow 1 and red 0; pass2 has 250 > 200, so red
  // 1, and 20 < 60, so yellow 1.
  Limits limits{};
  limits[0][Bound::RedHigh] = 200.0f;
  limits[0][Bound::YellowLow] = 60.0f;
  userLimits.Set(limits);
  EXPECT_FALSE(season.Table().isColumnHidden(SeasonTableModel::kRed));
  EXPECT_EQ(Column(season, SeasonTableModel::kRed), QStringList({"0", "1", ""}));
  EXPECT_EQ(Column(season, SeasonTableModel::kYellow), QStringList({"1", "1", ""}));
  // The lowest and the highest value out of limits, and the counts of any, are marked and told.
  const struct {
    int column;
    QStringList states;
  } marked[] = {
      {SeasonTableModel::kMin, {"yellow limit, too low", "yellow limit, too low", ""}},
      {SeasonTableModel::kMax, {"", "red limit, too high", ""}},
      {SeasonTableModel::kRed, {"", "1 frame out of red limits", ""}},
      {SeasonTableModel::kYellow,
       {"1 frame out of yellow limits", "1 frame out of yellow limits", ""}},
  };
  // In a marked cell the tooltip and the accessible description give the state, the font is bold
  // and a decoration is present. An unmarked cell has none of these.
  for (const auto& m : marked) {
    EXPECT_EQ(Column(season, m.column, Qt::ToolTipRole), m.states);
    EXPECT_EQ(Column(season, m.column, Qt::AccessibleDescriptionRole), m.states);
    for (int row = 0; row < 3; ++row) {
      const QModelIndex cell = season.Table().model()->index(row, m.column);
      EXPECT_EQ(cell.data(Qt::FontRole).value<QFont>().bold(), !m.states[row].isEmpty());
      EXPECT_EQ(cell.data(Qt::DecorationRole).isValid(), !m.states[row].isEmpty());
    }
  }
  // pass2's highest value, 250, is past the red high of 200, so its cell is drawn in the red limit
  // colour.
  EXPECT_EQ(season.Table().model()->index(1, SeasonTableModel::kMax).data(Qt::ForegroundRole),
            QVariant(RedLimitColour()));

  // Channel 1 is read in volts. Both logs hold 12.3 there, with no limits set for it, so red is 0.
  season.ChooseChannel(1);
  EXPECT_EQ(season.TableModel().headerData(SeasonTableModel::kMin, Qt::Horizontal).toString(),
            "Min [V]");
  EXPECT_EQ(Column(season, SeasonTableModel::kMin), QStringList({"12.3", "12.3", ""}));
  EXPECT_EQ(Column(season, SeasonTableModel::kRed), QStringList({"0", "0", ""}));

  // Sorted by the highest value, highest first.
  season.ChooseChannel(0);
  // pass2's highest value is 250 and pass10's is 150. missing.txt has no value and stays last.
  season.Table().sortByColumn(SeasonTableModel::kMax, Qt::DescendingOrder);
  EXPECT_EQ(Column(season, SeasonTableModel::kLog),
            QStringList({"pass2.txt", "pass10.txt", "missing.txt"}));
}

// Told to screen readers as a window with a named table and channel box, whose value is the
// channel chosen, spoken as it changes; Tab leaves the table rather than walking its cells.
TEST_F(SeasonWindowTest, NamedForScreenReadersAndTabLeavesTheTable) {
  WriteLog("pass1.txt", SolarLine("2026-11-28 08:00:00", 50));
  WriteLog("pass2.txt", SolarLine("2026-11-29 08:00:00", 250));
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(Paths({"pass1.txt", "pass2.txt"}), {}), dialogs, '.', nullptr);
  // The window itself reports the Window role to assistive tools.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&season)->role(), QAccessible::Window);
  auto* channel = season.findChild<QComboBox*>("SeasonChannel");
  // The combo box's accessible value and the spoken notice both follow the current choice.
  channel->setCurrentIndex(1);
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(channel);
  EXPECT_EQ(box->text(QAccessible::Name), "Channel");
  EXPECT_EQ(box->text(QAccessible::Value), channel->currentText());
  EXPECT_EQ(season.findChild<SpokenNotice*>(QString(), Qt::FindDirectChildrenOnly)->Text(),
            channel->currentText());
  auto* table = season.findChild<QTableView*>("SeasonTable");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name), "Logs");

  // Focus and key handling need the window shown and active, otherwise the Tab below has no
  // effect.
  season.show();
  season.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&season));
  table->setFocus();
  table->setCurrentIndex(table->model()->index(0, 0));
  QTest::keyClick(table, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), table);
  // An unchanged current index shows that Tab moved focus out of the table, not to the next cell.
  EXPECT_EQ(table->currentIndex(), table->model()->index(0, 0)) << "Tab walked the cells";
}

// Tab reaches the trend and its readout; the keys step along the trend from pass to pass, past a
// pass without frames, and Enter asks for the marked pass at its frame. Each step is spoken and
// the chart's description holds the marked point and the season's figures; the table reads
// each cell after its column's name.
TEST_F(SeasonWindowTest, TheTrendIsSteppedByKeysAndEnterOpensTheMarkedPass) {
  // pass2.txt holds no frame. The description's mean covers the four frames: (50 + 60 + 70 + 80) /
  // 4 = 65.
  WriteLog("pass1.txt", SolarLine("", 50) + SolarLine("", 60));
  WriteLog("pass2.txt", "no frames here\n");
  WriteLog("pass3.txt", SolarLine("", 70) + SolarLine("", 80));
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(Paths({"pass1.txt", "pass2.txt", "pass3.txt"}), {}), dialogs, '.',
                      nullptr);
  // A size is needed so the plot has pixels for the keys and the accessible text to work on.
  season.resize(900, 700);
  season.show();
  season.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&season));
  QCustomPlot& plot = season.Trend().Plot();
  auto* table = season.findChild<QTableView*>("SeasonTable");
  table->setFocus();
  // Tab from the table must land on the trend's plot. Without that, the key steps below would go
  // elsewhere.
  QTest::keyClick(table, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &plot);
  QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&plot);
  EXPECT_EQ(chart->role(), QAccessible::Chart);
  EXPECT_TRUE(chart->text(QAccessible::Name).startsWith("Season trend of "));
  EXPECT_EQ(chart->text(QAccessible::Description),
            "no point marked: Right marks the first frame; lowest 50 mA in pass1.txt frame 1; "
            "highest 80 mA in pass3.txt frame 2; mean 65 mA");

  // Gives (99, 99) when nothing is marked, so a missing mark shows up as a mismatch and no empty
  // optional is dereferenced.
  const auto marked = [&] {
    const std::optional<SeasonFrame> at = season.Trend().Marked();
    return at ? std::pair(at->log, at->frame) : std::pair(std::size_t{99}, std::size_t{99});
  };
  const struct {
    Qt::Key key;
    std::size_t log, frame;
  } steps[] = {
      {Qt::Key_Right, 0, 1}, {Qt::Key_Right, 0, 2},    {Qt::Key_Right, 2, 1},
      {Qt::Key_Left, 0, 2},  {Qt::Key_PageDown, 2, 1}, {Qt::Key_PageDown, 2, 1},
      {Qt::Key_Right, 2, 2}, {Qt::Key_Right, 2, 2},    {Qt::Key_PageUp, 0, 1},
  };
  // Traced: Right marks pass1 frame 1, then frame 2; the next Right passes over pass2, which has
  // no frame, to pass3 frame 1. PageDown jumps to the next pass's first frame and stays put in the
  // last pass. Right stops at pass3's last frame. PageUp goes back to pass1's first frame, again
  // passing over pass2. Frames are numbered from 1.
  for (const auto& step : steps) {
    QTest::keyClick(&plot, step.key);
    EXPECT_EQ(marked(), std::pair(step.log, step.frame)) << "after key " << step.key;
  }
  // The readout, the spoken notice and the start of the chart's description all give the marked
  // point.
  const QString point = "pass1.txt, frame 1: 50 mA";
  EXPECT_EQ(season.Trend().Readout().text(), point);
  EXPECT_EQ(season.Trend().findChild<SpokenNotice*>()->Text(), point);
  EXPECT_TRUE(chart->text(QAccessible::Description).startsWith(point + "; lowest 50 mA"));

  // Return asks for the marked point: the log's full path and its frame number.
  QSignalSpy chosen(&season, &SeasonWindow::frameChosen);
  QTest::keyClick(&plot, Qt::Key_Return);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].value<std::string>(), PathIn("pass1.txt").toStdString());
  EXPECT_EQ(chosen[0][1].value<std::size_t>(), 1u);
  // A second Tab moves focus from the plot to the readout.
  QTest::keyClick(&plot, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), &season.Trend().Readout());

  const QAbstractItemModel& rows = *table->model();
  // The accessible text puts the column header before the value. pass2.txt has no frame, so its
  // Min reads "none".
  EXPECT_EQ(rows.data(rows.index(0, SeasonTableModel::kMin), Qt::AccessibleTextRole),
            "Min [mA]: 50");
  EXPECT_EQ(rows.data(rows.index(1, SeasonTableModel::kMin), Qt::AccessibleTextRole),
            "Min [mA]: none");
  EXPECT_EQ(rows.data(rows.index(0, SeasonTableModel::kLog), Qt::AccessibleTextRole),
            "Log: pass1.txt");
}

// Each case checks the trend's axis, what the readout gives at the last frame, and what a click
// there asks for.
TEST_F(SeasonWindowTest, TrendOnTimeOrLogAfterLogAndTheReadoutNamesTheFrame) {
  WriteLog("a1.txt", SolarLine("2026-11-28 08:00:00", 50) + SolarLine("2026-11-28 08:00:10", 60));
  WriteLog("a2.txt", SolarLine("2026-11-28 20:00:00", 70));
  WriteLog("b1.txt", SolarLine("", 50) + SolarLine("", 60));
  WriteLog("b2.txt", SolarLine("", 70) + SolarLine("", 80));
  ScriptedDialogs dialogs(script_);
  struct Case {
    std::vector<QString> logs;
    bool onTime;
    QString readoutAtLast;
  };
  // With dates in every log, the axis is time and the readout adds the frame's time. Without
  // dates, logs are laid one after another, and the readout gives log, frame and value only.
  const Case cases[] = {
      {{"a1.txt", "a2.txt"}, true, "a2.txt, frame 1: 70 mA, 2026-11-28 20:00:00"},
      {{"b1.txt", "b2.txt"}, false, "b2.txt, frame 2: 80 mA"},
  };
  for (const Case& c : cases) {
    SeasonWindow season(ReadSeason(Paths(c.logs), {}), dialogs, '.', nullptr);
    season.resize(900, 700);
    season.show();
    QCustomPlot& plot = season.Trend().Plot();
    // A replot lays out the axis rect before pixels are mapped to frames.
    plot.replot();
    EXPECT_EQ(season.Trend().OnTimeAxis(), c.onTime);
    const QRect area = plot.axisRect()->rect();
    const QPointF end(area.right() - 1, area.center().y());
    const std::optional<SeasonFrame> last = season.Trend().FrameAt(end);
    ASSERT_TRUE(last);
    // The right end belongs to the second log, index 1.
    EXPECT_EQ(last->log, 1u);

    MovePointer(&plot, end.toPoint());
    // The readout follows the pointer only after events are processed, so it is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return season.Trend().Readout().text() == c.readoutAtLast; }))
        << season.Trend().Readout().text().toStdString();
    QSignalSpy chosen(&season, &SeasonWindow::frameChosen);
    // A click at the same point asks for the frame the readout named.
    QTest::mouseClick(&plot, Qt::LeftButton, {}, end.toPoint());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<std::string>(), PathIn(c.logs[1]).toStdString());
    EXPECT_EQ(chosen[0][1].value<std::size_t>(), last->frame);
  }
}

// The three csvChoices answer the three exports in turn. The third names an existing log, to check
// that it is not written over.
TEST_F(SeasonWindowTest, ExportsTheSeasonAndTheTableAsCsvFromDialogsTitledForEach) {
  WriteLog("pass2.txt", SolarLine("", 20));
  WriteLog("pass1.txt", SolarLine("", 10) + SolarLine("", 11));
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(Paths({"pass2.txt", "pass1.txt"}), {}), dialogs, '.', nullptr);

  script_->csvChoices = {PathIn("all.csv"), PathIn("table.csv"), PathIn("pass1.txt")};
  season.findChild<QAction*>("SeasonExportCsv")->trigger();
  const std::string all = ReadFile(PathIn("all.csv"));
  // One header line plus three frames (pass2's one and pass1's two) gives four line ends. The time
  // field is empty because the frames were written without a time.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
  EXPECT_EQ(all.substr(0, all.find(',', 4)), "log,frame");
  EXPECT_NE(all.find("\r\npass1.txt,1,,10,"), std::string::npos);
  EXPECT_NE(all.find("\r\npass2.txt,1,,20,"), std::string::npos);

  // The table export follows the view's sort: pass2's lowest value, 20, comes before pass1's 10,
  // and both time columns are empty.
  season.Table().sortByColumn(SeasonTableModel::kMin, Qt::DescendingOrder);
  season.findChild<QAction*>("SeasonExportTable")->trigger();
  const std::string table = ReadFile(PathIn("table.csv"));
  EXPECT_EQ(table.substr(0, table.find("\r\n")),
            "Log,Frames,First time,Last time,Min [mA],Mean [mA],Max [mA],Note");
  EXPECT_NE(table.find("\r\npass2.txt,1,,,20,20,20,\r\npass1.txt,2,"), std::string::npos);

  // The export that named pass1.txt leaves the log byte for byte as it was and gives exactly one
  // warning.
  const std::string log = ReadFile(PathIn("pass1.txt"));
  season.findChild<QAction*>("SeasonExportCsv")->trigger();
  EXPECT_EQ(ReadFile(PathIn("pass1.txt")), log);
  ASSERT_EQ(script_->exportWarnings.size(), 1u);
  EXPECT_TRUE(script_->exportWarnings[0].contains("a log is never replaced"));
  // Each dialog is titled with what it writes.
  EXPECT_EQ(script_->csvTitles,
            QStringList({"Export Season CSV", "Export Season Table", "Export Season CSV"}));
}

// Log after log, a boundary's name shows where it has room, and a zoom makes room.
TEST_F(SeasonWindowTest, BoundaryNamesShowWhereTheyHaveRoom) {
  // Forty one-frame logs without dates are laid log after log.
  std::vector<QString> names;
  for (int i = 1; i <= 40; ++i) {
    names.push_back(QStringLiteral("pass%1.txt").arg(i));
    WriteLog(names.back(), SolarLine("", i));
  }
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(Paths(names), {}), dialogs, '.', nullptr);
  season.resize(900, 700);
  season.show();
  QCustomPlot& plot = season.Trend().Plot();
  // Collects the texts of visible text items, in item order. Boundary names that have no room are
  // present but hidden.
  const auto shown = [&plot] {
    QStringList texts;
    for (int i = 0; i < plot.itemCount(); ++i)
      if (auto* text = qobject_cast<QCPItemText*>(plot.item(i)); text && text->visible())
        texts << text->text();
    return texts;
  };
  plot.replot();
  const QStringList whole = shown();
  // At 900 pixels wide, only some of the forty names fit. pass1's name is shown, and pass2's,
  // right beside it, is hidden.
  EXPECT_GT(whole.size(), 1);
  EXPECT_LT(whole.size(), 20);
  EXPECT_EQ(whole.front(), "pass1.txt");
  EXPECT_FALSE(whole.contains("pass2.txt"));

  // Narrowing the key range spreads the first logs apart, so the first three names all show.
  plot.xAxis->setRange(0, 3);
  plot.replot();
  EXPECT_EQ(shown().mid(0, 3), QStringList({"pass1.txt", "pass2.txt", "pass3.txt"}));
}

// A short log joining a followed season in name order does not take the name of the long pass
// beside it: each name shown stands over its own log's frames.
TEST_F(SeasonWindowTest, BoundaryNamesStayWithTheirLogsWhenALogJoins) {
  // Two long passes of 300 dated frames each, with times running from 08:00:00 to 08:04:59 and
  // values 10 and 20.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("season"));
  for (const int pass : {1, 2}) {
    std::string frames;
    for (int i = 0; i < 300; ++i)
      frames += SolarLine(QStringLiteral("2026-11-2%1 08:%2:%3")
                              .arg(pass)
                              .arg(i / 60, 2, 10, QChar('0'))
                              .arg(i % 60, 2, 10, QChar('0'))
                              .toStdString(),
                          pass * 10);
    WriteLog(QStringLiteral("season/pass%1.txt").arg(pass), frames);
  }
  // Following is switched on before the folder opens, so the window watches the folder from the
  // start.
  Action("FollowLog")->setChecked(true);
  SeasonWindow* season = OpenFolderSeason();
  ASSERT_NE(season, nullptr);
  season->resize(900, 700);
  season->show();
  // notes.txt has no date, so the season falls into name order, with notes.txt first and only one
  // frame long.
  WriteLog("season/notes.txt", SolarLine("", 70));
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kLog,
                            QStringList({"notes.txt", "pass1.txt", "pass2.txt"})));
  ASSERT_FALSE(season->Trend().OnTimeAxis());

  QCustomPlot& plot = season->Trend().Plot();
  plot.replot();
  QStringList shown;
  for (int i = 0; i < plot.itemCount(); ++i) {
    auto* name = qobject_cast<QCPItemText*>(plot.item(i));
    if (name == nullptr || !name->visible()) continue;
    shown << name->text();
    // The frames just right of the name's place are its log's.
    const QPointF at(plot.xAxis->coordToPixel(name->position->key()) + 3,
                     plot.axisRect()->center().y());
    const std::optional<SeasonFrame> frame = season->Trend().FrameAt(at);
    ASSERT_TRUE(frame);
    // The shown name must be the file name of the log whose frames lie under it.
    EXPECT_EQ(DisplayPath(std::string(FileName(season->Document().Logs()[frame->log].path))),
              name->text());
  }
  // notes.txt, with its single frame, has no room for its name, and the long passes keep their own
  // names.
  EXPECT_EQ(shown, QStringList({"pass1.txt", "pass2.txt"}));
}

// The trend per pass marks each log's lowest, mean and highest value as the tool's summary
// gives them, at its first time, with the limits across; a click at a bar's end asks for that
// log at the first frame of that extreme.
TEST_F(SeasonWindowTest, TheTrendPerPassMarksEachLogsFiguresAndAClickOpensItsExtreme) {
  // Values (i*37 + pass*11) % 97 + pass*50 vary within each pass, between pass*50 and pass*50 +
  // 96, so each pass has its own lowest, mean and highest value.
  const std::vector<QString> names = {"pass1.txt", "pass2.txt", "pass3.txt"};
  for (int pass = 1; pass <= 3; ++pass) {
    std::string frames;
    for (int i = 0; i < 40; ++i)
      frames += SolarLine(
          QStringLiteral("2026-11-2%1 08:00:%2").arg(pass).arg(i, 2, 10, QChar('0')).toStdString(),
          (i * 37 + pass * 11) % 97 + pass * 50);
    WriteLog(names[static_cast<std::size_t>(pass - 1)], frames);
  }
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(Paths(names), {}), dialogs, '.', nullptr);
  UserLimits userLimits;
  season.Document().WatchLimits(userLimits);
  Limits limits{};
  limits[0][Bound::RedHigh] = 240.0f;
  limits[0][Bound::YellowLow] = 60.0f;
  userLimits.Set(limits);
  season.resize(900, 700);
  season.show();
  // Tab index 1 holds the per-pass trend.
  season.findChild<QTabWidget*>("SeasonTrends")->setCurrentIndex(1);
  SeasonPassTrend& trend = season.PassTrend();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&season));
  trend.Plot().replot();

  // Runs the command-line tool built with the tests, asking for a summary without reports. It
  // waits up to 60 seconds.
  QProcess tool;
  QStringList arguments{"--summary", "--no-report"};
  for (const QString& name : names) arguments << PathIn(name);
  tool.start(QStringLiteral(TOLVANE_TLM), arguments);
  ASSERT_TRUE(tool.waitForFinished(60000));
  // Rows end in CRLF and row 0 is the header. In each row, field 2 is the first time, field 4 the
  // lowest value, field 5 the mean and field 6 the highest.
  const QStringList rows = QString::fromUtf8(tool.readAllStandardOutput()).split("\r\n");
  ASSERT_EQ(trend.Marks().size(), 3u);
  EXPECT_TRUE(trend.OnTimeAxis());
  for (std::size_t i = 0; i < 3; ++i) {
    const QStringList fields = rows[static_cast<qsizetype>(i + 1)].split(u',');
    const SeasonPassTrend::PassMark& mark = trend.Marks()[i];
    EXPECT_EQ(mark.log, i);
    EXPECT_EQ(QString::number(mark.lowest), fields[4]);
    EXPECT_DOUBLE_EQ(mark.mean, fields[5].toDouble());
    EXPECT_EQ(QString::number(mark.highest), fields[6]);
    // A mark's key is the log's first time in seconds since the epoch, placed on the time axis.
    EXPECT_EQ(mark.key, QDateTime::fromString(fields[2], Qt::ISODate).toSecsSinceEpoch());
  }
  // Only the two bounds that were set, red high and yellow low, draw straight lines across the
  // trend.
  int limitLines = 0;
  for (int i = 0; i < trend.Plot().itemCount(); ++i)
    limitLines += qobject_cast<QCPItemStraightLine*>(trend.Plot().item(i)) != nullptr ? 1 : 0;
  EXPECT_EQ(limitLines, 2);

  QSignalSpy chosen(&season, &SeasonWindow::frameChosen);
  const SeasonPassTrend::PassMark& second = trend.Marks()[1];
  // The click goes at the second mark's key, at the pixel of its highest and then of its lowest
  // value.
  const double x = trend.Plot().xAxis->coordToPixel(second.key);
  for (const float extreme : {second.highest, second.lowest}) {
    const QPoint at(static_cast<int>(std::lround(x)),
                    static_cast<int>(std::lround(trend.Plot().yAxis->coordToPixel(extreme))));
    QTest::mouseClick(&trend.Plot(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }));
    const QList<QVariant> asked = chosen.takeFirst();
    EXPECT_EQ(asked[0].value<std::string>(), PathIn("pass2.txt").toStdString());
    const auto frame = asked[1].value<std::size_t>();
    const FrameStore& frames = *season.Document().Logs()[1].frames;
    // The asked frame holds the extreme, and no earlier frame does, so a click opens the first
    // frame with that value.
    EXPECT_EQ(frames.Value(frame, 0), extreme);
    for (std::size_t before = 1; before < frame; ++before)
      EXPECT_NE(frames.Value(before, 0), extreme);
  }
}

// A station's folder of years of passes opens whole: a row and a line for each log.
TEST_F(SeasonWindowTest, AFolderOfTenThousandLogsOpens) {
  // Every log has the same time, so the order comes from the names. The ends expected, pass1 first
  // and pass10000 last, show numbers ordered by value: ordered character by character, pass9999
  // would come last.
  constexpr int kLogs = 10000;
  for (int i = 1; i <= kLogs; ++i)
    WriteLog(QStringLiteral("pass%1.txt").arg(i), SolarLine("2026-11-28 08:00:00", i % 300));
  ScriptedDialogs dialogs(script_);
  SeasonWindow season(ReadSeason(ListFolderLogs(dir_.path().toStdString()).paths, {}), dialogs, '.',
                      nullptr);
  season.show();
  // rpImmediateRefresh draws at once, so the full draw of 10000 lines is done here.
  season.Trend().Plot().replot(QCustomPlot::rpImmediateRefresh);
  const QStringList names = Column(season, SeasonTableModel::kLog);
  ASSERT_EQ(names.size(), kLogs);
  EXPECT_EQ(names.front(), "pass1.txt");
  EXPECT_EQ(names.back(), "pass10000.txt");
  // Each log has a plottable of its own.
  EXPECT_EQ(season.Trend().Plot().plottableCount(), kLogs);
}

TEST_F(SeasonWindowTest, OpenSeasonTakesAFolderOrSeveralFilesAndOneFileOpensAlone) {
  // A single file given to OpenSeason opens in the main window, with no season window made.
  const QString one = WriteLog("pass1.txt", NumberedLog(3));
  WriteLog("pass2.txt", NumberedLog(5));
  // pass1.csv lies in the folder, yet it does not become a row.
  WriteLog("pass1.csv", "frame,time\r\n");
  window_.OpenSeason({one.toStdString()});
  EXPECT_EQ(OpenedSeason(), nullptr);
  EXPECT_EQ(Text("Text3_1"), one);

  script_->seasonChoices.push_back({dir_.path().toStdString()});
  Action("MenuFileOpenSeason")->trigger();
  SeasonWindow* season = OpenedSeason();
  ASSERT_NE(season, nullptr);
  EXPECT_EQ(Column(*season, SeasonTableModel::kLog), QStringList({"pass1.txt", "pass2.txt"}));
  season->close();

  // A click on the trend shows that log's frame in the main window.
  window_.OpenSeason({PathIn("pass2.txt").toStdString(), one.toStdString()});
  season = OpenedSeason();
  ASSERT_NE(season, nullptr);
  // frameChosen is emitted by hand. The main window opens that log and moves the selector to index
  // 3.
  emit season->frameChosen(PathIn("pass2.txt").toStdString(), 4);
  EXPECT_EQ(Text("Text3_1"), PathIn("pass2.txt"));
  EXPECT_EQ(Selector()->currentIndex(), 3);

  // An empty folder gives exactly one warning and no window.
  QDir(dir_.path()).mkdir("empty");
  script_->logWarnings.clear();
  window_.OpenSeason({PathIn("empty").toStdString()});
  ASSERT_EQ(script_->logWarnings.size(), 1);
  EXPECT_TRUE(script_->logWarnings[0].contains("holds no logs"));
}

// The FollowLog action is on before the folder opens, so the season follows its newest log by
// time.
TEST_F(SeasonWindowTest, AFollowedFolderTakesInNewLogsInOrderAndFollowsTheNewestAsItGrows) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("season"));
  WriteLog("season/pass1.txt", SolarLine("2026-11-28 08:00:00", 10));
  WriteLog("season/pass3.txt", SolarLine("2026-11-30 08:00:00", 30));
  Action("FollowLog")->setChecked(true);
  SeasonWindow* season = OpenFolderSeason();
  ASSERT_NE(season, nullptr);
  season->resize(900, 700);
  // pass3.txt is newest by date, at index 1 of the two logs.
  EXPECT_EQ(season->Document().FollowedLog(), 1u);

  // A pass between the two joins in time order, its report written; what is no log stays out.
  ASSERT_EQ(::mkfifo(PathIn("season/pipe.txt").toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QDir(PathIn("season")).mkdir("sub.log"));
  WriteLog("season/pass2.txt",
           SolarLine("2026-11-29 08:00:00", 20) + SolarLine("2026-11-29 08:00:10", 25));
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kLog,
                            QStringList({"pass1.txt", "pass2.txt", "pass3.txt"})));
  EXPECT_EQ(Column(*season, SeasonTableModel::kFrames), QStringList({"1", "2", "1"}));
  EXPECT_EQ(Column(*season, SeasonTableModel::kMax), QStringList({"10", "25", "30"}));
  EXPECT_TRUE(season->Trend().OnTimeAxis());
  // The report written while following equals the one written by opening the whole log at once.
  EXPECT_EQ(ReadFile(PathIn("season/pass2.tlm")), ReportOfTheWhole("season/pass2.txt"));
  // pass2 lands between the others, so the followed pass3 moves to index 2.
  EXPECT_EQ(season->Document().FollowedLog(), 2u);

  // Frames appended to the newest log reach its row, the trend's end and its report.
  Append("season/pass3.txt",
         SolarLine("2026-11-30 08:00:10", 90) + SolarLine("2026-11-30 08:00:20", 40));
  // Two appended frames bring pass3 to three frames, with a new highest value of 90 and a new last
  // time.
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kFrames, {"1", "2", "3"}));
  EXPECT_EQ(Column(*season, SeasonTableModel::kMax)[2], "90");
  EXPECT_EQ(Column(*season, SeasonTableModel::kLastTime)[2], "2026-11-30T08:00:20");
  season->Trend().Plot().replot();
  const std::optional<SeasonFrame> last = LastFrameDrawn(*season);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->log, 2u);
  EXPECT_EQ(last->frame, 3u);
  EXPECT_EQ(ReadFile(PathIn("season/pass3.tlm")), ReportOfTheWhole("season/pass3.txt"));

  // A newer pass takes the following over: a view of the whole season widens to it, and a view
  // zoomed in stays.
  WriteLog("season/pass4.txt", SolarLine("2026-12-01 08:00:00", 50));
  // The newer pass4 becomes the followed log, and the whole-season view widens to include it.
  ASSERT_TRUE(FollowingBecomes(*season, 3));
  season->Trend().Plot().replot();
  const std::optional<SeasonFrame> joined = LastFrameDrawn(*season);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->log, 3u);
  QCPAxis& keys = *season->Trend().Plot().xAxis;
  // The key range is zoomed to its lower half. When pass5 joins, the range stays as it was.
  const QCPRange zoomed(keys.range().lower, keys.range().center());
  keys.setRange(zoomed);
  WriteLog("season/pass5.txt", SolarLine("2026-12-02 08:00:00", 60));
  ASSERT_TRUE(FollowingBecomes(*season, 4));
  EXPECT_EQ(keys.range(), zoomed);
  Append("season/pass5.txt", SolarLine("2026-12-02 08:00:10", 65));
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kFrames, {"1", "2", "3", "1", "2"}));

  // A log without dates puts the season in name order, log after log.
  WriteLog("season/notes.txt", SolarLine("", 70));
  // notes.txt has no date, so the season falls into name order. The followed log stays pass5, now
  // at index 5, and its last frame, 2, is drawn at the right end.
  ASSERT_TRUE(ColumnBecomes(
      *season, SeasonTableModel::kLog,
      QStringList({"notes.txt", "pass1.txt", "pass2.txt", "pass3.txt", "pass4.txt", "pass5.txt"})));
  EXPECT_FALSE(season->Trend().OnTimeAxis());
  EXPECT_EQ(season->Document().FollowedLog(), 5u);
  EXPECT_EQ(LastFrameDrawn(*season)->frame, 2u);
}

// Switching FollowLog off after the season opened stops both the folder watch and the log
// follower. Switching it back on catches up.
TEST_F(SeasonWindowTest, FollowLogOffStopsFollowingAndOnTakesUpWhatCameMeanwhile) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("season"));
  WriteLog("season/pass1.txt", SolarLine("", 10));
  WriteLog("season/pass2.txt", SolarLine("", 20));
  SeasonWindow* season = OpenFolderSeason();
  ASSERT_NE(season, nullptr);
  // The action was off at opening, so nothing is followed until it is checked.
  EXPECT_EQ(season->Document().FollowedLog(), std::nullopt);
  QAction* follow = Action("FollowLog");
  follow->setChecked(true);
  EXPECT_EQ(season->Document().FollowedLog(), 1u);

  // Off: neither the folder nor the newest log is read, whatever their clocks ask.
  follow->setChecked(false);
  Append("season/pass2.txt", SolarLine("", 21));
  WriteLog("season/pass3.txt", SolarLine("", 30) + SolarLine("", 31));
  auto* watch = season->findChild<SeasonWatch*>();
  // Forcing the watch and the follower to look several times changes nothing while following is
  // off.
  for (int look = 0; look < 3; ++look) {
    watch->LookNow();
    season->findChild<LogDocument*>()->Follower().ReadNow();
  }
  EXPECT_EQ(Column(*season, SeasonTableModel::kFrames), QStringList({"1", "1"}));

  // On again: the frames added and the log that came meanwhile are taken in.
  follow->setChecked(true);
  // Back on, pass2's appended frame and the new pass3 are taken in, and pass3, index 2, is
  // followed.
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kFrames, QStringList({"1", "2", "2"})));
  EXPECT_EQ(season->Document().FollowedLog(), 2u);

  // The newest log written anew, shorter: read again from its start, and followed on.
  WriteLog("season/pass3.txt", SolarLine("", 3));
  // pass3 rewritten with one frame of value 3 is read again from its start: 1 frame, highest 3.
  // Appending then brings it to 2 frames.
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kMax, {"10", "21", "3"}));
  EXPECT_EQ(Column(*season, SeasonTableModel::kFrames), QStringList({"1", "2", "1"}));
  ASSERT_TRUE(FollowingBecomes(*season, 2));
  Append("season/pass3.txt", SolarLine("", 4));
  ASSERT_TRUE(ColumnBecomes(*season, SeasonTableModel::kFrames, {"1", "2", "2"}));

  // The folder removed: told, and the season stays.
  ASSERT_TRUE(QDir(PathIn("season")).removeRecursively());
  // The note reports the missing folder, and the rows keep their last counts.
  ASSERT_TRUE(QTest::qWaitFor(
      [season] { return season->FollowNote().text().startsWith("Cannot read the folder"); }));
  EXPECT_EQ(Column(*season, SeasonTableModel::kFrames), QStringList({"1", "2", "2"}));
}

}  // namespace
}  // namespace tolvane::testing
