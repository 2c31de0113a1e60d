#pragma once

#include <QString>
#include <cstdio>
#include <utility>

#include "user_dialogs.h"

// The window's dialogs for a benchmark: the Open dialog answers with one log, a report's failure
// is printed, and the other dialogs are the desktop's, which a benchmark never opens.
class FixedChoice : public tolvane::DesktopDialogs {
 public:
  explicit FixedChoice(QString path) : path_(std::move(path)) {}
  QString ChooseLogFile(QWidget*) override { return path_; }
  void WarnReportFailed(QWidget*, const QString& message) override {
    std::fprintf(stderr, "report: %s\n", qPrintable(message));
  }

 private:
  QString path_;
};
