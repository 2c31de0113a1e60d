#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/frame_views.h"

class QCPAbstractItem;
class QCPItemStraightLine;
class QCPItemText;
class QCPRange;
class QCustomPlot;
class QLabel;

namespace tolvane {

class PlotNavigator;
class RowSeries;
class SeasonDocument;
class SpokenNotice;
class UserDialogs;

// Where a point of the trend chart falls: a log of the season (by its place in season order) and
// one of its frames.
struct SeasonFrame {
  std::size_t log;
  std::size_t frame;  // from 1
};

// The season's trend: the chosen channel over every frame of every log, one line per log (so
// that the gaps between passes stay open), on a time axis when the season is keyed by time, else
// log after log with each read log's boundary marked and named. The readout below names the log,
// the frame, the value and its time; a click asks for that log and frame (frameChosen). It zooms
// and pans with a PlotNavigator, and its menu shows the whole season or saves a picture. It
// follows the season document: a layout anew draws it anew (a view zoomed along a time axis
// stays where it was), frames added extend their log's line.
//
// The keyboard reaches it: Right and Left mark the next and the previous frame along the trend,
// from pass to pass; Page Down and Page Up the first frame of the next and the previous pass;
// Enter asks for the marked frame's log, as a click does. The marked point stands in the readout
// while the pointer is elsewhere, is spoken as it moves, and screen readers read it in the
// chart's description with the channel's lowest, highest and mean over the season.
class SeasonTrend : public QWidget {
  Q_OBJECT

 public:
  SeasonTrend(const SeasonDocument& season, UserDialogs& dialogs, char decimalSeparator,
              QWidget* parent);

  void ChooseChannel(std::size_t channel);
  // Whether the axis is time (else log after log).
  bool OnTimeAxis() const { return onTimeAxis_; }
  QCustomPlot& Plot() const { return *plot_; }
  const QLabel& Readout() const { return *readout_; }
  // The log and frame nearest the plot's pixel `position`; none without frames.
  std::optional<SeasonFrame> FrameAt(QPointF position) const;
  // The frame the keys marked; none before they did.
  std::optional<SeasonFrame> Marked() const { return marked_; }

 signals:
  // The user clicked the trend at `frame` of the log at `logPath`.
  void frameChosen(const std::string& logPath, std::size_t frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOutSeason();
  void LayOut();
  void MarkBoundaries();
  void ShowNamesWithRoom();
  FrameKeys KeysOf(std::size_t log, const FrameKeys& earlier) const;
  void DrawChannel();
  QCPRange EveryKeyRange() const;
  void ShowEverything();
  void ExtendLine(std::size_t log);
  void ShowReadout(QPointF position);
  void ShowMarkedInReadout();
  QString PointText(SeasonFrame at) const;
  // Next or previous frame along the trend, crossing into the neighbouring pass at an end.
  void StepFrame(int step);
  // The first frame of the next or the previous pass.
  void StepPass(int step);
  // The first log with frames from the log at `from` on, going `step` (1 or -1) along the season.
  std::optional<std::size_t> LogWithFrames(std::ptrdiff_t from, int step) const;
  std::optional<std::size_t> EndLogWithFrames(int step) const;
  void Mark(SeasonFrame at);
  void PlaceMark();
  void OpenMarked();
  void DescribeForScreenReader();
  QString SeasonStatisticsText() const;
  void ShowMenu(QPoint position);
  void SavePicture();

  const SeasonDocument& season_;
  UserDialogs& dialogs_;
  char separator_;
  std::size_t channel_ = 0;
  bool onTimeAxis_ = false;         // as laid out
  std::vector<RowSeries*> series_;  // one per log, in season order
  std::vector<double> offsets_;     // the frames of the logs before each, log after log
  std::vector<QCPAbstractItem*> boundaries_;
  struct BoundaryName {
    QCPItemText* text;
    int width;  // in pixels, with a gap after it
  };
  std::vector<BoundaryName> names_;     // the boundaries' names, in season order
  std::vector<std::size_t> nameOrder_;  // of names_: the order they take their places in
  std::optional<SeasonFrame> marked_;
  // The channel's figures over the season, measured when its values change, not at each step.
  QString seasonFigures_;
  QCPItemStraightLine* mark_;
  SpokenNotice* notice_;

  QCustomPlot* plot_;
  PlotNavigator* navigator_;
  QLabel* readout_;
};

}  // namespace tolvane
