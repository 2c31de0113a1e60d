/*
 * Marks a plot's out-of-limit values and draws its limit bounds. OutOfLimitPoints sits in the same
 * layer as a RowSeries. Each time it is drawn, it collects its marks again from the series'
 * current span and the document's LimitStates: one mark per row, or one per side of each pixel
 * column when the series is thinned. It then paints yellow dots and red diamonds. LimitOverlay
 * owns one OutOfLimitPoints for each line whose channel has a bound, plus one straight line and
 * name for each distinct axis, bound and value. It rebuilds all of them whenever the lines are set
 * or the document's limits change, and then emits changed.
 */
#include "limit_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawable_values.h"
#include "log_document.h"
#include "model/channel_table.h"
#include "row_series.h"
#include "ui/common/display_text.h"
#include "ui/common/limit_colours.h"

namespace tolvane {
namespace {

const QString kBoundLayer = QStringLiteral("grid");  // under the lines
constexpr double kDotRadius = 3.5;
constexpr double kDiamondRadius = 5.5;

// Rows count from 1 and key indices from 0, so row r is key index r - 1; callers pass rows from 1.
std::size_t FrameOfRow(std::size_t row) {
  return FrameKeys::FrameAt(row - 1);
}

// The names are indexed by the bound's numeric value, so their order follows Bound's enumerators
// from 0 to kBoundCount - 1.
const QString& BoundName(Bound bound) {
  static const QString names[kBoundCount] = {
      QStringLiteral("red low"), QStringLiteral("yellow low"), QStringLiteral("yellow high"),
      QStringLiteral("red high")};
  return names[static_cast<std::size_t>(bound)];
}

bool IsRedBound(Bound bound) {
  return bound == Bound::RedLow || bound == Bound::RedHigh;
}

}  // namespace

// The layerable is made on the series' plot and in the series' own layer, after the series, so its
// marks paint over the line.
OutOfLimitPoints::OutOfLimitPoints(RowSeries& series, const LimitStates& states,
                                   std::size_t channel)
    : QCPLayerable(series.parentPlot(), series.layer()->name()),
      series_(series),
      states_(states),
      channel_(channel) {}

// Marks are antialiased as the plot's setting for plottables says, so they look like the line they
// sit on.
void OutOfLimitPoints::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  applyAntialiasingHint(painter, true, QCP::aePlottables);
}

// Marks are clipped to the key axis' rectangle, so a mark beyond the plotted area is cut off;
// without a key axis the rectangle is empty.
QRect OutOfLimitPoints::clipRect() const {
  return series_.keyAxis() != nullptr ? series_.keyAxis()->axisRect()->rect() : QRect();
}

// A value beyond the drawable (an infinity) is marked at the edge of the plot on its side.
double OutOfLimitPoints::Drawable(float value) const {
  // A NaN also fails this test, and since it does not compare greater than 0 it goes to the lower
  // edge.
  if (IsDrawable(value)) return value;
  const QCPRange range = series_.valueAxis()->range();
  return value > 0 ? range.upper : range.lower;
}

// Rows first to last are inclusive and count from 1, with last capped at the states' frame count.
// For a span of rows 3 to 5 over 4 frames, only rows 3 and 4 are looked at, and each one out of
// limits gets a mark at its own key and value.
void OutOfLimitPoints::MarkEveryRow(std::size_t first, std::size_t last) {
  last = std::min(last, states_.FrameCount());
  for (std::size_t row = first; row <= last; ++row) {
    const LimitState state = states_.State(channel_, FrameOfRow(row));
    if (IsOut(state))
      marks_.push_back(
          {QPointF(series_.KeyOfRow(row), Drawable(series_.Values()[row - 1])), state});
  }
}

// Only a column with a frame out of limits reads its values.
void OutOfLimitPoints::MarkColumn(std::size_t begin, std::size_t end) {
  // The column holds rows begin to end - 1, counted from 1; WorstIn gives the worst state on the
  // low side and on the high side over their frames.
  const LimitStates::Worst worst =
      states_.WorstIn(channel_, FrameOfRow(begin), FrameOfRow(end - 1));
  if (worst.low == LimitState::Within && worst.high == LimitState::Within) return;
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  // Values are handed out as contiguous runs of 0-based indices; each run's drawable range is
  // merged into one lowest and highest value for the column.
  series_.Values().ForEachRun(begin - 1, end - 1, [&](const float* from, const float* to) {
    const auto [runLow, runHigh] = DrawableRange(from, to);
    low = std::min(low, runLow);
    high = std::max(high, runHigh);
  });
  // The mark stands midway between the column's first and last keys: rows with keys 10 and 19 give
  // 14.5.
  const double key = (series_.KeyOfRow(begin) + series_.KeyOfRow(end - 1)) / 2.0;
  // A column whose values are all infinities is marked at the plot's edges.
  const bool anyDrawn = low <= high;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // With no drawable value, Drawable(-infinity) gives the value axis' lower end and
  // Drawable(+infinity) its upper end.
  if (worst.low != LimitState::Within)
    marks_.push_back({QPointF(key, anyDrawn ? low : Drawable(-kInfinity)), worst.low});
  if (worst.high != LimitState::Within)
    marks_.push_back({QPointF(key, anyDrawn ? high : Drawable(kInfinity)), worst.high});
}

// The marks are collected anew on every draw, so they follow the view, the thinning and the limits
// without any bookkeeping of their own. There are none when the channel has no bound or the series
// has no span in view.
void OutOfLimitPoints::Collect() {
  marks_.clear();
  if (!states_.CurrentLimits()[channel_].AnyBound()) return;
  const std::optional<RowSeries::Span> span = series_.CurrentSpan();
  if (!span) return;
  if (!span->Thinned()) return MarkEveryRow(span->first, span->last);
  series_.ForEachPixelColumn(
      *span, [this](std::size_t begin, std::size_t end) { MarkColumn(begin, end); });
}

// Yellow marks first, so that a red one at the same place stays on top.
void OutOfLimitPoints::draw(QCPPainter* painter) {
  Collect();
  for (const bool red : {false, true}) {
    // A rim wide enough to stand out from white at 3:1 whatever the antialiasing.
    painter->setPen(QPen(red ? QColor(90, 0, 0) : YellowLimitColour(), 1.6));
    painter->setBrush(red ? RedLimitColour() : YellowLimitFill());
    for (const Mark& mark : marks_) {
      if (IsRed(mark.state) != red) continue;
      // The series' own axes turn key and value into pixels, so marks sit on the line whatever
      // value axis it uses.
      const QPointF at = series_.coordsToPixels(mark.at.x(), mark.at.y());
      if (!red) {
        painter->drawEllipse(at, kDotRadius, kDotRadius);
        continue;
      }
      // The diamond's corners lie 5.5 pixels from its centre: at (100, 50) they are (100, 44.5),
      // (105.5, 50), (100, 55.5) and (94.5, 50).
      const double r = kDiamondRadius;
      painter->drawPolygon(QPolygonF(
          {at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r), at + QPointF(-r, 0)}));
    }
  }
}

// The plot is the overlay's QObject parent, so the overlay goes with the plot. After a change of
// limits, the marks and bounds are rebuilt before changed is emitted, so listeners that replot see
// the new items.
LimitOverlay::LimitOverlay(QCustomPlot& plot, const LogDocument& document)
    : QObject(&plot), plot_(plot), document_(document) {
  connect(&document_, &LogDocument::limitsChanged, this, [this] {
    Draw();
    emit changed();
  });
}

// The lines are copied, and every mark and bound is rebuilt for them.
void LimitOverlay::SetLines(const std::vector<ExploredLine>& lines) {
  lines_ = lines;
  Draw();
}

// The marks are deleted here; QCustomPlot's removeItem also deletes each bound's line and text.
void LimitOverlay::Clear() {
  for (OutOfLimitPoints* marks : marks_) delete marks;
  marks_.clear();
  for (const DrawnBound& drawn : bounds_) {
    plot_.removeItem(drawn.line);
    plot_.removeItem(drawn.name);
  }
  bounds_.clear();
}

void LimitOverlay::Draw() {
  // Clearing first keeps repeated calls from stacking a second copy of each item.
  Clear();
  const Limits& limits = document_.FrameLimits().CurrentLimits();
  for (const ExploredLine& line : lines_) {
    const ChannelLimits& bounds = limits[line.channel];
    if (!bounds.AnyBound()) continue;
    marks_.push_back(new OutOfLimitPoints(*line.series, document_.FrameLimits(), line.channel));
    // Several lines tell whose bound a line is.
    const QString channel =
        lines_.size() > 1 ? FromCodePage(Channels()[line.channel].Name).trimmed() : QString();
    for (std::size_t bound = 0; bound < kBoundCount; ++bound) {
      const std::optional<float>& value = bounds.bounds[bound];
      // A bound that is absent or not finite draws nothing, though the line still gets its marks.
      if (value && std::isfinite(*value))
        DrawBound(line.series->valueAxis(), static_cast<Bound>(bound), *value, channel);
    }
  }
}

void LimitOverlay::DrawBound(QCPAxis* axis, Bound bound, float value, const QString& channel) {
  // Bounds are shared when they have the same axis, kind and value. If Temp 2 and Temp 6 both have
  // a yellow high of 60 on the °C axis, the second call finds the first one's item and adds only
  // its name.
  auto same = std::find_if(bounds_.begin(), bounds_.end(), [&](const DrawnBound& drawn) {
    return drawn.axis == axis && drawn.bound == bound && drawn.value == value;
  });
  if (same == bounds_.end()) {
    const bool red = IsRedBound(bound);
    const QColor& colour = red ? RedLimitColour() : YellowLimitColour();
    auto* line = new QCPItemStraightLine(&plot_);
    line->setLayer(kBoundLayer);
    line->setPen(QPen(colour, 1.5, red ? Qt::DashLine : Qt::DotLine));
    // Both ends use the plot's key axis and the line's value axis. A straight line through (0,
    // value) and (1, value) is horizontal and runs across the whole plot, whatever keys are in
    // view.
    for (QCPItemPosition* end : {line->point1, line->point2}) end->setAxes(plot_.xAxis, axis);
    line->point1->setCoords(0, value);
    line->point2->setCoords(1, value);

    auto* name = new QCPItemText(&plot_);
    name->setLayer(kBoundLayer);
    name->setColor(colour);
    name->position->setAxes(plot_.xAxis, axis);
    name->position->setAxisRect(plot_.axisRect());
    // x is a ratio of the axis rectangle, so 1.0 is its right edge, while y stays a value on the
    // line's axis.
    name->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    name->position->setCoords(1.0, value);
    // A high bound is named above its line, a low one under it, each inside the plotted area.
    const bool high = bound == Bound::YellowHigh || bound == Bound::RedHigh;
    name->setPositionAlignment(Qt::AlignRight | (high ? Qt::AlignBottom : Qt::AlignTop));
    name->setPadding(QMargins(2, 0, 4, 0));
    same = bounds_.insert(bounds_.end(), {axis, bound, value, {}, line, name});
  }
  // With one line the channel is empty, so the text is the bare bound name, such as "red high".
  if (!channel.isEmpty()) same->channels << channel;
  same->name->setText(
      (same->channels.isEmpty() ? QString() : same->channels.join(QStringLiteral(", ")) + ' ') +
      BoundName(bound));
}

QString LimitOverlay::CountsText(std::size_t line, std::size_t first, std::size_t last) const {
  // An unknown line, an empty row range or a channel without bounds gives empty text; the rows are
  // turned into frames for the counts, as in "red 2, yellow 5".
  if (line >= lines_.size() || first > last) return {};
  const std::size_t channel = lines_[line].channel;
  const LimitStates& states = document_.FrameLimits();
  if (!states.CurrentLimits()[channel].AnyBound()) return {};
  const LimitStates::Counts counts = states.CountsIn(channel, FrameOfRow(first), FrameOfRow(last));
  return QStringLiteral("red %1, yellow %2").arg(counts.red).arg(counts.yellow);
}

QStringList LimitOverlay::BoundNames() const {
  QStringList names;
  // Names come in the order the bounds were first drawn.
  for (const DrawnBound& drawn : bounds_) names << drawn.name->text();
  return names;
}

}  // namespace tolvane
