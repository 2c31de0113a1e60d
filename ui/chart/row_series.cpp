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

constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();

}  // namespace

RowSeries::RowSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void RowSeries::SetData(ChannelValues values, FrameKeys keys) {
  values_ = values;
  keys_ = keys;
  ForgetLine();
}

double RowSeries::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;
}

QCPRange RowSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !values_.empty();
  return foundRange ? QCPRange(keys_[0], keys_[values_.size() - 1]) : QCPRange(1, 0);
}

QCPRange RowSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  values_.ForEachRun(0, values_.size(), [&](const float* begin, const float* end) {
    const auto [runLow, runHigh] = DrawableRange(begin, end);
    low = std::min(low, runLow);
    high = std::max(high, runHigh);
  });
  foundRange = low <= high;
  return foundRange ? QCPRange(low, high) : QCPRange();
}

// The rows from the last whose key is not beyond the view's start to the first whose key is not
// before its end, so that the line runs on out of the view at both sides.
std::optional<RowSeries::Span> RowSeries::CurrentSpan() const {
  const std::size_t rows = values_.size();
  if (rows == 0 || !mKeyAxis || !mValueAxis) return std::nullopt;
  const QCPRange keys = mKeyAxis->range();
  const std::size_t from = std::clamp<std::size_t>(keys_.FirstAbove(keys.lower), 1, rows);
  const std::size_t to = std::clamp<std::size_t>(keys_.FirstNotBelow(keys.upper) + 1, 1, rows);
  const double pixels =
      std::abs(mKeyAxis->coordToPixel(KeyOfRow(to)) - mKeyAxis->coordToPixel(KeyOfRow(from)));
  return Span{from, to, static_cast<std::size_t>(std::max(1.0, std::ceil(pixels)))};
}

const std::vector<QPointF>& RowSeries::Line() {
  const std::optional<Span> span = CurrentSpan();
  if (collectedFor_ && span == collectedFor_) return line_;
  line_.clear();
  collectedFor_ = span;
  if (!span) return line_;
  if (!span->Thinned()) {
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
  return keys_.Nearest(mKeyAxis->pixelToCoord(x)) + 1;
}

std::pair<std::size_t, std::size_t> RowSeries::RowsWithin(const QCPRange& keys) const {
  const std::size_t rows = values_.size();
  return {std::min(keys_.FirstNotBelow(keys.lower), rows) + 1,
          std::min(keys_.FirstAbove(keys.upper), rows)};
}

double WholeRowTicker::getTickStep(const QCPRange& range) {
  return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
}

QCPRange EveryRowRange(const FrameKeys& keys) {
  if (keys.empty()) return QCPRange(0, 1);
  return QCPRange(keys[0] - 0.5, keys[keys.size() - 1] + 0.5);
}

QCPRange FollowedView(const QCPRange& view, double lastKeyBefore, double lastKeyNow) {
  if (view.upper < lastKeyBefore + 0.5) return view;
  const double shift = lastKeyNow - lastKeyBefore;
  return QCPRange(view.lower + shift, view.upper + shift);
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
  const double margin =
      values.size() > 0 ? values.size() * 0.05 : std::max(1.0, std::abs(values.upper) * 0.05);
  return QCPRange(values.lower - margin, values.upper + margin);
}

void RowSeries::draw(QCPPainter* painter) {
  Line();
  if (collectedFor_) DrawLine(painter, marksRows_ && collectedFor_->Rows() <= kMarkedRowsLimit);
}

// A pause between two frames far longer than their usual spacing breaks the line.
void RowSeries::CollectEveryRow(const Span& span) {
  const double breakSpacing = keys_.BreakSpacing();
  for (std::size_t row = span.first; row <= span.last; ++row) {
    const float value = values_[row - 1];
    const double key = KeyOfRow(row);
    if (row > span.first && key - KeyOfRow(row - 1) > breakSpacing) line_.emplace_back(key, kBreak);
    line_.emplace_back(key, IsDrawable(value) ? value : kBreak);
  }
}

namespace {

// The first and last drawable value of a run of values and the lowest and highest of them,
// gathered piece by piece.
struct DrawnValues {
  std::optional<float> first;
  float last = 0;
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();

  void Add(const float* begin, const float* end) {
    const float* const firstDrawn = std::find_if(begin, end, IsDrawable);
    if (firstDrawn == end) return;
    if (!first) first = *firstDrawn;
    last = *std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(firstDrawn),
                         IsDrawable);
    const auto [runLow, runHigh] = DrawableRange(firstDrawn, end);
    low = std::min(low, runLow);
    high = std::max(high, runHigh);
  }
};

}  // namespace

// A column without rows draws nothing, and a pause far longer than the frames' usual spacing
// breaks the line.
void RowSeries::CollectPixelColumns(const Span& span) {
  const double breakSpacing = keys_.BreakSpacing();
  std::optional<double> lastKeyDrawn;
  ForEachPixelColumn(span, [&](std::size_t begin, std::size_t end) {
    const double firstKey = KeyOfRow(begin);
    const double lastKey = KeyOfRow(end - 1);
    if (lastKeyDrawn && firstKey - *lastKeyDrawn > breakSpacing)
      line_.emplace_back(firstKey, kBreak);
    lastKeyDrawn = lastKey;
    DrawnValues drawn;
    values_.ForEachRun(begin - 1, end - 1,
                       [&drawn](const float* from, const float* to) { drawn.Add(from, to); });
    const double key = (firstKey + lastKey) / 2.0;
    if (!drawn.first) {
      line_.emplace_back(key, kBreak);
      return;
    }
    for (const float value : {*drawn.first, drawn.low, drawn.high, drawn.last}) {
      line_.emplace_back(key, value);
    }
  });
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
    for (++i; i < line_.size() && line_[i].x() == line_[i - 1].x() && !std::isnan(line_[i].y());
         ++i) {
      last = coordsToPixels(line_[i].x(), line_[i].y());
      low = std::min(low, last.y());
      high = std::max(high, last.y());
    }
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
