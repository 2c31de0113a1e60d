#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/common/user_dialogs.h"

// What the window's benchmarks share.

// The window's dialogs for a benchmark: the Open dialog answers with one log, a report's failure
// is printed, and the other dialogs are the desktop's, which a benchmark never opens.
class FixedChoice : public tolvane::DesktopDialogs {
 public:
  explicit FixedChoice(QString path) : path_(std::move(path)) {}
  std::string ChooseLogFile(QWidget*) override { return QFile::encodeName(path_).toStdString(); }
  void WarnReportFailed(QWidget*, const QString& message) override {
    std::fprintf(stderr, "report: %s\n", qPrintable(message));
  }

 private:
  QString path_;
};

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double SecondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

// The median and the slowest of several timings, in milliseconds.
struct Milliseconds {
  double median;
  double worst;
};

inline Milliseconds TimeEach(int count, const std::function<void(int)>& step) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back(SecondsOf([&] { step(i); }) * 1e3);
  return {Median(times), *std::max_element(times.begin(), times.end())};
}

// A timing with its goal; none when `goal` is 0.
inline void PrintTiming(const char* what, Milliseconds timing, double goal) {
  std::printf("%-32s median %7.2f ms  slowest %7.2f ms", what, timing.median, timing.worst);
  if (goal > 0) std::printf("   (goal <= %g ms)", goal);
  std::printf("\n");
}
