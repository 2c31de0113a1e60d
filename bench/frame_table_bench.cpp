// Times the frame table on a store of generated frames (1.5 million by default), each figure
// the median of several runs, printed beside its goal:
//   open:        the table shown on every frame and drawn on the screen;
//   sort:        a click's sort by each kind of column: the frame (descending), the time, a
//                channel (Battery 1), a status byte and the raw text;
//   filter:      two conditions applied over every frame, with a sort in force, and frames out
//                of limits on any channel;
//   scroll step: a page down redrawn, anywhere in the sorted and filtered table.
//
//   frame_table_bench [FRAMES] [RUNS]

#include <time.h>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "bench_support.h"
#include "frame_table/frame_table_model.h"
#include "frame_table/frame_table_window.h"
#include "model/frame_record.h"
#include "model/frame_store.h"
#include "model/limits.h"
#include "random_frame.h"

namespace {

using tolvane::FrameStore;
using tolvane::FrameTableWindow;

FrameStore GeneratedFrames(std::size_t count) {
  std::mt19937 random(28);
  FrameStore store;
  constexpr std::int64_t kStart = 1'795'000'000LL * tolvane::FrameTime::kMicrosPerSecond;
  for (std::size_t i = 0; i < count; ++i) {
    tolvane::FrameRecord frame = tolvane::DecodeFrame(RandomFrameText(random));
    frame.Time = tolvane::FrameTime(tolvane::TimeKind::Utc,
                                    kStart + static_cast<std::int64_t>(i) * 2'000'000, 0);
    store.Append(frame);
  }
  return store;
}

// Wall time and this thread's processor time: on a busy machine the second shows the work's
// own cost.
struct Timing {
  std::vector<double> wall;
  std::vector<double> processor;
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Time(Timing& timing, const std::function<void()>& work) {
  const double start = ThreadSeconds();
  timing.wall.push_back(SecondsOf(work));
  timing.processor.push_back(ThreadSeconds() - start);
}

void Report(const char* what, const Timing& timing, double goal) {
  const double wall = Median(timing.wall);
  std::printf("%-28s %8.1f ms wall %8.1f ms processor   (goal %6.1f ms)%s\n", what, wall * 1e3,
              Median(timing.processor) * 1e3, goal * 1e3, wall <= goal ? "" : "   above goal");
}

void Draw(FrameTableWindow& window) {
  window.Table().viewport()->repaint();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::size_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'500'000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const FrameStore store = GeneratedFrames(frames);
  std::printf("%zu frames, %d runs\n", store.FrameCount(), runs);

  FrameTableWindow window;
  window.show();
  QCoreApplication::processEvents();
  tolvane::Limits limits{};
  limits[1][tolvane::Bound::YellowLow] = 11.5f;
  limits[1][tolvane::Bound::RedHigh] = 14.5f;
  limits[6][tolvane::Bound::YellowHigh] = 45;
  window.SetLimits(limits);
  const int rawColumn = window.Model().columnCount() - 1;
  const struct {
    const char* name;
    int column;
    Qt::SortOrder order;
  } sortColumns[] = {
      {"sort by frame, descending", 0, Qt::DescendingOrder},
      {"sort by time, descending", 1, Qt::DescendingOrder},
      {"sort by Battery 1", 3, Qt::AscendingOrder},
      {"sort by status 1", 13, Qt::AscendingOrder},
      {"sort by raw text", rawColumn, Qt::AscendingOrder},
  };
  std::vector<Timing> sorts(std::size(sortColumns));
  Timing opens, filters, limitFilters, steps;
  for (int run = 0; run < runs; ++run) {
    Time(opens, [&] {
      window.SetFrames(&store);
      Draw(window);
    });
    for (std::size_t k = 0; k < std::size(sortColumns); ++k) {
      Time(sorts[k], [&] {
        window.Table().sortByColumn(sortColumns[k].column, sortColumns[k].order);
        Draw(window);
      });
    }
    window.Table().sortByColumn(3, Qt::DescendingOrder);
    Time(limitFilters, [&] {
      window.ApplyFilterText(QStringLiteral("out of limits"));
      Draw(window);
    });
    Time(filters, [&] {
      window.ApplyFilterText(
          QStringLiteral("Battery 1 < 12.5 and internal Temp 3 between 20 and 40"));
      Draw(window);
    });
    QScrollBar& bar = *window.Table().verticalScrollBar();
    for (int step = 0; step < 20; ++step) {
      const int to = bar.maximum() / 20 * step + (step % 2) * bar.pageStep();
      Time(steps, [&] {
        bar.setValue(to);
        Draw(window);
      });
    }
  }
  std::printf("%zu of %zu frames shown by the filter\n", window.Model().ShownCount(),
              window.Model().FrameCount());
  Report("open", opens, 0.2);
  for (std::size_t k = 0; k < std::size(sortColumns); ++k)
    Report(sortColumns[k].name, sorts[k], 0.5);
  Report("filter (two conditions)", filters, 0.3);
  Report("filter (out of limits)", limitFilters, 0.3);
  Report("scroll step", steps, 0.016);
  return 0;
}
