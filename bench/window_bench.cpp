// Times the main window on a big log, against the command-line scan of the same log:
//   open-to-plotted: from the Open dialog's answer to frame 1 shown and channel 0 drawn;
//   channel switch:  from a channel button's click to that channel drawn, over several switches
//                    after each open; the first switch after an open is also shown alone;
// each as a ratio to `tolvane-tlm --no-report LOG` (medians of alternating runs), and the
// memory the open log holds beside the frame store and the chart's grid. Then the chart's
// exploration on the same log:
//   readout:        a mouse move over the chart to the readout drawn on the screen;
//   zoom or pan:    a turn of the wheel or a step of a drag to the chart redrawn on the screen;
//   statistics:     the channel's statistics over every frame, part of each channel switch;
//   chart window:   a redraw of the chart window showing three channels of two units, and a
//                   channel switch while it is open;
//   time axis:      the chart window's switch from Frames to Time, and a redraw on the time axis.
//
//   window_bench LOG [RUNS]      (LOG from bench/make_log, e.g. a 1 GB log)

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <qcustomplot.h>

#include "bench_support.h"
#include "chart/chart_explorer.h"
#include "chart/chart_grid.h"
#include "chart/chart_window.h"
#include "chart/row_series.h"
#include "chart/value_statistics.h"
#include "form1.h"

#ifndef TOLVANE_TLM_PATH
#error "TOLVANE_TLM_PATH names the tolvane-tlm program"
#endif

namespace {

using tolvane::Form1;

void ScanWithTool(const QString& log) {
  QProcess tool;
  tool.start(QStringLiteral(TOLVANE_TLM_PATH), {QStringLiteral("--no-report"), log});
  if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
    std::fprintf(stderr, "tolvane-tlm failed on %s\n", qPrintable(log));
    std::exit(1);
  }
}

// Lets the window draw what is pending, as it would before the user sees the result.
void DrawPending(Form1& window) {
  window.findChild<tolvane::ChartGrid*>(QStringLiteral("MSChart1"))->Redraw();
  QCoreApplication::processEvents();
}

void SendMouse(QWidget* plot, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, at, plot->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(plot, &event);
}

void SendWheel(QWidget* plot, QPoint at, int steps) {
  QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(plot, &wheel);
}

// What the user sees after a change of the view: the plot drawn again and on the screen.
void RedrawNow(QCustomPlot& plot) {
  plot.replot(QCustomPlot::rpImmediateRefresh);
}

// Wheel turns in and out across the chart, and drags that move the view at each depth of zoom.
Milliseconds TimeZoomAndPan(QCustomPlot& plot) {
  const QRect area = plot.axisRect()->rect();
  constexpr int kTurns = 60;
  return TimeEach(2 * kTurns, [&](int i) {
    const QPoint at(area.left() + area.width() * ((i * 37) % 100) / 100, area.center().y());
    if (i % 2 == 0) {
      SendWheel(&plot, at, i < kTurns ? 2 : -2);
    } else {
      SendMouse(&plot, QEvent::MouseButtonPress, at, Qt::RightButton);
      SendMouse(&plot, QEvent::MouseMove, at + QPoint(40, 10), Qt::RightButton);
      SendMouse(&plot, QEvent::MouseButtonRelease, at + QPoint(40, 10), Qt::RightButton);
    }
    RedrawNow(plot);
  });
}

void TimeChartExploration(Form1& window, double scanSeconds) {
  auto* chart = window.findChild<tolvane::ChartGrid*>(QStringLiteral("MSChart1"));
  QCustomPlot& plot = chart->Plot();
  const QRect area = plot.axisRect()->rect();
  const std::size_t frames = window.Frames().FrameCount();
  std::printf("chart exploration on %zu frames\n", frames);
  RedrawNow(plot);  // the chart as the user sees it before moving the mouse

  PrintTiming("readout on a mouse move",
              TimeEach(400,
                       [&](int i) {
                         SendMouse(
                             &plot, QEvent::MouseMove,
                             QPoint(area.left() + (i * 7919) % area.width(), area.center().y()),
                             Qt::NoButton);
                         plot.repaint();
                       }),
              1);
  PrintTiming("zoom or pan redraw", TimeZoomAndPan(plot), 16);
  const tolvane::ChannelValues& values = chart->Series().Values();
  const Milliseconds statistics =
      TimeEach(11, [&](int) { (void)tolvane::MeasureRows(values, 1, values.size()); });
  std::printf("%-32s median %7.2f ms, %.3f of the scan (part of each channel switch above)\n",
              "statistics over every frame", statistics.median,
              statistics.median * 1e-3 / scanSeconds);

  auto* explorer = window.findChild<tolvane::ChartExplorer*>();
  explorer->OpenChartWindow();
  tolvane::ChartWindow* chartWindow = explorer->Window();
  chartWindow->ShowChannel(1, true);
  chartWindow->ShowChannel(2, true);
  QCustomPlot& large = chartWindow->Plot();
  RedrawNow(large);
  QCoreApplication::processEvents();
  std::printf("chart window of %dx%d pixels, %zu channels\n", large.width(), large.height(),
              chartWindow->ShownChannels().size());
  PrintTiming("chart window redraw",
              TimeEach(20,
                       [&](int i) {
                         SendWheel(&large, large.axisRect()->rect().center(), i % 2 == 0 ? 3 : -3);
                         RedrawNow(large);
                       }),
              50);
  PrintTiming("chart window zoom or pan redraw", TimeZoomAndPan(large), 50);
  std::vector<double> switches;
  // The window follows in a redraw of its own, when the events of the switch are processed.
  for (int channel = 4; channel <= 10; ++channel) {
    auto* button = window.findChild<QAbstractButton*>(QStringLiteral("Option1_%1").arg(channel));
    switches.push_back(SecondsOf([&] {
      button->click();
      DrawPending(window);
    }));
  }
  const double channelSwitch = Median(switches);
  std::printf("channel switch, chart window open %.3f s   ratio %.3f (goal <= 0.1)\n",
              channelSwitch, channelSwitch / scanSeconds);

  // The time axis: its keys are made when it is chosen, then each redraw reads them.
  auto* framesAxis = chartWindow->findChild<QAbstractButton*>(QStringLiteral("ChartAxisFrames"));
  auto* timeAxis = chartWindow->findChild<QAbstractButton*>(QStringLiteral("ChartAxisTime"));
  std::vector<double> axisSwitches;
  for (int i = 0; i < 5; ++i) {
    framesAxis->click();
    RedrawNow(large);
    axisSwitches.push_back(SecondsOf([&] {
      timeAxis->click();
      RedrawNow(large);
    }));
  }
  const double axisSwitch = Median(axisSwitches);
  std::printf("switch to the time axis          %.3f s   ratio %.3f (goal <= 0.1)\n", axisSwitch,
              axisSwitch / scanSeconds);
  PrintTiming("time axis zoom or pan redraw", TimeZoomAndPan(large), 50);
}

long KilobytesOf(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ')[0].toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_bench LOG [RUNS]\n");
    return 2;
  }
  const QString log = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  Form1 window(std::make_unique<FixedChoice>(log));
  window.findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(false);
  window.show();
  QCoreApplication::processEvents();
  const long baseKilobytes = KilobytesOf("VmRSS:");

  constexpr int kSwitchesPerOpen = 3;
  std::vector<double> scans, opens, switches, firstSwitches;
  for (int run = 0; run < runs; ++run) {
    scans.push_back(SecondsOf([&] { ScanWithTool(log); }));
    opens.push_back(SecondsOf([&] {
      window.OpenTextFile();
      DrawPending(window);
    }));
    for (int k = 0; k < kSwitchesPerOpen; ++k) {
      const int channel = 1 + (run * kSwitchesPerOpen + k) % 10;
      auto* button = window.findChild<QAbstractButton*>(QStringLiteral("Option1_%1").arg(channel));
      switches.push_back(SecondsOf([&] {
        button->click();
        DrawPending(window);
      }));
      if (k == 0) firstSwitches.push_back(switches.back());
    }
  }

  const double scan = Median(scans);
  const double open = Median(opens);
  const double channelSwitch = Median(switches);
  const double firstSwitch = Median(firstSwitches);
  const std::size_t frames = window.Frames().FrameCount();
  std::printf("%zu frames, medians of %d alternating runs, %d channel switches after each open\n",
              frames, runs, kSwitchesPerOpen);
  std::printf("tolvane-tlm --no-report   %.3f s\n", scan);
  std::printf("open to plotted           %.3f s   ratio %.2f (goal <= 1.3)\n", open, open / scan);
  std::printf("channel switch            %.3f s   ratio %.3f (goal <= 0.1)\n", channelSwitch,
              channelSwitch / scan);
  std::printf("  first after an open     %.3f s   ratio %.3f\n", firstSwitch, firstSwitch / scan);

  const double mb = 1024.0 * 1024.0;
  // The charts read the frame store in place: the store is all the open log holds.
  const double storeMb = static_cast<double>(window.Frames().CapacityBytes()) / mb;
  const double heldMb = static_cast<double>(KilobytesOf("VmRSS:") - baseKilobytes) / 1024.0;
  std::printf(
      "memory held by the open log %.0f MB: frame store %.0f MB + %.0f MB other "
      "(goal <= 100 MB); peak RSS %.0f MB\n",
      heldMb, storeMb, heldMb - storeMb, static_cast<double>(KilobytesOf("VmHWM:")) / 1024.0);

  TimeChartExploration(window, scan);
  return 0;
}
