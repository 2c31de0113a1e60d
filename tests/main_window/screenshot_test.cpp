#include <qcustomplot.h>

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "chart/chart_explorer.h"
#include "chart/chart_window.h"
#include "chart/plot_explorer.h"
#include "chart_mouse.h"
#include "frame_table/frame_table_window.h"
#include "scan/limits_file.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Not checks: render the windows for the README and for a look at the chart's features.
// Run: build/tests/main_window/main_window_screenshot
//   TOLVANE_SCREENSHOT  the README's picture of the main window (docs/screenshot.png)
//   TOLVANE_CHART_SHOT  the README's picture of the chart window (docs/chart-window.png)
//   TOLVANE_SHOT_DIR    where the other pictures go (the temporary folder)
//   TOLVANE_BIG_LOG     a log of about a million frames (bench/make_log), for the zoomed chart
class ScreenshotTest : public WindowTest {
 protected:
  void OpenSample() {
    const QString sample =
        QFileInfo(QT_TESTCASE_SOURCEDIR "/../../samples/pass-sample.txt").canonicalFilePath();
    ASSERT_FALSE(sample.isEmpty());
    Action("WriteTLMFile")->trigger();  // no report in the source tree
    window_.show();
    Open(sample);
  }
  QWidget* ChartPlot() { return &Chart()->Plot(); }
  static QString ShotPath(const char* name) {
    return QDir(qEnvironmentVariable("TOLVANE_SHOT_DIR", QDir::tempPath())).filePath(name);
  }
};

TEST_F(ScreenshotTest, SaveScreenshotOfTheSampleLog) {
  OpenSample();
  Selector()->setCurrentIndex(6);
  ClickChannel(4);
  Chart()->Redraw();
  const QString target = qEnvironmentVariable("TOLVANE_SCREENSHOT",
                                              QT_TESTCASE_SOURCEDIR "/../../docs/screenshot.png");
  EXPECT_TRUE(window_.grab().save(target));
}

TEST_F(ScreenshotTest, SaveScreenshotOfTheReadout) {
  OpenSample();
  Selector()->setCurrentIndex(6);
  ClickChannel(1);
  Chart()->Redraw();
  MovePointer(ChartPlot(), Chart()->PositionOf(23, 12.3).toPoint());
  EXPECT_TRUE(window_.grab().save(ShotPath("tolvane-readout.png")));
}

TEST_F(ScreenshotTest, SaveScreenshotOfTheChartWindow) {
  OpenSample();
  Selector()->setCurrentIndex(5);
  Chart()->Redraw();
  auto* explorer = window_.findChild<ChartExplorer*>();
  explorer->OpenChartWindow();
  ChartWindow* chartWindow = explorer->Window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chartWindow));
  chartWindow->ShowChannel(1, true);
  chartWindow->ShowChannel(2, true);
  MovePointer(&chartWindow->Plot(),
              chartWindow->Plot().axisRect()->rect().center() - QPoint(150, 0));
  const QString target = qEnvironmentVariable("TOLVANE_CHART_SHOT",
                                              QT_TESTCASE_SOURCEDIR "/../../docs/chart-window.png");
  EXPECT_TRUE(chartWindow->grab().save(target));
}

TEST_F(ScreenshotTest, SaveScreenshotOfTheFrameTableOutOfLimits) {
  OpenSample();
  Action("MenuFrameTable")->trigger();
  FrameTableWindow* table = window_.FrameTable();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
  table->resize(1180, 420);
  const LimitsFileResult limits =
      ReadLimitsFile(QT_TESTCASE_SOURCEDIR "/../../samples/limits.toml");
  ASSERT_FALSE(limits.error);
  table->SetLimits(limits.limits);
  table->OutOfLimitsButton().menu()->actions()[3]->trigger();  // Battery 1
  EXPECT_TRUE(table->grab().save(ShotPath("tolvane-frame-table-limits.png")));
}

TEST_F(ScreenshotTest, SaveScreenshotOfAZoomedBigLog) {
  const QString log = qEnvironmentVariable("TOLVANE_BIG_LOG");
  if (log.isEmpty()) GTEST_SKIP() << "TOLVANE_BIG_LOG names no log";
  Action("WriteTLMFile")->trigger();
  window_.show();
  Open(log);
  Chart()->Redraw();
  EXPECT_TRUE(window_.grab().save(ShotPath("tolvane-big-whole.png")));
  // About 50 steps of the wheel take a million frames down to a few hundred.
  const QPoint middle = Chart()->Plot().axisRect()->rect().center();
  for (int step = 0; step < 50; ++step) TurnWheel(ChartPlot(), middle, 1);
  Chart()->Plot().replot();
  MovePointer(ChartPlot(), middle + QPoint(60, 0));
  EXPECT_TRUE(window_.grab().save(ShotPath("tolvane-big-zoomed.png")));
}

}  // namespace
}  // namespace tolvane::testing
