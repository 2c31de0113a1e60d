// Times the window's limits on a log of 1.5 million frames:
//   limit state:  every frame of every channel classified against new limits (goal <= 20 ms),
//                 alone, and with what the window then does (marks, charts redrawn);
//   F3:           View > Next Out of Limits to the frame shown (goal <= 1 ms), on a channel out
//                 of limits now and then, and on one never out, which searches every frame.
//
//   limits_window_bench [LOG] [RUNS]   (LOG: made here when missing, 1.5 million frames)

#include <time.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

#include <cstdio>
#include <random>

#include "bench_support.h"
#include "form1.h"
#include "log_document.h"
#include "model/limit_states.h"
#include "random_frame.h"
#include "user_limits.h"

namespace {

using tolvane::Form1;

constexpr std::size_t kFrames = 1'500'000;

void MakeLog(const QString& path) {
  QFile log(path);
  if (!log.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  std::mt19937 random(5);
  std::string lines;
  for (std::size_t i = 0; i < kFrames; ++i) {
    lines += "2026-12-01 10:00:00 telemetry data:" + RandomFrameText(random) + "\r\n";
    if (lines.size() > (1 << 20) || i + 1 == kFrames) {
      log.write(lines.data(), static_cast<qint64>(lines.size()));
      lines.clear();
    }
  }
}

// Bounds that the generated values cross now and then; two sets, so that each change is one.
tolvane::Limits BenchLimits(float shift) {
  tolvane::Limits limits{};
  limits[0].bounds = {10.0f + shift, 20.0f, 450.0f, 480.0f};
  limits[1].bounds = {11.1f + shift, 11.3f, 13.2f, 13.3f};
  limits[2].bounds = {0.0f, 1.0f, 100.0f, 200.0f};  // Battery 2 is never out
  for (std::size_t channel = 4; channel < tolvane::kChannelCount; ++channel)
    limits[channel].bounds = {2.0f + shift, 5.0f, 55.0f, 58.0f};
  return limits;
}

// The processor time this thread spent in `work`, in milliseconds: what other processes on a
// busy machine do not add to.
double CpuMillisecondsOf(const std::function<void()>& work) {
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
  };
  const double start = now();
  work();
  return now() - start;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString log = argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : QDir::temp().filePath(QStringLiteral("tolvane-limits-1.5M.txt"));
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  if (!QFile::exists(log)) MakeLog(log);

  Form1 window(std::make_unique<FixedChoice>(log));
  window.findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(false);
  window.show();
  window.OpenTextFile();
  QCoreApplication::processEvents();
  const tolvane::LogDocument& document = window.Document();
  std::printf("%zu frames, %d runs each\n", document.FrameCount(), runs);

  tolvane::LimitStates states;
  PrintTiming("limit state of all channels",
              TimeEach(runs,
                       [&](int i) {
                         states.Compute(document.Frames(), BenchLimits(i % 2 == 0 ? 0.0f : 0.05f));
                       }),
              20);
  std::vector<double> cpu;
  for (int i = 0; i < runs; ++i) {
    cpu.push_back(CpuMillisecondsOf(
        [&] { states.Compute(document.Frames(), BenchLimits(i % 2 == 0 ? 0.0f : 0.05f)); }));
  }
  std::printf("  in processor time                          median %7.3f ms\n", Median(cpu));
  PrintTiming(
      "  and the window's marks and charts",
      TimeEach(runs,
               [&](int i) { window.SharedLimits().Set(BenchLimits(i % 2 == 0 ? 0.0f : 0.05f)); }),
      0);

  auto* selector = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
  QAction* next = window.findChild<QAction*>(QStringLiteral("MenuNextOutOfLimits"));
  window.findChild<QRadioButton*>(QStringLiteral("Option1_1"))->click();
  selector->setCurrentIndex(0);
  QCoreApplication::processEvents();  // the channel drawn
  PrintTiming("F3 to the next frame shown (Battery 1)",
              TimeEach(runs * 10, [&](int) { next->trigger(); }), 1);
  std::printf("  reached frame %d\n", selector->currentIndex() + 1);
  window.findChild<QRadioButton*>(QStringLiteral("Option1_2"))->click();
  selector->setCurrentIndex(0);
  QCoreApplication::processEvents();
  PrintTiming("F3 through every frame, none (Battery 2)",
              TimeEach(runs, [&](int) { next->trigger(); }), 1);
  return 0;
}
