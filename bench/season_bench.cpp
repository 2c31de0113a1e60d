// Times a season's opening in the window against counting the frame lines of the same logs:
//   open-to-drawn: from Form1::OpenSeason to the season window shown with its trend drawn (Write
//                  TLM File unchecked, as `rg -c` writes nothing either);
// as a ratio to `rg -c "telemetry data:" LOG...` (`grep -c` where rg is not installed), medians
// of alternating runs; and the memory the season holds per frame and per log.
// With --reports, Write TLM File is checked and the baseline is `tolvane-tlm LOG...` writing the
// same reports; the window's responsiveness meanwhile is printed too: the longest the window
// thread went without handling its events (the main window unpainted), the longest the progress
// dialog's bar stood still while shown, and the time from Cancel to the window free again.
//
//   season_bench [--runs N] LOG...
//     e.g. 100 logs of 10 MB, one pass each: bench/make_log --pass N passN.txt 10 N
//   season_bench --reports [--runs N] LOG...
//     e.g. 10,000 logs of about 36 frames: bench/make_log --pass N passN.txt 0.023 N

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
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

void RunToEnd(const QString& program, const QStringList& arguments) {
  // Its output is read through a pipe: grep stops at the first line when it writes to /dev/null.
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(-1);
  process.readAllStandardOutput();
}

// What the user sees of the window thread while a season opens: each turn of its event loop is
// noted by a clock of a few milliseconds, and each change of the progress dialog's bar.
class Responsiveness {
 public:
  explicit Responsiveness(QWidget& window) : window_(window) {
    ticks_.setInterval(2);
    QObject::connect(&ticks_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    stillest_ = longestPause_ = 0;
    bar_ = -1;
    clock_.start();
    lastTick_ = lastMove_ = 0;
    ticks_.start();
  }
  // The cancel button of the progress dialog pressed once `after` seconds have passed.
  void CancelAfter(double after) { cancelAt_ = after; }
  double CancelledAt() const { return cancelledAt_; }
  double Stop() {
    ticks_.stop();
    return Now();
  }
  double LongestPause() const { return longestPause_; }
  double StillestBar() const { return stillest_; }

 private:
  double Now() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }
  void Tick() {
    const double now = Now();
    longestPause_ = std::max(longestPause_, now - lastTick_);
    lastTick_ = now;
    auto* dialog = window_.findChild<QProgressDialog*>();
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (bar_ < 0 || dialog->value() != bar_) {
      if (bar_ >= 0) stillest_ = std::max(stillest_, now - lastMove_);
      bar_ = dialog->value();
      lastMove_ = now;
    }
    if (cancelAt_ > 0 && now >= cancelAt_) {
      cancelAt_ = 0;
      cancelledAt_ = now;
      dialog->findChild<QPushButton*>()->click();
    }
  }

  QWidget& window_;
  QTimer ticks_;
  QElapsedTimer clock_;
  double lastTick_ = 0;
  double longestPause_ = 0;
  int bar_ = -1;
  double lastMove_ = 0;
  double stillest_ = 0;
  double cancelAt_ = 0;
  double cancelledAt_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int first = 1;
  const bool reports = argc > first && std::strcmp(argv[first], "--reports") == 0;
  if (reports) ++first;
  int runs = 5;
  if (argc > first + 1 && std::strcmp(argv[first], "--runs") == 0) {
    runs = std::max(1, std::atoi(argv[first + 1]));
    first += 2;
  }
  QStringList logs;
  std::vector<std::string> paths;
  for (int i = first; i < argc; ++i) {
    logs << QString::fromLocal8Bit(argv[i]);
    paths.emplace_back(argv[i]);
  }
  if (logs.size() < 2) {
    std::fprintf(stderr, "usage: season_bench [--reports] [--runs N] LOG LOG...\n");
    return 2;
  }
  QString counter = QStandardPaths::findExecutable(QStringLiteral("rg"));
  const bool rg = !counter.isEmpty();
  if (!rg) counter = QStandardPaths::findExecutable(QStringLiteral("grep"));
  const QString baseline = reports ? QStringLiteral("tolvane-tlm")
                           : rg    ? QStringLiteral("rg -c")
                                   : QStringLiteral("grep -c");
  const auto runBaseline = [&] {
    if (reports) {
      RunToEnd(QStringLiteral(TOLVANE_TLM_PATH), logs);
    } else {
      RunToEnd(counter,
               QStringList{QStringLiteral("-c"), QStringLiteral("telemetry data:")} + logs);
    }
  };

  tolvane::Form1 window(std::make_unique<FixedChoice>(QString()));
  window.findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(reports);
  window.show();
  Responsiveness responsiveness(window);
  std::vector<double> counts;
  std::vector<double> opens;
  double longestPause = 0;
  double stillestBar = 0;
  double heldBytes = 0;
  std::size_t frames = 0;
  for (int run = 0; run < runs; ++run) {
    counts.push_back(SecondsOf([&] { runBaseline(); }));
    const double before = ResidentBytes();
    responsiveness.Start();
    opens.push_back(SecondsOf([&] {
      window.OpenSeason(paths);
      auto* season = window.findChild<tolvane::SeasonWindow*>();
      season->Trend().Plot().replot(QCustomPlot::rpImmediateRefresh);
      QCoreApplication::processEvents();
    }));
    responsiveness.Stop();
    longestPause = std::max(longestPause, responsiveness.LongestPause());
    stillestBar = std::max(stillestBar, responsiveness.StillestBar());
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
      "%lld logs, %zu frames: %s %.3f s   season window open-to-drawn %.3f s   ratio "
      "%.2f (goal <= %s)%s\n",
      static_cast<long long>(logs.size()), frames, qPrintable(baseline), count, open, open / count,
      reports ? "5" : "1.5", rg || reports ? "" : "   (rg is not installed: grep instead)");
  if (reports) {
    // Cancel pressed halfway through an open.
    responsiveness.Start();
    responsiveness.CancelAfter(open / 2);
    window.OpenSeason(paths);
    const double cancelled = responsiveness.Stop() - responsiveness.CancelledAt();
    delete window.findChild<tolvane::SeasonWindow*>();
    std::printf(
        "window thread's longest pause %.3f s, progress bar's longest standstill %.3f s   (goal "
        "<= 0.1); from Cancel to the window free %.3f s (goal <= 0.1)\n",
        longestPause, stillestBar, responsiveness.CancelledAt() > 0 ? cancelled : -1.0);
  }
  std::printf(
      "held: %.1f bytes a frame, or %.1f bytes a frame + 64 KiB a log (goal <= 80)\n",
      heldBytes / static_cast<double>(frames),
      (heldBytes - 65536.0 * static_cast<double>(logs.size())) / static_cast<double>(frames));
  return 0;
}
