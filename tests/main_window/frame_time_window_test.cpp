#include <qcustomplot.h>

#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "chart/chart_explorer.h"
#include "chart/chart_window.h"
#include "chart/plot_explorer.h"
#include "chart/row_series.h"
#include "chart_mouse.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// A log whose frame k (from 1) stands on a line that begins with `beginnings[k - 1]`.
std::string TimedLog(const std::vector<std::string>& beginnings, std::size_t firstFrame = 1) {
  std::string log;
  for (std::size_t i = 0; i < beginnings.size(); ++i) {
    log += ChatterLine(i) + beginnings[i] +
           "telemetry data:" + FrameText(NumberedFrame(firstFrame + i)) + "\r\n";
  }
  return log;
}

// Frames every second from `hh:mm:ss` of 2026-11-28, `count` of them.
std::vector<std::string> EverySecond(int hour, int minute, std::size_t count) {
  std::vector<std::string> beginnings;
  for (std::size_t i = 0; i < count; ++i) {
    const int second = static_cast<int>(i) % 60;
    const int minutes = minute + static_cast<int>(i) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "2026-11-28 %02d:%02d:%02d ", hour + minutes / 60,
                  minutes % 60, second);
    beginnings.emplace_back(text);
  }
  return beginnings;
}

// Seconds since 1970 of a time of 2026-11-28, read as UTC: a time axis's key.
double SecondsOn28th(int hour, int minute, int second) {
  return static_cast<double>(
      QDateTime(QDate(2026, 11, 28), QTime(hour, minute, second), QTimeZone::utc())
          .toSecsSinceEpoch());
}

class FrameTimeWindowTest : public WindowTest {
 protected:
  FrameTimeWindowTest() {
    Action("WriteTLMFile")->trigger();
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  void OpenTimed(const std::vector<std::string>& beginnings) {
    Open(WriteLog(QStringLiteral("log%1.txt").arg(++opened_), TimedLog(beginnings)));
  }
  ChartExplorer& Explorer() { return *window_.findChild<ChartExplorer*>(); }
  ChartWindow& OpenChartWindow() {
    Action("MenuChartWindow")->trigger();
    return *Explorer().Window();
  }
  QRadioButton* AxisButton(ChartWindow& chart, const char* name) {
    return chart.findChild<QRadioButton*>(QString::fromLatin1(name));
  }
  // The line the chart window draws for the main window's channel, as collected for its view.
  const std::vector<QPointF>& WindowLine(ChartWindow& chart) {
    auto* series = static_cast<RowSeries*>(chart.Plot().plottable(0));
    return series->Line();
  }

  int opened_ = 0;
};

const std::vector<std::string> kEveryForm = {
    "2026-11-28 14:12:24 ",        // 1
    "2026-11-28T14:12:30.250 ",    // 2
    "[2026/11/28 14:13:00] ",      // 3
    "28.11.2026 14:14:00\t",       // 4
    "2026-11-28T15:15:00+01:00 ",  // 5: 14:15:00 UTC
    "rx ",                         // 6: no time
    "2026-11-28 14:20:00.5 ",      // 7
};

QString NotATime(const char* typed) {
  return QStringLiteral(
             "\"%1\" is not a time: type it as 2026-11-28 14:12:24, 2026/11/28 14:12:24, "
             "28.11.2026 14:12:24 or 14:12:24.")
      .arg(QLatin1String(typed));
}

// Go to Time takes a time in each form a line may begin with, or to the minute, and selects the
// first frame at or after it; a time after every frame's, or text that is no time, is told beside
// the field.
TEST_F(FrameTimeWindowTest, GoToTimeSelectsTheFirstFrameAtOrAfterATimeOfAnyForm) {
  EXPECT_FALSE(Action("MenuGoToTime")->isEnabled());
  OpenTimed(kEveryForm);
  ASSERT_TRUE(Action("MenuGoToTime")->isEnabled());
  const struct {
    std::vector<const char*> typed;  // OK after each; an empty text cancels
    const char* offered;             // the time the question starts from
    int entry;                       // the entry selected afterwards
    QStringList problems;
  } questions[] = {
      {{"2026-11-28 14:12:25"}, "2026-11-28T14:12:24", 1, {}},
      {{"2026-11-28T14:12:30.250"}, "2026-11-28T14:12:30.250", 1, {}},
      {{"2026/11/28 14:12:31"}, "2026-11-28T14:12:30.250", 2, {}},
      {{" 28.11.2026 14:14:00 "}, "2026-11-28T14:13:00", 3, {}},
      {{"2026-11-28T14:14:30Z"}, "2026-11-28T14:14:00", 4, {}},
      {{"2026-11-28T16:14:30+0200"}, "2026-11-28T14:15:00Z", 4, {}},
      {{"14:13"}, "2026-11-28T14:15:00Z", 2, {}},  // to the minute, seconds 0
      {{"2026-11-28 14:14"}, "2026-11-28T14:13:00", 3, {}},
      {{"14:15:00.001"}, "2026-11-28T14:14:00", 6, {}},  // on the day of the frame shown
      {{"2026-02-30 10:00:00", "soon", "14:1", "2026-11-28 14:20:01", "2026-11-27 23:00:00"},
       "2026-11-28T14:20:00.5",
       0,
       {NotATime("2026-02-30 10:00:00"), NotATime("soon"), NotATime("14:1"),
        "No frame has a time at or after 2026-11-28 14:20:01: the latest is 2026-11-28 "
        "14:20:00.5."}},
  };
  for (const auto& q : questions) {
    SCOPED_TRACE(q.typed.front());
    for (const char* typed : q.typed) script_->fieldAnswers.push_back(typed);
    script_->fieldOffers.clear();
    script_->fieldProblems.clear();
    Action("MenuGoToTime")->trigger();
    EXPECT_EQ(Selector()->currentIndex(), q.entry);
    EXPECT_EQ(script_->fieldOffers, QStringList{q.offered});
    EXPECT_EQ(script_->fieldProblems, q.problems);
  }

  // Times of day over midnight: a time of day more than twelve hours before the frame shown's
  // is on the next day; a date is refused.
  OpenTimed({"23:59:58 ", "23:59:59 ", "00:00:01 ", "00:00:05 "});
  script_->fieldAnswers = {"2026-11-28 00:00:02", "00:00:02"};
  script_->fieldProblems.clear();
  Action("MenuGoToTime")->trigger();
  EXPECT_EQ(Selector()->currentIndex(), 3);
  EXPECT_EQ(script_->fieldProblems,
            QStringList{"This log's times have no date: type a time of day, such as 14:12:24."});

  OpenTimed({"rx ", "tx "});
  EXPECT_FALSE(Action("MenuGoToTime")->isEnabled());
}

// The frame selector's tooltip and the chart's readout tell the frame's time as written, with
// "UTC" after a time converted from a zone; a frame without a time has none.
TEST_F(FrameTimeWindowTest, TheSelectorsTooltipAndTheReadoutTellTheFramesTime) {
  OpenTimed(kEveryForm);
  const struct {
    int entry;
    const char* toolTip;
  } cases[] = {
      {0, "Frame 1: 2026-11-28 14:12:24"},     {2, "Frame 3: 2026-11-28 14:13:00"},
      {4, "Frame 5: 2026-11-28 14:15:00 UTC"}, {5, ""},
      {6, "Frame 7: 2026-11-28 14:20:00.5"},
  };
  PlotExplorer& readout = Explorer().MainChart();
  Chart()->Redraw();
  for (const auto& c : cases) {
    Selector()->setCurrentIndex(c.entry);
    EXPECT_EQ(Selector()->toolTip(), QString::fromLatin1(c.toolTip));
    QCustomPlot& plot = Chart()->Plot();
    const double key = c.entry + 1;
    MovePointer(&plot, QPoint(static_cast<int>(plot.xAxis->coordToPixel(key)),
                              plot.axisRect()->rect().center().y()));
    ASSERT_TRUE(readout.CurrentReadout().has_value());
    const QString firstLine = readout.CurrentReadout()->text.section(u'\n', 0, 0);
    const QString time = QString::fromLatin1(c.toolTip).section(QStringLiteral(": "), 1);
    EXPECT_EQ(firstLine, QStringLiteral("frame %1").arg(c.entry + 1) +
                             (time.isEmpty() ? QString() : QStringLiteral(", ") + time));
  }
}

// "Time" is offered only while the log has times; the user's choice of it stands for the next
// log that has them. Its ticks read the station's time as written, whatever the machine's zone.
TEST_F(FrameTimeWindowTest, TheChartWindowOffersATimeAxisOnlyForALogWithTimes) {
  qputenv("TZ", "Asia/Kolkata");  // 5:30 ahead of UTC
  tzset();
  OpenTimed(EverySecond(14, 0, 600));
  ChartWindow& chart = OpenChartWindow();
  ASSERT_TRUE(AxisButton(chart, "ChartAxisFrames")->isChecked());
  ASSERT_TRUE(AxisButton(chart, "ChartAxisTime")->isEnabled());
  AxisButton(chart, "ChartAxisTime")->click();
  EXPECT_EQ(chart.Plot().xAxis->label(), "time");
  chart.Plot().replot();
  const QList<QString> labels = chart.Plot().xAxis->tickVectorLabels().toList();
  ASSERT_FALSE(labels.isEmpty());
  for (const QString& label : labels) {
    EXPECT_TRUE(label.startsWith("14:") && label.endsWith("\n2026-11-28")) << label.toStdString();
  }
  // The view is the frames' times: 14:00:00 to 14:09:59 of that day, read as UTC.
  const double start = SecondsOn28th(14, 0, 0);
  EXPECT_NEAR(chart.Plot().xAxis->range().lower, start, 1);
  EXPECT_NEAR(chart.Plot().xAxis->range().upper, start + 599, 1);

  OpenTimed({"rx ", "tx "});
  EXPECT_FALSE(AxisButton(chart, "ChartAxisTime")->isEnabled());
  EXPECT_TRUE(AxisButton(chart, "ChartAxisFrames")->isChecked());
  EXPECT_EQ(chart.Plot().xAxis->label(), "frame");

  OpenTimed({"23:59:59 ", "00:00:01 "});
  EXPECT_TRUE(AxisButton(chart, "ChartAxisTime")->isChecked());
  EXPECT_EQ(chart.Plot().xAxis->label(), "time of day");
  chart.Plot().replot();
  EXPECT_TRUE(chart.Plot().xAxis->tickVectorLabels().toList().join(' ').contains("day 2"));
  qunsetenv("TZ");
  tzset();
}

// Two passes, an hour between them: along the time axis the line breaks once, between the
// passes' last and first frames, drawn frame by frame or by pixel column alike, also when several
// frames a second are stamped to the whole second; along the frames it does not break.
TEST_F(FrameTimeWindowTest, APauseFarLongerThanTheFramesSpacingBreaksTheLine) {
  const struct {
    std::size_t seconds;    // of each pass
    std::size_t perSecond;  // frames stamped with each second
  } cases[] = {{5, 1}, {3000, 1}, {20, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s, " << c.perSecond << " a second");
    std::vector<std::string> beginnings;
    for (const int hour : {6, 8}) {
      for (const std::string& second : EverySecond(hour, 0, c.seconds))
        beginnings.insert(beginnings.end(), c.perSecond, second);
    }
    OpenTimed(beginnings);
    ChartWindow& chart = OpenChartWindow();
    chart.resize(900, 600);
    AxisButton(chart, "ChartAxisFrames")->click();  // the window keeps the last case's choice
    // The places of the line's breaks.
    const auto breaks = [&chart, this] {
      std::vector<std::size_t> found;
      const std::vector<QPointF>& line = WindowLine(chart);
      for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        if (std::isnan(line[i].y())) found.push_back(i);
      }
      return found;
    };
    EXPECT_TRUE(breaks().empty());
    AxisButton(chart, "ChartAxisTime")->click();
    const std::vector<std::size_t> found = breaks();
    ASSERT_EQ(found.size(), 1u);
    const std::vector<QPointF>& line = WindowLine(chart);
    const double firstPassEnd = SecondsOn28th(6, 0, 0) + static_cast<double>(c.seconds - 1);
    EXPECT_LE(line[found[0] - 1].x(), firstPassEnd);
    EXPECT_GE(line[found[0] + 1].x(), SecondsOn28th(8, 0, 0));
    chart.close();
  }
}

// While the log is followed along the time axis, the frames it gains are drawn at their times,
// after a break when they come after a pause, and the statistics name the times in view.
TEST_F(FrameTimeWindowTest, FollowingKeepsTheTimeAxisTheReadoutAndTheStatisticsUpToDate) {
  const QString log = WriteLog(QStringLiteral("pass.txt"), TimedLog(EverySecond(6, 0, 30)));
  Open(log);
  ChartWindow& chart = OpenChartWindow();
  AxisButton(chart, "ChartAxisTime")->click();
  Selector()->setCurrentIndex(29);
  Action("FollowLog")->setChecked(true);

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::Append));
  const std::string gained = TimedLog(EverySecond(7, 0, 10), 31);
  file.write(gained.data(), static_cast<qint64>(gained.size()));
  file.close();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Selector()->count() == 40; }));
  Action("FollowLog")->setChecked(false);

  const std::vector<QPointF>& line = WindowLine(chart);
  EXPECT_EQ(std::count_if(line.begin(), line.end(), [](QPointF p) { return std::isnan(p.y()); }),
            1);
  const double last = SecondsOn28th(7, 0, 9);
  EXPECT_EQ(line.back().x(), last);
  chart.Plot().replot();
  EXPECT_TRUE(chart.Explorer().StatisticsText().contains(
      "in view 1 to 40 (40), 2026-11-28 06:00:00 to 07:00:09"))
      << chart.Explorer().StatisticsText().toStdString();
  EXPECT_EQ(Selector()->toolTip(), "Frame 40: 2026-11-28 07:00:09");
}

}  // namespace
}  // namespace tolvane::testing
