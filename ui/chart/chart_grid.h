#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <vector>

#include "model/frame_views.h"

class QCustomPlot;

namespace tolvane {

class PlotNavigator;
class RowSeries;

// The part of the chart in view: keys along the horizontal axis (a frame's key is its number,
// which is its row), values along the vertical.
struct VisibleRange {
  double firstRow = 0;
  double lastRow = 1;
  double lowValue = 0;
  double highValue = 1;
  bool operator==(const VisibleRange&) const = default;
};

// The chart: one channel's values (a view of the document's column, not a copy) drawn as one
// line over the frames' keys, with the frame-number texts (' 1', ' 2', ...) on the horizontal
// axis. It reads as a grid of rows like a classic chart control: one row per frame, counted from
// 1, whose cell is the value as the main window writes it and whose label is the frame's number.
// Cells and labels are made when asked, from the column and the keys. The drawing thins the
// points to what the plot's pixels can show while keeping every minimum and maximum visible.
//
// New frames or values are shown whole; the user may then zoom and move the view
// (PlotNavigator), and a view changed that way, or through SetVisibleRange, stays until the
// frames change again. A double click or Home shows the whole again.
class ChartGrid : public QWidget {
  Q_OBJECT

 public:
  explicit ChartGrid(QWidget* parent = nullptr);

  // The separator cell texts write their decimal point with.
  void SetDecimalSeparator(char separator) { separator_ = separator; }

  // Shows `values` at `keys` (of the same frames), every frame in view.
  void SetColumn(ChannelValues values, FrameKeys keys);
  // The column grew, or its values from some frame on changed: the frames before keep their
  // place. The view stays as it is unless it showed the last frame: a view of every frame then
  // shows every frame again, and a view the user or the code chose moves along (FollowedView).
  void GrowColumn(ChannelValues values, FrameKeys keys);
  std::size_t RowCount() const;

  // The number a row's cell holds (NaN beyond the rows), its text as the main window writes it,
  // and the row's label.
  float CellValue(std::size_t row) const;
  QString CellText(std::size_t row) const;
  QString RowLabel(std::size_t row) const;

  // Changes are drawn once control returns to the event loop; this draws them at once.
  void Redraw();

  VisibleRange Visible() const;
  // The view the user or the code chose; none while every row is shown.
  std::optional<VisibleRange> ChosenView() const {
    if (!viewChosen_ || showEveryRow_) return std::nullopt;
    return Visible();
  }
  // Shows `range` at once; redraws keep it until the rows change.
  void SetVisibleRange(const VisibleRange& range);
  // The rows were given new values of the frames they held (another channel of them): a view
  // the user or the code chose keeps its rows, with the values fitted to theirs, at once; any
  // other view shows every row, as after any new rows.
  void KeepChosenRows();

  // The row nearest to `position` (in the chart's pixels) within the plotted area; 0 outside it
  // or without rows.
  std::size_t RowAt(QPointF position) const;
  // Where a point of the chart is drawn, in the chart's pixels.
  QPointF PositionOf(double row, double value) const;

  // The line last drawn, as (row, value) points: every row when they fit the plot's width,
  // otherwise the first, lowest, highest and last value of the rows under each pixel column.
  const std::vector<QPointF>& DrawnLine() const;

  // The parts the chart is drawn with, for what explores it.
  QCustomPlot& Plot() const { return *plot_; }
  RowSeries& Series() const { return *series_; }
  PlotNavigator& Navigator() const { return *navigator_; }

 signals:
  // The row under the mouse changed to `row`; 0 when the mouse left the rows.
  void rowHovered(std::size_t row);
  // A left click, without a drag, nearest to `row`.
  void rowClicked(std::size_t row);
  // The rows or values in view changed: through the user, SetVisibleRange or new rows shown whole.
  void visibleRangeChanged(const tolvane::VisibleRange& range);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ScheduleRedraw();
  void ScheduleRedrawInView();
  void TakeNewValues();
  void ShowEveryRow();
  void FitView(double firstRow, double lastRow);
  void TellVisibleRange();
  void Hover(std::size_t row);

  char separator_ = '.';
  bool redrawPending_ = false;
  // Set with each change of rows or values: the line must be collected again, and the view
  // shows every row unless it is set before the redraw.
  bool rowsChanged_ = false;
  bool showEveryRow_ = false;
  bool settingView_ = false;  // the axes change as one view: it is told once, at the end
  bool viewChosen_ = false;   // the user or the code chose the view since every row was shown
  VisibleRange toldRange_;
  std::size_t hoveredRow_ = 0;
  QCustomPlot* plot_;
  RowSeries* series_;
  PlotNavigator* navigator_;
};

}  // namespace tolvane
