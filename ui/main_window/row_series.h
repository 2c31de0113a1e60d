#pragma once

#include <qcustomplot.h>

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

  const std::vector<QPointF>& DrawnLine() const { return drawn_; }

  double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                         const QCPRange& inKeyRange) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  void CollectEveryRow(std::size_t first, std::size_t last);
  void CollectPixelColumns(std::size_t first, std::size_t last, std::size_t columns);
  void DrawCollected(QCPPainter* painter, bool markRows) const;

  const std::vector<float>& values_;
  std::vector<QPointF> drawn_;  // (row, value); a NaN value marks a break in the line
};

}  // namespace tolvane
