// Times the main window on a big log, against the command-line scan of the same log:
//   open-to-plotted: from the Open dialog's answer to frame 1 shown and channel 0 drawn;
//   channel switch:  from a channel button's click to that channel drawn, over several switches
//                    after each open; the first switch after an open is also shown alone;
// each as a ratio to `tolvane-tlm --no-report LOG` (medians of alternating runs), and the
// memory the open log holds beside the frame store and the chart's grid.
//
//   window_bench LOG [RUNS]      (LOG from bench/make_log, e.g. a 1 GB log)

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "chart/chart_grid.h"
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
  const double storeMb = static_cast<double>(window.Frames().CapacityBytes()) / mb;
  const double gridMb = static_cast<double>(frames * sizeof(float)) / mb;
  const double heldMb = static_cast<double>(KilobytesOf("VmRSS:") - baseKilobytes) / 1024.0;
  std::printf(
      "memory held by the open log %.0f MB: frame store %.0f MB + chart grid %.0f MB + "
      "%.0f MB other (goal <= 100 MB); peak RSS %.0f MB\n",
      heldMb, storeMb, gridMb, heldMb - storeMb - gridMb,
      static_cast<double>(KilobytesOf("VmHWM:")) / 1024.0);
  return 0;
}
