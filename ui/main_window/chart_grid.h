#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

class QCustomPlot;
class QCPGraph;

namespace tolvane {

// The chart: a grid of rows with one data column, driven cell by cell like a classic chart
// control (row count, current row and column, cell data given as text, row labels), and drawn
// as one line series over the rows with the row labels on the horizontal axis.
//
// It stays compact for millions of rows: a cell keeps the number its text says (one float), and
// a row label that reads as the row's own frame-number text (' 1', ' 2', ...) is not stored at
// all; only labels that differ are kept. The drawing thins the points to what the plot's pixels
// can show while keeping every minimum and maximum visible.
class ChartGrid : public QWidget {
  Q_OBJECT

 public:
  explicit ChartGrid(QWidget* parent = nullptr);

  // The separator that cell texts write their decimal point with.
  void SetDecimalSeparator(char separator) { separator_ = separator; }

  // Rows count from 1; new rows have no data and their frame-number text as label.
  void SetRowCount(std::size_t rows);
  std::size_t RowCount() const { return values_.size(); }

  void SetCurrentRow(std::size_t row) { row_ = row; }
  void SetCurrentColumn(std::size_t column) { column_ = column; }

  // Sets the current cell from a number written as text; a text that is not a number leaves
  // the cell without data (a gap in the line). The grid has one data column: cells of other
  // columns are not kept.
  void SetCellData(std::string_view text);
  void SetRowLabel(std::string_view label);

  // The number held by a row's cell (NaN when it has none) and the row's label.
  float CellValue(std::size_t row) const;
  QString RowLabel(std::size_t row) const;

  // Changes are drawn once control returns to the event loop; this draws them at once.
  void Redraw();
  std::size_t PlottedPointCount() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool CurrentCellExists() const;
  void ScheduleRedraw();

  std::vector<float> values_;
  std::unordered_map<std::size_t, QString> otherLabels_;
  std::size_t row_ = 1;
  std::size_t column_ = 1;
  char separator_ = '.';
  bool redrawPending_ = false;
  QCustomPlot* plot_;
  QCPGraph* graph_;
};

}  // namespace tolvane
