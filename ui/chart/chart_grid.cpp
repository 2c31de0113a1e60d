/*
 * Draws one channel as a RowSeries on a QCustomPlot, with a PlotNavigator for hovering, clicking
 * and zooming, and runs every data change through one redraw queued on the event loop. Four flags
 * steer it. rowsChanged_ makes the next redraw collect the line again, and showEveryRow_ makes it
 * fit every row. viewChosen_ records that something other than the code changed the axes.
 * settingView_ holds back the per-axis notices while both axes change, so visibleRangeChanged is
 * emitted once, with the final range. Pixel positions become 1-based rows, with 0 meaning none.
 */
#include "chart_grid.h"

#include <qcustomplot.h>

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/frame_list.h"
#include "model/text_forms.h"
#include "plot_navigator.h"
#include "row_series.h"

namespace tolvane {
namespace {

constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();

// Ticks on whole rows only, labelled with the rows' labels.
class RowLabelTicker : public WholeRowTicker {
 public:
  explicit RowLabelTicker(const ChartGrid& grid) : grid_(grid) {}

 protected:
  QString getTickLabel(double tick, const QLocale&, QChar, int) override {
    const double row = std::round(tick);
    // A tick rounds to its nearest row, and ticks outside 1..RowCount, as in the axis margins, get
    // no label.
    if (row < 1 || row > static_cast<double>(grid_.RowCount())) return {};
    return grid_.RowLabel(static_cast<std::size_t>(row));
  }

 private:
  const ChartGrid& grid_;
};

}  // namespace

ChartGrid::ChartGrid(QWidget* parent)
    : QWidget(parent),
      plot_(new QCustomPlot(this)),
      series_(new RowSeries(plot_->xAxis, plot_->yAxis)),
      navigator_(new PlotNavigator(*plot_)) {
  series_->setPen(QPen(QColor(0, 70, 160), 1));
  series_->setAntialiased(false);  // a plain line draws fast whatever the row count
  plot_->setLocale(QLocale());
  plot_->xAxis->setTicker(QSharedPointer<RowLabelTicker>::create(*this));
  plot_->xAxis->setRange(0, 1);
  plot_->yAxis->setRange(0, 1);
  // Starting from the first view means a signal is sent only for a real change.
  toldRange_ = Visible();
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
      // Any axis change the code did not make itself, such as a pan or zoom, marks the view as
      // chosen.
      if (!settingView_) viewChosen_ = true;
      TellVisibleRange();
    });
  }
  connect(navigator_, &PlotNavigator::hovered, this,
          [this](QPointF position) { Hover(RowAt(position)); });
  connect(navigator_, &PlotNavigator::hoverEnded, this, [this] { Hover(0); });
  connect(navigator_, &PlotNavigator::clicked, this, [this](QPointF position) {
    if (const std::size_t row = RowAt(position); row != 0) emit rowClicked(row);
  });
  connect(navigator_, &PlotNavigator::resetRequested, this, [this] {
    ShowEveryRow();
    plot_->replot();
  });
}

void ChartGrid::SetColumn(ChannelValues values, FrameKeys keys) {
  series_->SetData(values, keys);
  if (!redrawPending_) ScheduleRedraw();
}

void ChartGrid::GrowColumn(ChannelValues values, FrameKeys keys) {
  const std::size_t rowsBefore = RowCount();
  // Taken before SetData replaces the keys: the last key the view may have shown, or 0 for an
  // empty column.
  const double lastKeyBefore = rowsBefore == 0 ? 0 : series_->KeyOfRow(rowsBefore);
  series_->SetData(values, keys);
  if (redrawPending_ && showEveryRow_) return;  // the redraw shows every row anyway
  // A view nobody chose, or a first fill, is simply refitted to every row.
  if (!viewChosen_ || rowsBefore == 0) {
    ScheduleRedraw();
    return;
  }
  const QCPRange view = plot_->xAxis->range();
  const QCPRange followed = FollowedView(view, lastKeyBefore, series_->KeyOfRow(RowCount()));
  // The axis is moved under settingView_, so the explicit TellVisibleRange reports the move once.
  if (followed != view) {
    settingView_ = true;
    plot_->xAxis->setRange(followed);
    settingView_ = false;
    TellVisibleRange();
  }
  // This leaves showEveryRow_ as it is, so the moved or kept view survives the redraw.
  ScheduleRedrawInView();
}

std::size_t ChartGrid::RowCount() const {
  return series_->RowCount();
}

float ChartGrid::CellValue(std::size_t row) const {
  // Row 1 is Values()[0]; row 0 or any row past the count gives NaN.
  return row >= 1 && row <= RowCount() ? series_->Values()[row - 1] : kNoData;
}

QString ChartGrid::CellText(std::size_t row) const {
  return QString::fromStdString(ValueText(CellValue(row), separator_));
}

QString ChartGrid::RowLabel(std::size_t row) const {
  char label[kFrameNumberTextMax];
  // Rows are 1-based and frame indexes 0-based; the text is copied by its returned length.
  const std::size_t length = FrameNumberTextTo(label, FrameKeys::FrameAt(row - 1));
  return QString::fromLatin1(label, static_cast<qsizetype>(length));
}

void ChartGrid::ScheduleRedraw() {
  showEveryRow_ = true;
  ScheduleRedrawInView();
}

// Rows or values changed; the view they are drawn in is chosen before the redraw.
void ChartGrid::ScheduleRedrawInView() {
  // This is set even when a redraw is already queued, so that single redraw still collects the
  // line again.
  rowsChanged_ = true;
  if (redrawPending_) return;
  redrawPending_ = true;
  // A zero timer runs once the current event is done, so many changes in one event draw once. The
  // flag check lets a direct Redraw() in between cancel the queued one.
  QTimer::singleShot(0, this, [this] {
    if (redrawPending_) Redraw();
  });
}

void ChartGrid::Redraw() {
  redrawPending_ = false;
  TakeNewValues();
  if (showEveryRow_) ShowEveryRow();
  plot_->replot();
}

void ChartGrid::TakeNewValues() {
  if (rowsChanged_) series_->ForgetLine();
  rowsChanged_ = false;
}

void ChartGrid::ShowEveryRow() {
  const QCPRange rows = EveryRowRange(series_->Keys());
  FitView(rows.lower, rows.upper);
  // This comes after FitView, whose axis changes under settingView_ never set it, and clears a
  // choice made before.
  viewChosen_ = false;
}

void ChartGrid::KeepChosenRows() {
  if (!viewChosen_) return;
  const VisibleRange view = Visible();
  // Same rows, new values: FitView refits the value axis, and the redraw happens at once, not
  // queued.
  FitView(view.firstRow, view.lastRow);
  Redraw();
}

// The line's value range is that of the rows in view: the line is collected for them.
void ChartGrid::FitView(double firstRow, double lastRow) {
  showEveryRow_ = false;
  // The line is collected for the new values first, so PaddedValueRange measures the current ones.
  TakeNewValues();
  settingView_ = true;
  plot_->xAxis->setRange(firstRow, lastRow);
  plot_->yAxis->setRange(PaddedValueRange({series_}));
  settingView_ = false;
  TellVisibleRange();
}

VisibleRange ChartGrid::Visible() const {
  const QCPRange rows = plot_->xAxis->range();
  const QCPRange values = plot_->yAxis->range();
  return {rows.lower, rows.upper, values.lower, values.upper};
}

void ChartGrid::SetVisibleRange(const VisibleRange& range) {
  showEveryRow_ = false;
  viewChosen_ = true;
  settingView_ = true;
  plot_->xAxis->setRange(range.firstRow, range.lastRow);
  plot_->yAxis->setRange(range.lowValue, range.highValue);
  settingView_ = false;
  TellVisibleRange();
  Redraw();
}

void ChartGrid::TellVisibleRange() {
  // Calls made while both axes are changing are dropped; each setter calls again after clearing
  // the flag.
  if (settingView_) return;
  const VisibleRange range = Visible();
  if (range == toldRange_) return;
  toldRange_ = range;
  emit visibleRangeChanged(range);
}

// The plot fills the whole widget, so its pixels are the chart's.
std::size_t ChartGrid::RowAt(QPointF position) const {
  // Points in the margins or on the axis labels give row 0.
  if (!plot_->axisRect()->rect().contains(position.toPoint())) return 0;
  return series_->RowNearest(position.x());
}

QPointF ChartGrid::PositionOf(double row, double value) const {
  return {plot_->xAxis->coordToPixel(row), plot_->yAxis->coordToPixel(value)};
}

void ChartGrid::Hover(std::size_t row) {
  // Moves within the same row send no further signal.
  if (row == hoveredRow_) return;
  hoveredRow_ = row;
  emit rowHovered(row);
}

const std::vector<QPointF>& ChartGrid::DrawnLine() const {
  return series_->DrawnLine();
}

void ChartGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The plot covers the whole widget, so its pixels and the chart's are the same ones, as RowAt
  // and PositionOf rely on.
  plot_->setGeometry(rect());
}

}  // namespace tolvane
