#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <optional>

class QGroupBox;

namespace tolvane {

class ChartGrid;
class ChartWindow;
class LogDocument;
class PlotExplorer;
class UserDialogs;

// The main window's chart as a place to explore a pass: the readout, clicks to frames, the
// frame shown, statistics, zoom and pan, saved pictures (PlotExplorer, PlotNavigator), and the
// large chart window, opened from the chart's context menu, by a double click on the chart
// frame's caption or from the View menu, which follows the main window's channel and frame.
// The window tells it what it plots and shows; it tells the window which frame the user chose.
class ChartExplorer : public QObject {
  Q_OBJECT

 public:
  ChartExplorer(ChartGrid& chart, QGroupBox& chartFrame, const LogDocument& document,
                UserDialogs& dialogs);

  void SetDecimalSeparator(char separator);
  // The chart shows `channel`. It kept its first `keptRows` rows of that channel when it has them
  // (a followed log gained the rows after them); otherwise every row is new, and when
  // `sameFrames` they stand for the frames it showed before in another channel, so the frames
  // the user zoomed to stay in view.
  void ChannelPlotted(int channel, std::optional<std::size_t> keptRows, bool sameFrames);
  // The window shows frame `frame`.
  void FrameShown(std::size_t frame);
  void OpenChartWindow();

  PlotExplorer& MainChart() const { return *mainChart_; }
  // The chart window while it is open, else null.
  ChartWindow* Window() const;

 signals:
  // The user chose frame `frame` on a chart.
  void frameChosen(std::size_t frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ChartGrid& chart_;
  QGroupBox& chartFrame_;
  const LogDocument& document_;
  UserDialogs& dialogs_;
  PlotExplorer* mainChart_;
  QPointer<ChartWindow> window_;
  char separator_ = '.';
  int channel_ = -1;  // none plotted yet
  std::size_t frame_ = 0;
};

}  // namespace tolvane
