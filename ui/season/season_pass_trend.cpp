/*
 * Draws a per-pass trend of one channel over a SeasonDocument. Draw walks the season's logs, takes
 * each log's summary for the channel and fills a scatter graph of means whose error bars reach
 * down to the lowest and up to the highest value, keyed by the log's first time in seconds or by
 * its 1-based place. DrawLimits adds a line across for each bound in force, and ShowEverything
 * fits both axes to the marks. MarkAt finds the mark near a pointer pixel for the readout and for
 * FrameAt; the season's layout, frame and limit signals redraw it.
 */
#include "season_pass_trend.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_window.h"
#include "chart/plot_navigator.h"
#include "chart/time_axis.h"
#include "model/text_forms.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "season_document.h"
#include "ui/common/display_text.h"
#include "ui/common/limit_colours.h"

namespace tolvane {
namespace {

constexpr double kPickPixels = 8;  // how near a mark a click or the pointer takes it

// Time-axis keys are seconds as doubles, from the microseconds FrameTime holds.
double SecondsOf(FrameTime time) {
  return static_cast<double>(time.Micros()) / static_cast<double>(FrameTime::kMicrosPerSecond);
}

// The first frame of the log holding `value` in the channel.
std::size_t FirstFrameHolding(const SeasonLog& log, std::size_t channel, float value) {
  const ChannelValues values(log.frames, channel);
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return i + 1;
  // With no frame equal to the value, frame 1 is returned, so the result is still a 1-based frame
  // number.
  return 1;
}

}  // namespace

SeasonPassTrend::SeasonPassTrend(const SeasonDocument& season, char decimalSeparator,
                                 QWidget* parent)
    : QWidget(parent),
      season_(season),
      separator_(decimalSeparator),
      plot_(new QCustomPlot(this)),
      navigator_(new PlotNavigator(*plot_)),
      means_(new QCPGraph(plot_->xAxis, plot_->yAxis)),
      ranges_(new QCPErrorBars(plot_->xAxis, plot_->yAxis)),
      readout_(new QLabel(this)) {
  plot_->setObjectName(QStringLiteral("SeasonPassTrend"));
  plot_->setAccessibleName(QStringLiteral("Trend per pass"));
  plot_->setLocale(QLocale());
  readout_->setObjectName(QStringLiteral("SeasonPassReadout"));
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_, 1);
  layout->addWidget(readout_);

  means_->setLineStyle(QCPGraph::lsNone);
  means_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::black, Qt::white, 6));
  // The error bars take their keys from means_, so Draw must give both the same number of points
  // in the same order.
  ranges_->setDataPlottable(means_);
  ranges_->setErrorType(QCPErrorBars::etValueError);
  ranges_->setWhiskerWidth(7);

  // Reset restores the whole season rather than any saved view.
  connect(navigator_, &PlotNavigator::resetRequested, this, [this] {
    ShowEverything();
    plot_->replot();
  });
  connect(navigator_, &PlotNavigator::hovered, this, &SeasonPassTrend::ShowReadout);
  connect(navigator_, &PlotNavigator::hoverEnded, readout_, &QLabel::clear);
  connect(navigator_, &PlotNavigator::clicked, this, [this](QPointF position) {
    if (const std::optional<SeasonFrame> at = FrameAt(position))
      emit frameChosen(season_.Logs()[at->log].path, at->frame);
  });
  // New frames redraw everything, recomputing every mark and refitting the axes, which also drops
  // any zoom the user had.
  connect(&season_, &SeasonDocument::layoutChanged, this, &SeasonPassTrend::Draw);
  connect(&season_, &SeasonDocument::framesAdded, this, &SeasonPassTrend::Draw);
  connect(&season_, &SeasonDocument::limitsChanged, this, [this] {
    DrawLimits();
    plot_->replot();
  });
  Draw();
}

void SeasonPassTrend::ChooseChannel(std::size_t channel) {
  channel_ = channel;
  Draw();
}

// A mark per log holding a value of the channel, the whole season in view.
void SeasonPassTrend::Draw() {
  onTimeAxis_ = season_.TimeKeyed();
  if (onTimeAxis_) {
    LabelTimeAxis(*plot_->xAxis, false);
  } else {
    LabelFrameAxis(*plot_->xAxis, QStringLiteral("pass, in season order"));
  }
  marks_.clear();
  QVector<double> keys;
  QVector<double> means;
  QVector<double> below;
  QVector<double> above;
  const std::vector<SeasonLog>& logs = season_.Logs();
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const ValueSummary summary = season_.FiguresOf(i, channel_).summary;
    // A log with an empty summary gets no mark, so marks_ can be shorter than the season and each
    // mark keeps its log's place in `log`.
    if (summary.Empty()) continue;
    // Off the time axis the key is the 1-based place: the third log in season order stands at 3.
    const double key = onTimeAxis_ ? SecondsOf(logs[i].span.First()) : static_cast<double>(i + 1);
    marks_.push_back({i, key, summary.Lowest(), summary.Mean(), summary.Highest()});
    keys << key;
    means << summary.Mean();
    // Error bars take distances from the mean, not values: lowest 2, mean 5, highest 9 gives below
    // 3 and above 4.
    below << summary.Mean() - summary.Lowest();
    above << summary.Highest() - summary.Mean();
  }
  means_->setData(keys, means, true);
  ranges_->setData(below, above);
  const QColor colour = ChannelColour(channel_);
  ranges_->setPen(QPen(colour, 2));
  means_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, colour, Qt::white, 6));
  plot_->yAxis->setLabel(ChannelTitle(channel_));
  DrawLimits();
  ShowEverything();
  plot_->replot();
}

// The channel's bounds as lines across: red solid, yellow dashed.
void SeasonPassTrend::DrawLimits() {
  // Removes every item of the plot, counting down so the remaining indexes stay valid; the limit
  // lines are the only items this widget adds.
  for (int i = plot_->itemCount(); i-- > 0;) plot_->removeItem(i);
  const std::optional<Limits>& limits = season_.LimitsInForce();
  if (!limits) return;
  const ChannelLimits& bounds = (*limits)[channel_];
  for (std::size_t b = 0; b < kBoundCount; ++b) {
    const std::optional<float> bound = bounds.bounds[b];
    if (!bound) continue;
    // RedLow and RedHigh draw solid red; every other bound draws dashed yellow.
    const bool red = b == static_cast<std::size_t>(Bound::RedLow) ||
                     b == static_cast<std::size_t>(Bound::RedHigh);
    auto* line = new QCPItemStraightLine(plot_);
    line->setPen(red ? QPen(RedLimitColour(), 1.5) : QPen(YellowLimitColour(), 1.5, Qt::DashLine));
    // A straight line through x 0 and x 1 at the bound's value spans the whole plot width at any
    // zoom or axis.
    line->point1->setCoords(0, *bound);
    line->point2->setCoords(1, *bound);
  }
}

void SeasonPassTrend::ShowEverything() {
  // With no marks the axes get unit ranges so the empty plot still has a defined view.
  if (marks_.empty()) {
    plot_->xAxis->setRange(0, 1);
    plot_->yAxis->setRange(0, 1);
    return;
  }
  const auto [first, last] =
      std::minmax_element(marks_.begin(), marks_.end(),
                          [](const PassMark& a, const PassMark& b) { return a.key < b.key; });
  const double span = last->key - first->key;
  // On time the margin is 3% of the span but at least an hour: a span of 10 days (864000 s) gives
  // 25920 s, a single pass gives span 0 and so 3600 s each side. In season order half a step keeps
  // the end marks off the edges.
  const double margin = onTimeAxis_ ? std::max(span * 0.03, 3600.0) : 0.5;
  plot_->xAxis->setRange(first->key - margin, last->key + margin);
  float lowest = marks_.front().lowest;
  float highest = marks_.front().highest;
  for (const PassMark& mark : marks_) {
    lowest = std::min(lowest, mark.lowest);
    highest = std::max(highest, mark.highest);
  }
  // The value pad is 5% of the range, at least 0.5: lowest 10 and highest 30 give pad 1 and a
  // range of 9 to 31.
  const double pad = std::max(static_cast<double>(highest - lowest) * 0.05, 0.5);
  plot_->yAxis->setRange(lowest - pad, highest + pad);
}

// The mark whose bar passes nearest the pixel, within a few pixels of it.
const SeasonPassTrend::PassMark* SeasonPassTrend::MarkAt(QPointF position) const {
  const PassMark* nearest = nullptr;
  // Starting at kPickPixels means only marks within that many pixels are taken; farther away the
  // result is null.
  double nearestDistance = kPickPixels;
  for (const PassMark& mark : marks_) {
    const double x = plot_->xAxis->coordToPixel(mark.key);
    const double top = plot_->yAxis->coordToPixel(mark.highest);
    const double bottom = plot_->yAxis->coordToPixel(mark.lowest);
    // Pixel y grows downward, so top is above bottom; inside the bar the vertical distance is 0,
    // else it is the distance past the nearer end. A pointer 5 pixels above the top and 3 to the
    // side is hypot(3, 5), about 5.8, away.
    const double outside = std::max({top - position.y(), position.y() - bottom, 0.0});
    const double distance = std::hypot(x - position.x(), outside);
    // With <= a later mark wins a tie, so of marks drawn on the same pixel the last in season
    // order is picked.
    if (distance <= nearestDistance) {
      nearestDistance = distance;
      nearest = &mark;
    }
  }
  return nearest;
}

std::optional<SeasonFrame> SeasonPassTrend::FrameAt(QPointF position) const {
  const PassMark* mark = MarkAt(position);
  if (mark == nullptr) return std::nullopt;
  const double top = plot_->yAxis->coordToPixel(mark->highest);
  const double bottom = plot_->yAxis->coordToPixel(mark->lowest);
  // The click asks for the extreme whose bar end is nearer in pixels; an exact tie picks the
  // highest.
  const bool highest = std::abs(position.y() - top) <= std::abs(position.y() - bottom);
  const float extreme = highest ? mark->highest : mark->lowest;
  return SeasonFrame{mark->log, FirstFrameHolding(season_.Logs()[mark->log], channel_, extreme)};
}

void SeasonPassTrend::ShowReadout(QPointF position) {
  const PassMark* mark = MarkAt(position);
  if (mark == nullptr) {
    readout_->clear();
    return;
  }
  const SeasonLog& log = season_.Logs()[mark->log];
  const auto value = [this](double v) {
    return QString::fromStdString(ValueText(static_cast<float>(v), separator_));
  };
  // Reads like "name: lowest 1.5, mean 2.0, highest 3.1 unit", the values in the chosen decimal
  // separator and the file name shown as the user sees paths.
  readout_->setText(QStringLiteral("%1: lowest %2, mean %3, highest %4 %5")
                        .arg(DisplayPath(std::string(FileName(log.path))), value(mark->lowest),
                             value(mark->mean), value(mark->highest),
                             FromCodePage(Channels()[channel_].Unit)));
}

}  // namespace tolvane
