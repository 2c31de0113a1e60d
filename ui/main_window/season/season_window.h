#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "background_work.h"
#include "model/frame_views.h"
#include "model/limits.h"
#include "scan/season.h"

class QComboBox;
class QCPAbstractItem;
class QCPItemText;
class QCPRange;
class QCustomPlot;
class QLabel;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace tolvane {

class LogDocument;
class PlotNavigator;
class RowSeries;
class SeasonWatch;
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
//
// While following is on (Settings > Follow Log), the newest log read (the last in season order)
// is followed as it grows, as the main window follows its log, and a season of a folder takes in
// the new logs that appear there (SeasonWatch): each joins in season order, the table and the
// trend laid out anew. Frames added to the newest log reach its row and its line.
//
// The season window's thread alone changes the logs; an export holds them (and stops following)
// while its thread reads them.
class SeasonWindow : public QWidget {
  Q_OBJECT

 public:
  SeasonWindow(Season season, UserDialogs& dialogs, char decimalSeparator, QWidget* parent);
  ~SeasonWindow() override;

  // The bounds the red and yellow counts are taken against; no bound at all hides the counts.
  void SetLimits(const Limits& limits);
  void ChooseChannel(std::size_t channel);
  std::size_t Channel() const { return channel_; }

  // The season's logs were listed from `folder`: new logs there join it while following is on.
  void WatchFolder(const std::string& folder);
  // Settings > Follow Log, and Write TLM File for the logs read and followed.
  void SetFollowing(bool on);
  void SetWriteReport(bool on);
  // The log followed as it grows, by its place in season order; none while nothing is followed.
  std::optional<std::size_t> FollowedLog() const;
  // What the user should know about the folder watched; empty while all is well.
  const QLabel& FollowNote() const { return *followNote_; }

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
  // The items of the log's row, column by column.
  QList<QStandardItem*> RowOf(std::size_t log) const;
  void ShowLogCells(std::size_t log, const QList<QStandardItem*>& row);
  std::optional<ChannelBounds> Bounds() const;
  void FillChannelColumns();
  void ShowChannelCells(std::size_t log, const std::optional<ChannelBounds>& bounds);
  void BuildTrend();
  void LayOutTrend();
  void MarkBoundaries();
  void ShowNamesWithRoom();
  FrameKeys KeysOf(std::size_t log, const FrameKeys& earlier) const;
  void DrawChannel();
  QCPRange EveryKeyRange() const;
  void ShowEverything();

  void TakeLogs(std::vector<SeasonLog> logs);
  void LayOutSeason();
  void ApplyFollowing();
  std::optional<std::size_t> NewestLog() const;
  void FollowNewest();
  void LetGoOfFollowed();
  void ShowFollowedFrames(std::size_t firstFrame);
  bool LayoutChanged(std::size_t log, FrameTime firstBefore);
  void ExtendLine(std::size_t log);
  void ShowReadout(QPointF position);
  void ShowMenu(QPoint position);
  void SavePicture();
  QString ValueString(float value) const;

  std::vector<SeasonLog> logs_;
  UserDialogs& dialogs_;
  char separator_;
  std::size_t channel_ = 0;
  std::optional<Limits> limits_;
  bool byTime_ = false;  // the season's order: by first time, else by name
  bool onTimeAxis_ = false;
  std::vector<bool> timesAscend_;   // per log: its times may be the trend's keys
  std::vector<RowSeries*> series_;  // one per log, in season order
  std::vector<double> offsets_;     // the frames of the logs before each, log after log
  std::vector<QCPAbstractItem*> boundaries_;
  struct BoundaryName {
    QCPItemText* text;
    int width;  // in pixels, with a gap after it
  };
  std::vector<BoundaryName> names_;  // the boundaries' names, in season order

  bool following_ = false;
  bool writeReport_ = false;
  bool exporting_ = false;           // an export's thread reads the logs: nothing changes them
  LogDocument* followed_ = nullptr;  // the newest log's, once followed
  QString followedTrouble_;          // why the followed log's report is no longer written

  QComboBox* channels_;
  QStandardItemModel* model_;
  QSortFilterProxyModel* sorted_;
  QTableView* table_;
  QCustomPlot* plot_;
  PlotNavigator* navigator_;
  QLabel* readout_;
  QLabel* followNote_;
  SeasonWatch* watch_;
  BackgroundWork work_;
};

}  // namespace tolvane
