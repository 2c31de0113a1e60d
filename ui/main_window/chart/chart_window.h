#pragma once

#include <QWidget>
#include <array>
#include <cstddef>
#include <vector>

#include "model/channel_table.h"
#include "value_statistics.h"

class QCPAxis;
class QCustomPlot;
class QListWidget;
class QListWidgetItem;

namespace tolvane {

class LogSession;
class PlotExplorer;
class PlotNavigator;
class RowSeries;
class UserDialogs;

// A separate, resizable window with a large chart of the open log's frames: the main window's
// channel and any others the user ticks in its list, each in a colour of its own and named in a
// legend, each unit (mA, V, °C) on a value axis of its own. It follows the main window's channel
// and frame, and offers what the main window's chart does (PlotNavigator, PlotExplorer).
class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  ChartWindow(const LogSession& session, UserDialogs& dialogs, QWidget* parent);

  void SetDecimalSeparator(char separator);
  // The main window plots `channel`; the frames are still those of the last call when
  // `sameFrames`, and the window then keeps the frames in view.
  void FollowChannel(std::size_t channel, bool sameFrames);
  // The followed log gained frames, or changed those after the first `keptRows`: the window
  // reads them, and keeps the frames in view unless it showed every frame.
  void FollowRows(std::size_t keptRows);
  void MarkFrame(std::size_t frame);
  // Shows or hides `channel` beside the main window's one, as its tick in the list does.
  void ShowChannel(std::size_t channel, bool shown);

  // The channels drawn, the main window's first, then the others in channel order.
  const std::vector<std::size_t>& ShownChannels() const { return shown_; }
  QCustomPlot& Plot() const { return *plot_; }
  PlotExplorer& Explorer() const { return *explorer_; }

 signals:
  void frameChosen(std::size_t frame);

 private:
  void BuildChannelList();
  void ShowTicks();
  void Redraw(bool keepRows);
  void RemoveLines();
  QCPAxis* AxisForUnit(std::string_view unit, std::vector<std::string_view>& units);
  // Reads the values of `channel` from the frames after its first `keptRows` values.
  void ReadValues(std::size_t channel, std::size_t keptRows);
  void ShowEveryRow();
  void FitValues();
  void UpdateCaption();

  const LogSession& session_;
  std::size_t followed_ = 0;
  bool following_ = false;  // whether the main window plots a channel yet
  std::array<bool, kChannelCount> ticked_{};
  std::vector<std::size_t> shown_;
  // Each shown channel's values, row r at index r - 1, and their statistics; empty for the
  // others. They are read from the frames once while the channel is shown.
  struct ChannelValues {
    std::vector<float> values;
    ValueStatistics allRows;
  };
  std::array<ChannelValues, kChannelCount> channels_;
  std::vector<RowSeries*> series_;
  std::vector<QCPAxis*> valueAxes_;

  QCustomPlot* plot_;
  PlotNavigator* navigator_;
  PlotExplorer* explorer_;
  QListWidget* channelList_;
};

}  // namespace tolvane
