#pragma once

#include <QPointF>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "season_trend.h"

class QCPErrorBars;
class QCPGraph;
class QCustomPlot;
class QLabel;

namespace tolvane {

class PlotNavigator;
class SeasonDocument;

// The season's trend pass by pass: for the chosen channel, one mark per log that holds a value,
// its lowest and highest value as a bar and its mean as a dot, at the log's first time when the
// season is keyed by time, else one after another in season order; the channel's limits are
// lines across. The readout names the pass and its figures; a click on a mark asks for that log
// at the frame of its extreme nearer the click, the first frame holding its lowest or its
// highest value (frameChosen). It zooms and pans with a PlotNavigator and follows the season.
class SeasonPassTrend : public QWidget {
  Q_OBJECT

 public:
  explicit SeasonPassTrend(const SeasonDocument& season, char decimalSeparator, QWidget* parent);

  void ChooseChannel(std::size_t channel);

  // A log's mark: where it stands along the axis and its figures for the chosen channel.
  struct PassMark {
    std::size_t log;  // its place in season order
    double key;
    float lowest;
    double mean;
    float highest;
  };
  const std::vector<PassMark>& Marks() const { return marks_; }
  bool OnTimeAxis() const { return onTimeAxis_; }
  QCustomPlot& Plot() const { return *plot_; }
  // The log and frame a click at the plot's pixel `position` asks for; none away from a mark.
  std::optional<SeasonFrame> FrameAt(QPointF position) const;

 signals:
  void frameChosen(const std::string& logPath, std::size_t frame);

 private:
  void Draw();
  void DrawLimits();
  void ShowEverything();
  const PassMark* MarkAt(QPointF position) const;
  void ShowReadout(QPointF position);

  const SeasonDocument& season_;
  char separator_;
  std::size_t channel_ = 0;
  bool onTimeAxis_ = false;
  std::vector<PassMark> marks_;

  QCustomPlot* plot_;
  PlotNavigator* navigator_;
  QCPGraph* means_;
  QCPErrorBars* ranges_;
  QLabel* readout_;
};

}  // namespace tolvane
