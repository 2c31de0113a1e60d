/*
 * Plots a float vector held by reference, so the vector must outlive the series, and changes to it
 * show at the next replot. draw takes the visible row span from the key axis and collects points
 * into drawn_, either one per row or four per pixel column. DrawCollected then strokes each
 * unbroken stretch as a polyline. Both the value range and the collectors skip NaN and infinite
 * values; in drawing, such values break the line.
 */
#include "row_series.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace tolvane {
namespace {

// A NaN y in drawn_ marks a break between stretches.
constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();

bool IsDrawable(float value) {
  // abs(NaN) <= max is false and abs(inf) exceeds max, so one comparison rejects both.
  return std::abs(value) <= std::numeric_limits<float>::max();  // neither NaN nor infinite
}

// The lowest and highest drawable value of [begin, end); low > high when there is none. Written
// without branches so that it runs on whole vectors of values.
std::pair<float, float> DrawableRange(const float* begin, const float* end) {
  // Starting at +inf and -inf leaves low > high when no drawable value is seen.
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (const float* p = begin; p != end; ++p) {
    const float value = *p;
    const bool drawable = IsDrawable(value);
    low = drawable && value < low ? value : low;
    high = drawable && value > high ? value : high;
  }
  return {low, high};
}

}  // namespace

RowSeries::RowSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const std::vector<float>& values)
    : QCPAbstractPlottable(keyAxis, valueAxis), values_(values) {}

double RowSeries::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;
}

QCPRange RowSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !values_.empty();
  // With one value, the range is 1..1.
  return QCPRange(1, static_cast<double>(values_.size()));
}

QCPRange RowSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  const auto [low, high] = DrawableRange(values_.data(), values_.data() + values_.size());
  foundRange = low <= high;
  // For {NaN, 3, -2} the range is -2..3; all-NaN input reports no range.
  return foundRange ? QCPRange(low, high) : QCPRange();
}

void RowSeries::draw(QCPPainter* painter) {
  drawn_.clear();
  if (values_.empty() || !mKeyAxis || !mValueAxis) return;
  const QCPRange keys = mKeyAxis->range();
  const double lastRow = static_cast<double>(values_.size());
  // Axis 0.4..10.2 over 8 rows gives floor 0 → 1 and ceil 11 → 8, so rows 1 to 8. An axis wholly
  // outside the rows clamps both ends to one row.
  const double from = std::clamp(std::floor(keys.lower), 1.0, lastRow);
  const double to = std::clamp(std::ceil(keys.upper), 1.0, lastRow);
  const auto first = static_cast<std::size_t>(from);
  const auto last = static_cast<std::size_t>(to);
  const double pixels = std::abs(mKeyAxis->coordToPixel(to) - mKeyAxis->coordToPixel(from));
  // At least one column keeps the division in CollectPixelColumns defined.
  const auto columns = static_cast<std::size_t>(std::max(1.0, std::ceil(pixels)));

  const std::size_t rows = last - first + 1;
  // 500 rows on 300 px are drawn row by row; 1000 rows on 300 px exceed 600, so they are collected
  // per pixel column.
  if (rows <= 2 * columns) {
    CollectEveryRow(first, last);
  } else {
    CollectPixelColumns(first, last, columns);
  }
  // Dots depend on the rows in view, not on the number of points collected.
  DrawCollected(painter, rows <= kMarkedRowsLimit);
}

void RowSeries::CollectEveryRow(std::size_t first, std::size_t last) {
  for (std::size_t row = first; row <= last; ++row) {
    const float value = values_[row - 1];
    drawn_.emplace_back(static_cast<double>(row), IsDrawable(value) ? value : kBreak);
  }
}

void RowSeries::CollectPixelColumns(std::size_t first, std::size_t last, std::size_t columns) {
  const std::size_t rows = last - first + 1;
  for (std::size_t column = 0; column < columns; ++column) {
    // For 10 rows in 4 columns the offsets are 0, 2, 5, 7 and 10. Every row falls in exactly one
    // column, and since rows exceed 2 × columns, no column is empty.
    const std::size_t begin = first + rows * column / columns;
    const std::size_t end = first + rows * (column + 1) / columns;
    // Row r is stored at index r - 1.
    const float* const rowsBegin = values_.data() + begin - 1;
    const float* const rowsEnd = values_.data() + end - 1;
    const float* const firstDrawn = std::find_if(rowsBegin, rowsEnd, IsDrawable);
    // The key is the midpoint of the column's first and last row.
    const double key = static_cast<double>(begin + end - 1) / 2.0;
    if (firstDrawn == rowsEnd) {
      drawn_.emplace_back(key, kBreak);
      continue;
    }
    // The backward search includes firstDrawn, which is drawable, so it always finds a value.
    const float lastValue = *std::find_if(std::make_reverse_iterator(rowsEnd),
                                          std::make_reverse_iterator(firstDrawn), IsDrawable);
    const auto [low, high] = DrawableRange(firstDrawn, rowsEnd);
    const float firstValue = *firstDrawn;
    // First and last keep the line entering and leaving at real values, while low and high keep
    // each column's extremes.
    for (const float value : {firstValue, low, high, lastValue}) drawn_.emplace_back(key, value);
  }
}

void RowSeries::DrawCollected(QCPPainter* painter, bool markRows) const {
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  QPolygonF stretch;
  const auto drawStretch = [&] {
    // A single point draws no line, only its dot when rows are marked.
    if (stretch.size() > 1) painter->drawPolyline(stretch);
    if (markRows) {
      painter->setBrush(mPen.color());
      for (const QPointF& point : stretch) painter->drawEllipse(point, 2.0, 2.0);
    }
    stretch.clear();
  };
  for (const QPointF& point : drawn_) {
    if (std::isnan(point.y())) {
      drawStretch();
    } else {
      stretch.append(coordsToPixels(point.x(), point.y()));
    }
  }
  drawStretch();
}

void RowSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(mPen);
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace tolvane
