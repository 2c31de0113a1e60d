/*
 * Draws one channel's row values, where row r sits at index r - 1 of a vector it reads but does
 * not own, as a line over rows 1 to the count. Line() works out which rows are in view and how
 * many pixel columns they span, then collects either every row or four points per pixel column,
 * and caches the result until that span changes. draw(), the value-range helpers and
 * LineValueRange all read that same cached line, so the y range fitted to a view matches exactly
 * what gets drawn. Undrawable values become NaN points, which break the line.
 */
#include "row_series.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "drawable_values.h"

namespace tolvane {
namespace {

// A point whose y is NaN ends the line, and drawing resumes at the next drawable point.
constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();

}  // namespace

RowSeries::RowSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const std::vector<float>& values)
    : QCPAbstractPlottable(keyAxis, valueAxis), values_(values) {}

// A return of -1 means clicks never select the series.
double RowSeries::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;
}

QCPRange RowSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !values_.empty();
  return QCPRange(1, static_cast<double>(values_.size()));
}

QCPRange RowSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  const auto [low, high] = DrawableRange(values_.data(), values_.data() + values_.size());
  // With no values, or none drawable, DrawableRange gives low +infinity and high -infinity, so no
  // range is found.
  foundRange = low <= high;
  return foundRange ? QCPRange(low, high) : QCPRange();
}

std::optional<RowSeries::Span> RowSeries::CurrentSpan() const {
  if (values_.empty() || !mKeyAxis || !mValueAxis) return std::nullopt;
  const QCPRange keys = mKeyAxis->range();
  const double lastRow = static_cast<double>(values_.size());
  // Rows partly in view count whole, and the span stays within the rows that exist.
  const double from = std::clamp(std::floor(keys.lower), 1.0, lastRow);
  const double to = std::clamp(std::ceil(keys.upper), 1.0, lastRow);
  const double pixels = std::abs(mKeyAxis->coordToPixel(to) - mKeyAxis->coordToPixel(from));
  return Span{static_cast<std::size_t>(from), static_cast<std::size_t>(to),
              static_cast<std::size_t>(std::max(1.0, std::ceil(pixels)))};
}

const std::vector<QPointF>& RowSeries::Line() {
  const std::optional<Span> span = CurrentSpan();
  // Only a change of rows in view or of pixel width collects the line again; a change of the
  // values axis alone reuses it.
  if (collectedFor_ && span == collectedFor_) return line_;
  line_.clear();
  collectedFor_ = span;
  if (!span) return line_;
  // Example: 1000 rows across 200 pixels gives 1000 > 400, so each pixel column holds 5 rows and
  // adds 4 points.
  if (span->Rows() <= 2 * span->columns) {
    CollectEveryRow(*span);
  } else {
    CollectPixelColumns(*span);
  }
  return line_;
}

QCPRange RowSeries::LineValueRange(bool& found) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const QPointF& point : Line()) {
    if (std::isnan(point.y())) continue;
    low = std::min(low, point.y());
    high = std::max(high, point.y());
  }
  found = low <= high;
  return found ? QCPRange(low, high) : QCPRange();
}

std::size_t RowSeries::RowNearest(double x) const {
  if (values_.empty() || !mKeyAxis) return 0;
  const double row = std::round(mKeyAxis->pixelToCoord(x));
  return static_cast<std::size_t>(std::clamp(row, 1.0, static_cast<double>(values_.size())));
}

double WholeRowTicker::getTickStep(const QCPRange& range) {
  return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
}

// Half a row of margin on each side keeps the first and last points off the plot's edge.
QCPRange EveryRowRange(std::size_t rows) {
  return rows == 0 ? QCPRange(0, 1) : QCPRange(0.5, static_cast<double>(rows) + 0.5);
}

QCPRange PaddedValueRange(const std::vector<RowSeries*>& series) {
  bool anyValue = false;
  QCPRange values;
  for (RowSeries* line : series) {
    bool found = false;
    const QCPRange own = line->LineValueRange(found);
    if (!found) continue;
    values = anyValue ? values.expanded(own) : own;
    anyValue = true;
  }
  if (!anyValue) return QCPRange(0, 1);
  // A flat line still gets a margin. Example: every value 20 gives a margin of max(1, 1) = 1, so
  // the range is 19 to 21.
  const double margin =
      values.size() > 0 ? values.size() * 0.05 : std::max(1.0, std::abs(values.upper) * 0.05);
  return QCPRange(values.lower - margin, values.upper + margin);
}

void RowSeries::draw(QCPPainter* painter) {
  Line();
  // Row marks appear only once few enough rows are in view.
  if (collectedFor_) DrawLine(painter, collectedFor_->Rows() <= kMarkedRowsLimit);
}

void RowSeries::CollectEveryRow(const Span& span) {
  for (std::size_t row = span.first; row <= span.last; ++row) {
    const float value = values_[row - 1];
    line_.emplace_back(static_cast<double>(row), IsDrawable(value) ? value : kBreak);
  }
}

void RowSeries::CollectPixelColumns(const Span& span) {
  const std::size_t rows = span.Rows();
  const std::size_t columns = span.columns;
  for (std::size_t column = 0; column < columns; ++column) {
    // Integer division shares the rows among the columns with no gaps. Example: rows 1 to 1000
    // over 200 columns gives column 0 rows 1 to 5.
    const std::size_t begin = span.first + rows * column / columns;
    const std::size_t end = span.first + rows * (column + 1) / columns;
    const float* const rowsBegin = values_.data() + begin - 1;
    const float* const rowsEnd = values_.data() + end - 1;
    const float* const firstDrawn = std::find_if(rowsBegin, rowsEnd, IsDrawable);
    // The points sit at the middle of the column's rows, (1 + 6 - 1) / 2 = 3 in that example.
    const double key = static_cast<double>(begin + end - 1) / 2.0;
    if (firstDrawn == rowsEnd) {
      line_.emplace_back(key, kBreak);
      continue;
    }
    // The reverse search stops at firstDrawn, which is drawable, so it always finds a value.
    const float lastValue = *std::find_if(std::make_reverse_iterator(rowsEnd),
                                          std::make_reverse_iterator(firstDrawn), IsDrawable);
    const auto [low, high] = DrawableRange(firstDrawn, rowsEnd);
    const float firstValue = *firstDrawn;
    for (const float value : {firstValue, low, high, lastValue}) line_.emplace_back(key, value);
  }
}

// Points that share a pixel column are drawn as one upright stroke from their lowest to their
// highest, joined to the next column from the last of them to its first. That covers what one
// line through them all would (give or take a pixel where strokes end) while drawing each pixel
// once instead of about twice.
void RowSeries::DrawLine(QCPPainter* painter, bool markRows) const {
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  QVector<QLineF> strokes;
  QPolygonF marks;
  std::optional<QPointF> previous;  // the last point drawn, unless the line broke after it
  std::size_t i = 0;
  while (i < line_.size()) {
    if (std::isnan(line_[i].y())) {
      previous.reset();
      ++i;
      continue;
    }
    const QPointF first = coordsToPixels(line_[i].x(), line_[i].y());
    QPointF last = first;
    double low = first.y();
    double high = first.y();
    // A run is made of the points that share an x with no break between them, as each pixel
    // column's four points do.
    for (++i; i < line_.size() && line_[i].x() == line_[i - 1].x() && !std::isnan(line_[i].y());
         ++i) {
      last = coordsToPixels(line_[i].x(), line_[i].y());
      low = std::min(low, last.y());
      high = std::max(high, last.y());
    }
    // The stroke from the previous run is left out when a break came between the two runs.
    if (previous) strokes.append(QLineF(*previous, first));
    if (low != high) strokes.append(QLineF(first.x(), low, first.x(), high));
    if (markRows) marks.append(first);
    previous = last;
  }
  painter->drawLines(strokes);
  if (markRows) {
    painter->setBrush(mPen.color());
    for (const QPointF& point : marks) painter->drawEllipse(point, 2.0, 2.0);
  }
}

void RowSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(mPen);
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace tolvane
