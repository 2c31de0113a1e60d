// Times following a growing log:
//   latency:     from the end of a write to its frames shown in the window, the watcher and the
//                clock included, for a log that gains 10 frames every 100 ms;
//   append cost: the window thread's time for an append of 100 frames to a big log open in the
//                window (reading, decoding, the frame list, the chart's new rows and a redraw),
//                with and without the report;
//   report:      the time a block of an appended frame costs the report, against a full scan's
//                time per block.
// Each figure is printed with its goal. The big log is copied to a temporary folder (it grows
// there), and the copy is removed at the end.
//
//   follow_bench BIG_LOG MID_LOG     (logs from bench/make_log, e.g. 1000 MB and 100 MB)

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "form1.h"
#include "log_follower.h"
#include "scan/log_follow.h"

namespace {

using Clock = std::chrono::steady_clock;
using tolvane::Form1;

double Max(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// `frames` frame lines, each after seven lines of station chatter, as in a generated log.
std::string Gain(int frames, int first) {
  std::string lines;
  for (int k = first; k < first + frames; ++k) {
    for (int i = 0; i < 7; ++i) {
      lines += "2026-11-28 14:12:40 rx: signal -104 dBm, snr 11.2 dB, doppler -3.917 kHz\r\n";
    }
    char frame[96];
    std::snprintf(frame, sizeof frame,
                  "2026-11-28 14:12:41 telemetry data:%03d13013401305120554239X33A\x05\xFF\r\n",
                  k % 500);
    lines += frame;
  }
  return lines;
}

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

std::unique_ptr<Form1> OpenInWindow(const QString& log, bool writeReport) {
  auto window = std::make_unique<Form1>(std::make_unique<FixedChoice>(log));
  window->findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(writeReport);
  window->show();
  window->OpenTextFile();
  auto* selector = window->findChild<QComboBox*>(QStringLiteral("Combo1"));
  selector->setCurrentIndex(selector->count() - 1);  // following the newest frame
  window->findChild<QAction*>(QStringLiteral("FollowLog"))->setChecked(true);
  QCoreApplication::processEvents();
  return window;
}

// Latency: a writer thread appends a batch every 100 ms; the window notes when each is shown.
void TimeLatency(const QString& folder) {
  const std::string log = (folder + "/live.txt").toStdString();
  Append(log, Gain(10, 0));
  const std::unique_ptr<Form1> window = OpenInWindow(QString::fromStdString(log), true);
  auto* selector = window->findChild<QComboBox*>(QStringLiteral("Combo1"));

  constexpr int kBatches = 40, kBatchFrames = 10;
  std::mutex mutex;
  std::vector<Clock::time_point> written(kBatches);
  std::vector<double> latencies;
  int batchesShown = 0;
  QEventLoop loop;
  QObject::connect(selector->model(), &QAbstractItemModel::rowsInserted, &loop, [&] {
    const Clock::time_point now = Clock::now();
    const int shown = std::min(selector->count() / kBatchFrames - 1, kBatches);
    const std::lock_guard lock(mutex);
    for (; batchesShown < shown; ++batchesShown) {
      latencies.push_back(std::chrono::duration<double>(now - written[batchesShown]).count());
    }
    if (batchesShown == kBatches) loop.quit();
  });
  std::thread writer([&] {
    for (int batch = 0; batch < kBatches; ++batch) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      {
        const std::lock_guard lock(mutex);
        Append(log, Gain(kBatchFrames, (batch + 1) * kBatchFrames));
        written[batch] = Clock::now();
      }
    }
  });
  QTimer giveUp;
  QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
  giveUp.start(kBatches * 100 + 5000);
  loop.exec();
  writer.join();
  std::printf(
      "latency, write to shown     median %.2f ms, max %.2f ms over %zu batches "
      "(goal <= 300 ms)\n",
      Median(latencies) * 1e3, Max(latencies) * 1e3, latencies.size());
}

// The window thread's cost of one append of 100 frames to the big log.
void TimeAppends(const QString& folder, const QString& bigLog, bool writeReport) {
  const QString log = folder + "/big.txt";
  std::filesystem::copy_file(bigLog.toStdString(), log.toStdString(),
                             std::filesystem::copy_options::overwrite_existing);
  const std::unique_ptr<Form1> window = OpenInWindow(log, writeReport);
  auto* watch = window->findChild<tolvane::LogFollower*>();
  const std::size_t framesBefore = window->Frames().FrameCount();
  std::vector<double> walls, cpus;
  for (int i = 0; i < 40; ++i) {
    Append(log.toStdString(), Gain(100, i * 100));
    const double cpuBefore = ThreadSeconds();
    walls.push_back(SecondsOf([&] {
      watch->ReadNow();
      QCoreApplication::processEvents();  // the chart's redraw and the window's painting
      QCoreApplication::processEvents();
    }));
    cpus.push_back(ThreadSeconds() - cpuBefore);
  }
  const std::size_t gained = window->Frames().FrameCount() - framesBefore;
  std::printf(
      "append of 100 frames to %zu, report %s: window thread %.2f ms (max %.2f), "
      "elapsed %.2f ms (max %.2f) (goal <= 5 ms)%s\n",
      framesBefore, writeReport ? "on " : "off", Median(cpus) * 1e3, Max(cpus) * 1e3,
      Median(walls) * 1e3, Max(walls) * 1e3, gained == 4000 ? "" : "  FRAMES MISSING");
}

// Report blocks of appended frames against a full scan's.
void TimeReportBlocks(const QString& folder, const QString& midLog) {
  const std::string source = midLog.toStdString();
  auto scanSeconds = [&](bool writeReport) {
    tolvane::FrameStore store;
    tolvane::ScanOptions options;
    options.writeReport = writeReport;
    const std::string copy = (folder + "/scan.txt").toStdString();
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    std::size_t frames = 0;
    const double seconds =
        SecondsOf([&] { frames = tolvane::ScanLog(copy, store, options).frameCount; });
    return std::pair(seconds, frames);
  };
  auto followSeconds = [&](bool writeReport) {
    const std::string grown = (folder + "/grow.txt").toStdString();
    std::filesystem::remove(grown);
    Append(grown, "");
    tolvane::ScanOptions options;
    options.writeReport = writeReport;
    tolvane::GrowingLogScan follower(grown, tolvane::FrameSink(), options);
    std::ifstream in(source, std::ios::binary);
    std::string chunk(64 * 1024, '\0');  // about a hundred frames a step
    double seconds = 0;
    std::size_t frames = 0;
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
      Append(grown, chunk.substr(0, static_cast<std::size_t>(in.gcount())));
      seconds += SecondsOf([&] { frames = follower.ReadNew(chunk.size() * 2).frameCount; });
    }
    return std::pair(seconds, frames);
  };
  std::vector<double> scanBlocks, followBlocks;
  std::size_t frames = 0;
  for (int run = 0; run < 5; ++run) {
    const auto [scanWith, scanFrames] = scanSeconds(true);
    const double scanWithout = scanSeconds(false).first;
    const auto [followWith, followFrames] = followSeconds(true);
    const double followWithout = followSeconds(false).first;
    frames = scanFrames;
    scanBlocks.push_back((scanWith - scanWithout) / static_cast<double>(scanFrames));
    followBlocks.push_back((followWith - followWithout) / static_cast<double>(followFrames));
  }
  const double scan = Median(scanBlocks), follow = Median(followBlocks);
  std::printf(
      "report block, %zu frames     full scan %.0f ns, following %.0f ns a block, "
      "ratio %.2f (goal <= 1.1)\n",
      frames, scan * 1e9, follow * 1e9, follow / scan);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: follow_bench BIG_LOG MID_LOG\n");
    return 2;
  }
  QTemporaryDir folder(QDir::tempPath() + "/tolvane-follow-XXXXXX");
  TimeLatency(folder.path());
  TimeReportBlocks(folder.path(), QString::fromLocal8Bit(argv[2]));
  TimeAppends(folder.path(), QString::fromLocal8Bit(argv[1]), false);
  TimeAppends(folder.path(), QString::fromLocal8Bit(argv[1]), true);
  return 0;
}
