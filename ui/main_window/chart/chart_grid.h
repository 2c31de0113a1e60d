#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame_number_texts.h"
#include "short_text.h"

class QCustomPlot;

namespace tolvane {

class PlotNavigator;
class RowSeries;

// The part of the chart in view: rows along the horizontal axis, values along the vertical.
struct VisibleRange {
  double firstRow = 0;
  double lastRow = 1;
  double lowValue = 0;
  double highValue = 1;
  bool operator==(const VisibleRange&) const = default;
};

// The chart: a grid of rows with one data column, driven cell by cell like a classic chart
// control (row count, current row and column, cell data given as text, row labels), and drawn
// as one line series over the rows with the row labels on the horizontal axis.
//
// It stays compact for millions of rows: a cell keeps the number its text says (one float), and
// a row label that reads as the row's own label, the frame-list entry the chart gives that row
// (' 1', ' 2', ...), is not stored at all; only labels that differ are kept. The drawing thins the
// points to what the plot's pixels can show while keeping every minimum and maximum visible.
//
// New rows or values are shown whole; the user may then zoom and move the view (PlotNavigator),
// and a view changed that way, or through SetVisibleRange or ShowRows, stays until the rows
// change again. A double click or Home shows the whole again.
class ChartGrid : public QWidget {
  Q_OBJECT

 public:
  // A cell text as the grid reads it: the number the text writes, or none. Reading a text once
  // and handing the result to every cell of that text fills those cells as the text itself
  // would.
  class CellData {
   public:
    CellData() = default;

   private:
    friend class ChartGrid;
    explicit CellData(float number) : number_(number) {}
    float number_ = std::numeric_limits<float>::quiet_NaN();
  };

  explicit ChartGrid(QWidget* parent = nullptr);

  // The separator that cell texts write their decimal point with.
  void SetDecimalSeparator(char separator) { separator_ = separator; }

  // The chart shows frame-list entry i in row i + 1: that entry is the row's own label.
  static std::size_t RowOfEntry(std::size_t entry) { return entry + 1; }
  static std::size_t EntryOfRow(std::size_t row) { return row - 1; }

  // Rows count from 1; new rows have no data and their own label.
  void SetRowCount(std::size_t rows);
  // Adds `count` rows after the last, as SetRowCount would, while the rows before keep their
  // data and labels. The view stays as it is unless it showed the last row: a view of every row
  // then shows every row again, and a view the user or the code chose moves along by `count`.
  void AddRows(std::size_t count);
  std::size_t RowCount() const { return values_.size(); }

  // The cell-by-cell calls: the current row and column, the current cell's data and the current
  // row's label. Chart data come one cell at a time, a million of them for a big log: these are
  // inline.
  void SetCurrentRow(std::size_t row) { row_ = row; }
  void SetCurrentColumn(std::size_t column) { column_ = column; }

  // Sets the current cell from a number written as text; a text that is not a number leaves the
  // cell without data (a gap in the line). The grid has one data column: cells of other columns
  // are not kept.
  void SetCellData(std::string_view text) { SetCellData(ReadCellData(text)); }
  void SetCellData(CellData cell) {
    if (column_ == 1 && RowExists()) values_[row_ - 1] = cell.number_;
    if (!redrawPending_) ScheduleRedraw();
  }
  CellData ReadCellData(std::string_view text) const;

  void SetRowLabel(std::string_view label) {
    if (!RowExists()) return;
    if (!IsOwnLabel(label, row_)) {
      KeepOtherLabel(label);
    } else if (!otherLabels_.empty()) {
      otherLabels_.erase(row_);
    }
  }

  // The number held by a row's cell (NaN when it has none) and the row's label.
  float CellValue(std::size_t row) const;
  QString RowLabel(std::size_t row) const;

  // Changes are drawn once control returns to the event loop; this draws them at once.
  void Redraw();

  VisibleRange Visible() const;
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
  bool RowExists() const { return row_ >= 1 && row_ <= values_.size(); }
  // Whether the label reads exactly as the row's own: a space, then the digits of the entry's
  // frame number without leading zeros.
  bool IsOwnLabel(std::string_view label, std::size_t row) {
    if (row != ownLabelsRow_ + 1) ownLabels_ = FrameNumberTexts(EntryOfRow(row));
    ownLabelsRow_ = row;
    const std::string_view own = ownLabels_.Next();
    return SameShortText(label, own);
  }
  void KeepOtherLabel(std::string_view label);
  void ScheduleRedraw();
  void ScheduleRedrawInView();
  void TakeNewValues();
  void ShowEveryRow();
  void FitView(double firstRow, double lastRow);
  void TellVisibleRange();
  void Hover(std::size_t row);

  std::vector<float> values_;
  std::unordered_map<std::size_t, QString> otherLabels_;
  std::size_t row_ = 1;
  std::size_t column_ = 1;
  char separator_ = '.';
  // Rows are mostly labelled in order: their own labels are then counted up, not written anew.
  FrameNumberTexts ownLabels_;
  std::size_t ownLabelsRow_ = 0;  // the row whose own label ownLabels_ gave last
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
