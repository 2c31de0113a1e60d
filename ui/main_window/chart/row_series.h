#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

namespace tolvane {

// Draws a column of row values (row r at key r, from 1) as one line. With more rows than the
// plot has pixel columns, each column draws the first, lowest, highest and last value of its
// rows, so the line costs the same for a million rows as for a thousand and no minimum or
// maximum disappears. Rows without a value (NaN) break the line.
class RowSeries : public QCPAbstractPlottable {
 public:
  RowSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const std::vector<float>& values);

  // Rows of at most this many are drawn with a dot on each value.
  static constexpr std::size_t kMarkedRowsLimit = 200;

  // The line for the axes' current key range and the plot's width: collected again only when
  // these changed or after ForgetLine, so that a redraw that first asks for the line's value
  // range reads the values once. A NaN value in it marks a break.
  const std::vector<QPointF>& Line();
  // The values changed: the line must be collected again.
  void ForgetLine() { collectedFor_.reset(); }
  // The lowest and highest drawable value of the line; found is false when there is none.
  QCPRange LineValueRange(bool& found);

  const std::vector<QPointF>& DrawnLine() const { return line_; }

  // The rows' values: row r at index r - 1.
  const std::vector<float>& Values() const { return values_; }
  // The row whose key is nearest to the pixel column `x`, within the rows; 0 without rows.
  std::size_t RowNearest(double x) const;

  double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                         const QCPRange& inKeyRange) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  // The rows a line covers and the pixel columns it is drawn over.
  struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t columns = 0;
    std::size_t Rows() const { return last - first + 1; }
    bool operator==(const Span&) const = default;
  };
  std::optional<Span> CurrentSpan() const;
  void CollectEveryRow(const Span& span);
  void CollectPixelColumns(const Span& span);
  void DrawLine(QCPPainter* painter, bool markRows) const;

  const std::vector<float>& values_;
  std::vector<QPointF> line_;  // (row, value); a NaN value marks a break in the line
  std::optional<Span> collectedFor_;
};

// Ticks on whole rows only: a row is a frame, there is none between two.
class WholeRowTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override;
};

// The key range that shows each of `rows` rows whole; 0 to 1 without rows.
QCPRange EveryRowRange(std::size_t rows);

// A value range that shows every drawable value of the lines of `series` as they are collected
// for the current view, with a margin; 0 to 1 when there is none.
QCPRange PaddedValueRange(const std::vector<RowSeries*>& series);

}  // namespace tolvane
