#include "chart_grid.h"

#include <qcustomplot.h>

#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/frame_list.h"
#include "model/text_forms.h"
#include "plot_navigator.h"
#include "row_series.h"

namespace tolvane {
namespace {

constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();

// The number a cell text writes with `separator` as its decimal point; NaN unless the whole
// text is such a number.
float ParseCellText(std::string_view text, char separator) {
  char buffer[64];
  if (text.empty() || text.size() > sizeof buffer) return kNoData;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '.' && separator != '.') return kNoData;
    buffer[i] = ch == separator ? '.' : ch;
  }
  float value = kNoData;
  const char* end = buffer + text.size();
  const auto [stop, error] = std::from_chars(buffer, end, value);
  if (error != std::errc() || stop != end) return kNoData;
  return value;
}

// Ticks on whole rows only, labelled with the rows' labels.
class RowLabelTicker : public WholeRowTicker {
 public:
  explicit RowLabelTicker(const ChartGrid& grid) : grid_(grid) {}

 protected:
  QString getTickLabel(double tick, const QLocale&, QChar, int) override {
    const double row = std::round(tick);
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
      series_(new RowSeries(plot_->xAxis, plot_->yAxis, values_)),
      navigator_(new PlotNavigator(*plot_)) {
  series_->setPen(QPen(QColor(0, 70, 160), 1));
  series_->setAntialiased(false);  // a plain line draws fast whatever the row count
  plot_->setLocale(QLocale());
  plot_->xAxis->setTicker(QSharedPointer<RowLabelTicker>::create(*this));
  plot_->xAxis->setRange(0, 1);
  plot_->yAxis->setRange(0, 1);
  toldRange_ = Visible();
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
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

void ChartGrid::SetRowCount(std::size_t rows) {
  // Room for rows added later (a log that is followed gains them): moving a big grid to a larger
  // place costs an append of a few rows to a million-row chart tens of milliseconds, while room
  // never written to costs address space only.
  values_.reserve(2 * rows);
  values_.assign(rows, kNoData);
  otherLabels_.clear();
  if (!redrawPending_) ScheduleRedraw();
}

void ChartGrid::AddRows(std::size_t count) {
  const double lastRow = static_cast<double>(values_.size());
  values_.resize(values_.size() + count, kNoData);
  if (redrawPending_ && showEveryRow_) return;  // the redraw shows every row anyway
  if (!viewChosen_) {
    ScheduleRedraw();
    return;
  }
  const VisibleRange view = Visible();
  if (view.lastRow >= lastRow + 0.5) {
    const double shift = static_cast<double>(count);
    settingView_ = true;
    plot_->xAxis->setRange(view.firstRow + shift, view.lastRow + shift);
    settingView_ = false;
    TellVisibleRange();
  }
  ScheduleRedrawInView();
}

ChartGrid::CellData ChartGrid::ReadCellData(std::string_view text) const {
  return CellData(ParseCellText(text, separator_));
}

void ChartGrid::KeepOtherLabel(std::string_view label) {
  otherLabels_[row_] = QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

float ChartGrid::CellValue(std::size_t row) const {
  return row >= 1 && row <= values_.size() ? values_[row - 1] : kNoData;
}

QString ChartGrid::RowLabel(std::size_t row) const {
  if (const auto other = otherLabels_.find(row); other != otherLabels_.end()) return other->second;
  char own[kFrameNumberTextMax];
  const std::size_t length = FrameNumberTextTo(own, FrameOfEntry(EntryOfRow(row)));
  return QString::fromLatin1(own, static_cast<qsizetype>(length));
}

void ChartGrid::ScheduleRedraw() {
  showEveryRow_ = true;
  ScheduleRedrawInView();
}

// Rows or values changed; the view they are drawn in is chosen before the redraw.
void ChartGrid::ScheduleRedrawInView() {
  rowsChanged_ = true;
  if (redrawPending_) return;
  redrawPending_ = true;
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
  const QCPRange rows = EveryRowRange(values_.size());
  FitView(rows.lower, rows.upper);
  viewChosen_ = false;
}

void ChartGrid::KeepChosenRows() {
  if (!viewChosen_) return;
  const VisibleRange view = Visible();
  FitView(view.firstRow, view.lastRow);
  Redraw();
}

// The line's value range is that of the rows in view: the line is collected for them.
void ChartGrid::FitView(double firstRow, double lastRow) {
  showEveryRow_ = false;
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
  if (settingView_) return;
  const VisibleRange range = Visible();
  if (range == toldRange_) return;
  toldRange_ = range;
  emit visibleRangeChanged(range);
}

// The plot fills the whole widget, so its pixels are the chart's.
std::size_t ChartGrid::RowAt(QPointF position) const {
  if (!plot_->axisRect()->rect().contains(position.toPoint())) return 0;
  return series_->RowNearest(position.x());
}

QPointF ChartGrid::PositionOf(double row, double value) const {
  return {plot_->xAxis->coordToPixel(row), plot_->yAxis->coordToPixel(value)};
}

void ChartGrid::Hover(std::size_t row) {
  if (row == hoveredRow_) return;
  hoveredRow_ = row;
  emit rowHovered(row);
}

const std::vector<QPointF>& ChartGrid::DrawnLine() const {
  return series_->DrawnLine();
}

void ChartGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  plot_->setGeometry(rect());
}

}  // namespace tolvane
