#include "row_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane {
namespace {

constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();

}  // namespace

RowSeries::RowSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const std::vector<float>& values)
    : QCPAbstractPlottable(keyAxis, valueAxis), values_(values) {}

double RowSeries::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;
}

QCPRange RowSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !values_.empty();
  return QCPRange(1, static_cast<double>(values_.size()));
}

QCPRange RowSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (const float value : values_) {
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  foundRange = low <= high;
  return foundRange ? QCPRange(low, high) : QCPRange();
}

void RowSeries::draw(QCPPainter* painter) {
  drawn_.clear();
  if (values_.empty() || !mKeyAxis || !mValueAxis) return;
  const QCPRange keys = mKeyAxis->range();
  const double lastRow = static_cast<double>(values_.size());
  const double from = std::clamp(std::floor(keys.lower), 1.0, lastRow);
  const double to = std::clamp(std::ceil(keys.upper), 1.0, lastRow);
  const auto first = static_cast<std::size_t>(from);
  const auto last = static_cast<std::size_t>(to);
  const double pixels = std::abs(mKeyAxis->coordToPixel(to) - mKeyAxis->coordToPixel(from));
  const auto columns = static_cast<std::size_t>(std::max(1.0, std::ceil(pixels)));

  const std::size_t rows = last - first + 1;
  if (rows <= 2 * columns) {
    CollectEveryRow(first, last);
  } else {
    CollectPixelColumns(first, last, columns);
  }
  DrawCollected(painter, rows <= kMarkedRowsLimit);
}

void RowSeries::CollectEveryRow(std::size_t first, std::size_t last) {
  for (std::size_t row = first; row <= last; ++row) {
    const float value = values_[row - 1];
    drawn_.emplace_back(static_cast<double>(row), std::isfinite(value) ? value : kBreak);
  }
}

void RowSeries::CollectPixelColumns(std::size_t first, std::size_t last, std::size_t columns) {
  const std::size_t rows = last - first + 1;
  for (std::size_t column = 0; column < columns; ++column) {
    const std::size_t begin = first + rows * column / columns;
    const std::size_t end = first + rows * (column + 1) / columns;
    float firstValue = NAN, lastValue = NAN;
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (std::size_t row = begin; row < end; ++row) {
      const float value = values_[row - 1];
      if (!std::isfinite(value)) continue;
      if (std::isnan(firstValue)) firstValue = value;
      lastValue = value;
      low = std::min(low, value);
      high = std::max(high, value);
    }
    const double key = static_cast<double>(begin + end - 1) / 2.0;
    if (std::isnan(firstValue)) {
      drawn_.emplace_back(key, kBreak);
      continue;
    }
    for (const float value : {firstValue, low, high, lastValue}) drawn_.emplace_back(key, value);
  }
}

void RowSeries::DrawCollected(QCPPainter* painter, bool markRows) const {
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  QPolygonF stretch;
  const auto drawStretch = [&] {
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
