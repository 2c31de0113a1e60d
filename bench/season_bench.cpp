// Times a season's opening in the window against counting the frame lines of the same logs:
//   open-to-drawn: from Form1::OpenSeason to the season window shown with its trend drawn (Write
//                  TLM File unchecked, as `rg -c` writes nothing either);
// as a ratio to `rg -c "telemetry data:" LOG...` (`grep -c` where rg is not installed), medians
// of alternating runs; and the memory the season holds per frame and per log.
//
//   season_bench LOG... (e.g. 100 logs of 10 MB each, one pass each, from bench/make_log --pass N)

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "form1.h"
#include "season/season_trend.h"
#include "season/season_window.h"
#include "season_document.h"

namespace {

// The process's resident bytes.
double ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib * 1024;
    }
  return 0;
}

void CountLines(const QString& counter, const QStringList& logs) {
  // Its counts are read through a pipe: grep stops at the first line when it writes to /dev/null.
  QProcess count;
  count.start(counter, QStringList{QStringLiteral("-c"), QStringLiteral("telemetry data:")} + logs);
  count.waitForFinished(-1);
  count.readAllStandardOutput();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList logs;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    logs << QString::fromLocal8Bit(argv[i]);
    paths.emplace_back(argv[i]);
  }
  if (logs.size() < 2) {
    std::fprintf(stderr, "usage: season_bench LOG LOG...\n");
    return 2;
  }
  QString counter = QStandardPaths::findExecutable(QStringLiteral("rg"));
  const bool rg = !counter.isEmpty();
  if (!rg) counter = QStandardPaths::findExecutable(QStringLiteral("grep"));

  tolvane::Form1 window(std::make_unique<FixedChoice>(QString()));
  window.findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(false);
  window.show();
  std::vector<double> counts;
  std::vector<double> opens;
  double heldBytes = 0;
  std::size_t frames = 0;
  for (int run = 0; run < 5; ++run) {
    counts.push_back(SecondsOf([&] { CountLines(counter, logs); }));
    const double before = ResidentBytes();
    opens.push_back(SecondsOf([&] {
      window.OpenSeason(paths);
      auto* season = window.findChild<tolvane::SeasonWindow*>();
      season->Trend().Plot().replot(QCustomPlot::rpImmediateRefresh);
      QCoreApplication::processEvents();
    }));
    auto* season = window.findChild<tolvane::SeasonWindow*>();
    heldBytes = ResidentBytes() - before;
    frames = 0;
    for (const tolvane::SeasonLog& log : season->Document().Logs())
      frames += log.frames->FrameCount();
    delete season;
  }
  const double count = Median(counts);
  const double open = Median(opens);
  std::printf(
      "%lld logs, %zu frames: %s -c %.3f s   season window open-to-drawn %.3f s   ratio "
      "%.2f (goal <= 1.0)%s\n",
      static_cast<long long>(logs.size()), frames, rg ? "rg" : "grep", count, open, open / count,
      rg ? "" : "   (rg is not installed: grep instead)");
  std::printf(
      "held: %.1f bytes a frame, or %.1f bytes a frame + 64 KiB a log (goal <= 80)\n",
      heldBytes / static_cast<double>(frames),
      (heldBytes - 65536.0 * static_cast<double>(logs.size())) / static_cast<double>(frames));
  return 0;
}
