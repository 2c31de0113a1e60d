#pragma once

#include <QWidget>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/channel_table.h"
#include "model/frame_views.h"
#include "value_statistics.h"

class QCPAxis;
class QCPRange;
class QColor;
class QCustomPlot;
class QListWidget;
class QListWidgetItem;

namespace tolvane {

class KeyAxisChoice;
class LogDocument;
class PlotExplorer;
class PlotNavigator;
class RowSeries;
class UserDialogs;

// A separate, resizable window with a large chart of a document's frames: the main window's
// channel and any others the user ticks in its list, each in a colour of its own and named in a
// legend, each unit (mA, V, °C) on a value axis of its own. It follows the main window's channel
// and frame, and offers what the main window's chart does (PlotNavigator, PlotExplorer).
// The colour a channel's line is drawn in.
const QColor& ChannelColour(std::size_t channel);
// A channel's name and unit as the charts title it: "Battery 1 [V]".
QString ChannelTitle(std::size_t channel);

class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  ChartWindow(const LogDocument& document, UserDialogs& dialogs, QWidget* parent);

  void SetDecimalSeparator(char separator);
  // The main window plots `channel`; the frames are still those of the last call when
  // `sameFrames`, and the window then keeps the frames in view.
  void FollowChannel(std::size_t channel, bool sameFrames);
  // The followed log gained frames, or changed those after the first `keptRows`: the window
  // reads them, and its view follows them as the main chart's does (FollowedView).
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
  void PlaceLegendUnderThePlot();
  void BuildChannelList();
  void AddKeys();
  void ShowTicks();
  // The channels ticked are kept for the next time the window opens.
  void KeepTicks() const;
  // Whether `channel` is the main window's, which the window always shows.
  bool Followed(std::size_t channel) const;
  // Draws the shown channels, over the frames `keys` when given, else over every frame.
  void Redraw(std::optional<QCPRange> keys);
  void RemoveLines();
  QCPAxis* AxisForUnit(std::string_view unit, std::vector<std::string_view>& units);
  // Measures `channel` over every frame, reading only those after its first `keptRows`.
  void Measure(std::size_t channel, std::size_t keptRows);
  void ShowEveryRow();
  void FitValues();
  void UpdateCaption();
  // The keys the lines are drawn at: the frames' numbers, or their times when chosen.
  void UpdateKeys();
  // The axis shows what the user chose; the frames in view stay in view.
  void ShowKeysChosen();

  const LogDocument& document_;
  std::size_t followed_ = 0;
  bool following_ = false;  // whether the main window plots a channel yet
  std::array<bool, kChannelCount> ticked_{};
  std::vector<std::size_t> shown_;
  // Each shown channel's statistics over every frame, measured once while the channel is shown
  // and extended as frames are added; none for the others.
  std::array<std::optional<ValueStatistics>, kChannelCount> measured_;
  std::vector<RowSeries*> series_;
  std::vector<QCPAxis*> valueAxes_;
  FrameKeys keys_;

  QCustomPlot* plot_;
  PlotNavigator* navigator_;
  PlotExplorer* explorer_;
  QListWidget* channelList_;
  KeyAxisChoice* axisChoice_;
};

}  // namespace tolvane
