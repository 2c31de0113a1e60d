/*
 * Keeps one float per row, set cell by cell from text, and draws the rows as a single QCustomPlot
 * graph. Every change to the values goes through ScheduleRedraw, which queues one Redraw on the
 * event loop however many changes come before it; Redraw rebuilds the graph from all rows and fits
 * both axes to them. Axis labels come from RowLabelTicker, which asks the grid for each tick's row
 * label; only labels that differ from a row's own frame-number text are stored.
 */
#include "chart_grid.h"

#include <qcustomplot.h>

#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/text_forms.h"

namespace tolvane {
namespace {

constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();
constexpr std::size_t kMarkedPointsLimit = 200;  // beyond this, dots would merge into the line

// The number a cell text writes with `separator` as its decimal point; NaN unless the whole
// text is such a number.
float ParseCellText(std::string_view text, char separator) {
  // The text is copied so the separator can become the '.' that from_chars reads: with ',' as
  // separator "3,25" reads as 3.25, while "3.25" gives NaN because its '.' is then not the decimal
  // point.
  char buffer[64];
  if (text.empty() || text.size() > sizeof buffer) return kNoData;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '.' && separator != '.') return kNoData;
    buffer[i] = ch == separator ? '.' : ch;
  }
  float value = kNoData;
  const char* end = buffer + text.size();
  // The whole text must be read: "12abc" stops early, and a number out of float range fails; both
  // give NaN.
  const auto [stop, error] = std::from_chars(buffer, end, value);
  if (error != std::errc() || stop != end) return kNoData;
  return value;
}

// A label equal to the text FrameNumberTextTo writes for its row counts as the row's own and needs
// no storage.
bool IsOwnFrameNumberText(std::string_view label, std::size_t row) {
  char own[kFrameNumberTextMax];
  const std::size_t length = FrameNumberTextTo(own, row);
  return label == std::string_view(own, length);
}

// Ticks on whole rows only, labelled with the rows' labels.
class RowLabelTicker : public QCPAxisTicker {
 public:
  explicit RowLabelTicker(const ChartGrid& grid) : grid_(grid) {}

 protected:
  double getTickStep(const QCPRange& range) override {
    // The step is rounded up to a whole number of at least 1, so ticks stand on rows: 0.4 becomes
    // 1, 2.3 becomes 3.
    return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
  }
  QString getTickLabel(double tick, const QLocale&, QChar, int) override {
    const double row = std::round(tick);
    // A tick outside the rows, such as 0 near the range's left edge at 0.5, gets no label.
    if (row < 1 || row > static_cast<double>(grid_.RowCount())) return {};
    return grid_.RowLabel(static_cast<std::size_t>(row));
  }

 private:
  const ChartGrid& grid_;
};

}  // namespace

ChartGrid::ChartGrid(QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)), graph_(plot_->addGraph()) {
  plot_->setLocale(QLocale());
  plot_->xAxis->setTicker(QSharedPointer<RowLabelTicker>::create(*this));
  plot_->xAxis->setRange(0, 1);
  plot_->yAxis->setRange(0, 1);
  // Drag and zoom move only the row axis; the value axis is set by Redraw.
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot_->axisRect()->setRangeDrag(Qt::Horizontal);
  plot_->axisRect()->setRangeZoom(Qt::Horizontal);
  graph_->setPen(QPen(QColor(0, 70, 160), 1.2));
  graph_->setAdaptiveSampling(true);
}

void ChartGrid::SetRowCount(std::size_t rows) {
  values_.assign(rows, kNoData);
  otherLabels_.clear();
  ScheduleRedraw();
}

bool ChartGrid::CurrentCellExists() const {
  // Only column 1 holds data; cells of other columns or of rows outside 1 to RowCount are ignored.
  return column_ == 1 && row_ >= 1 && row_ <= values_.size();
}

void ChartGrid::SetCellData(std::string_view text) {
  if (!CurrentCellExists()) return;
  values_[row_ - 1] = ParseCellText(text, separator_);
  ScheduleRedraw();
}

void ChartGrid::SetRowLabel(std::string_view label) {
  if (row_ < 1 || row_ > values_.size()) return;
  if (IsOwnFrameNumberText(label, row_)) {
    otherLabels_.erase(row_);
  } else {
    otherLabels_[row_] = QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
  }
}

float ChartGrid::CellValue(std::size_t row) const {
  return row >= 1 && row <= values_.size() ? values_[row - 1] : kNoData;
}

QString ChartGrid::RowLabel(std::size_t row) const {
  if (const auto other = otherLabels_.find(row); other != otherLabels_.end()) return other->second;
  char own[kFrameNumberTextMax];
  return QString::fromLatin1(own, static_cast<qsizetype>(FrameNumberTextTo(own, row)));
}

void ChartGrid::ScheduleRedraw() {
  // One pending flag merges changes: setting 1000 cells queues one Redraw, which clears the flag
  // first so a change after it queues another.
  if (redrawPending_) return;
  redrawPending_ = true;
  QTimer::singleShot(0, this, &ChartGrid::Redraw);
}

void ChartGrid::Redraw() {
  redrawPending_ = false;
  QVector<QCPGraphData> points(static_cast<qsizetype>(values_.size()));
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const float value = values_[i];
    // Row r goes to key r; a NaN value stays in the data as a gap.
    points[static_cast<qsizetype>(i)] = QCPGraphData(static_cast<double>(i + 1), value);
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // The keys ascend, so the data is passed as already sorted.
  graph_->data()->set(points, true);
  graph_->setScatterStyle(values_.size() <= kMarkedPointsLimit
                              ? QCPScatterStyle(QCPScatterStyle::ssDisc, 4)
                              : QCPScatterStyle(QCPScatterStyle::ssNone));

  const double rows = static_cast<double>(values_.size());
  // Half a row on each side centres every row: 3 rows show 0.5 to 3.5.
  plot_->xAxis->setRange(rows == 0 ? QCPRange(0, 1) : QCPRange(0.5, rows + 0.5));
  // low above high means no finite value was found.
  if (low > high) {
    plot_->yAxis->setRange(0, 1);
  } else {
    // A 5% margin: values 2 to 12 give 0.5, so 1.5 to 12.5; a single value 40 gives max(1, 2) = 2,
    // so 38 to 42; a single 0 gives -1 to 1.
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    plot_->yAxis->setRange(low - margin, high + margin);
  }
  plot_->replot();
}

std::size_t ChartGrid::PlottedPointCount() const {
  return static_cast<std::size_t>(graph_->data()->size());
}

void ChartGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The plot has no layout, so it is sized to the whole widget here.
  plot_->setGeometry(rect());
}

}  // namespace tolvane
