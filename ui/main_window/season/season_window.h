#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "background_work.h"
#include "model/limits.h"
#include "scan/season.h"

class QComboBox;
class QCustomPlot;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace tolvane {

class PlotNavigator;
class RowSeries;
class UserDialogs;

// Where a point of the trend chart falls: a log of the season (by its place in season order) and
// one of its frames.
struct SeasonFrame {
  std::size_t log;
  std::size_t frame;  // from 1
};

// A separate, resizable window over a season of logs: a table with a row per log (its name,
// frames, first and last time, and for the chosen channel its lowest, mean and highest value
// and, once limits are set, its frames in red and yellow), sortable by any column, a log that
// could not be read showing why; and a trend chart of the chosen channel over every frame of
// every log, on a time axis when every log's frames have dated times in order (each log a line
// of its own, so that the gaps between passes stay open), else log after log with each boundary
// marked and named. The readout names the log, the frame, the value and its time; a click asks
// for that log and frame in the main window (frameChosen). The chart zooms, pans and is saved as
// a picture as the chart window's is.
class SeasonWindow : public QWidget {
  Q_OBJECT

 public:
  SeasonWindow(Season season, UserDialogs& dialogs, char decimalSeparator, QWidget* parent);
  ~SeasonWindow() override;

  // The bounds the red and yellow counts are taken against; no bound at all hides the counts.
  void SetLimits(const Limits& limits);
  void ChooseChannel(std::size_t channel);
  std::size_t Channel() const { return channel_; }

  const std::vector<SeasonLog>& Logs() const { return logs_; }
  // Whether the trend's axis is time (else log after log).
  bool OnTimeAxis() const { return onTimeAxis_; }
  QTableView& Table() const { return *table_; }
  QStandardItemModel& TableModel() const { return *model_; }
  QCustomPlot& Plot() const { return *plot_; }
  const QLabel& Readout() const { return *readout_; }

  // The log and frame nearest the plot's pixel `position`; none without frames.
  std::optional<SeasonFrame> FrameAt(QPointF position) const;

  // File > Export Season CSV…: every frame of every log in one CSV file, a "log" column first.
  void ExportSeasonCsv();
  // File > Export Table…: the table as shown, in its order, as a CSV file.
  void ExportTable();

  // The table's columns.
  enum Column { kLog, kFrames, kFirstTime, kLastTime, kMin, kMean, kMax, kRed, kYellow, kNote };

 signals:
  // The user clicked the trend at `frame` of the log at `logPath`.
  void frameChosen(const std::string& logPath, std::size_t frame);

 private:
  void BuildMenu();
  // Where a file made of the season is first offered: in the first log's folder.
  QString OfferedPath(const QString& name) const;
  // The CSV file the user chose, first offering `offeredName`; empty when the dialog was
  // cancelled or the file chosen is a log of the season, which is refused.
  QString ChooseExportPath(const QString& offeredName);
  void BuildTable();
  void FillLogRows();
  void FillChannelColumns();
  void BuildTrend();
  void MarkBoundaries();
  void DrawChannel();
  void ShowEverything();
  void ShowReadout(QPointF position);
  void ShowMenu(QPoint position);
  void SavePicture();
  QString ValueString(float value) const;

  std::vector<SeasonLog> logs_;
  UserDialogs& dialogs_;
  char separator_;
  std::size_t channel_ = 0;
  std::optional<Limits> limits_;
  bool onTimeAxis_ = false;
  std::vector<RowSeries*> series_;  // one per log, in season order
  std::vector<double> offsets_;     // the frames of the logs before each, log after log

  QComboBox* channels_;
  QStandardItemModel* model_;
  QSortFilterProxyModel* sorted_;
  QTableView* table_;
  QCustomPlot* plot_;
  PlotNavigator* navigator_;
  QLabel* readout_;
  BackgroundWork work_;
};

}  // namespace tolvane
