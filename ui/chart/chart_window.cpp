#include "chart_window.h"

#include <qcustomplot.h>

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "limit_overlay.h"
#include "log_document.h"
#include "picture_export.h"
#include "plot_explorer.h"
#include "plot_navigator.h"
#include "row_series.h"
#include "time_axis.h"
#include "ui/common/accessible_forms.h"
#include "ui/common/display_text.h"
#include "ui/common/program_settings.h"

namespace tolvane {
namespace {

// Each channel keeps its colour whichever others are shown. Each stands at least 3:1 against the
// plot's white, so that a thin line is seen by those who see contrast poorly, and apart from the
// red and yellow of the limits, so that a line is never taken for a limit.
const QColor kChannelColours[] = {
    QColor(0, 70, 160),  QColor(220, 90, 0),  QColor(0, 140, 60),    QColor(170, 0, 130),
    QColor(30, 30, 30),  QColor(0, 150, 170), QColor(120, 80, 30),   QColor(110, 110, 110),
    QColor(120, 130, 0), QColor(90, 40, 180), QColor(214, 102, 158),
};
static_assert(std::size(kChannelColours) == kChannelCount, "a colour for every channel");

constexpr int kChannelListWidth = 180;
// What the user chose last is what the window shows when it opens again.
const QString kChannelsKey = QStringLiteral("chart/channels");
const QString kTimeAxisKey = QStringLiteral("chart/timeAxis");
constexpr int kLegendColumns = 4;

QIcon ColourSwatch(const QColor& colour) {
  QPixmap swatch(12, 12);
  swatch.fill(colour);
  return QIcon(swatch);
}

}  // namespace

QString ChannelTitle(std::size_t channel) {
  return FromCodePage(ChannelWithUnit(Channels()[channel]));
}

const QColor& ChannelColour(std::size_t channel) {
  return kChannelColours[channel];
}

ChartWindow::ChartWindow(const LogDocument& document, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      document_(document),
      plot_(new QCustomPlot(this)),
      navigator_(new PlotNavigator(*plot_)),
      explorer_(new PlotExplorer(*plot_, *navigator_, dialogs)),
      channelList_(new QListWidget(this)),
      axisChoice_(new KeyAxisChoice(this)) {
  setObjectName(QStringLiteral("ChartWindow"));
  ShowAsWindow(this);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(980, 620);
  KeepWindowPlace(*this, QStringLiteral("windows/chart"));
  plot_->setLocale(QLocale());
  PlaceLegendUnderThePlot();
  LabelKeyAxis(*plot_->xAxis, keys_);

  auto* side = new QVBoxLayout;
  auto* listLabel = new QLabel(QStringLiteral("Channels"), this);
  listLabel->setBuddy(channelList_);
  side->addWidget(listLabel);
  side->addWidget(channelList_);
  side->addWidget(axisChoice_);
  channelList_->setFixedWidth(kChannelListWidth);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(plot_, 1);
  layout->addLayout(side);
  BuildChannelList();

  connect(navigator_, &PlotNavigator::resetRequested, this, [this] {
    ShowEveryRow();
    plot_->replot();
  });
  connect(explorer_, &PlotExplorer::frameChosen, this, &ChartWindow::frameChosen);
  connect(axisChoice_, &KeyAxisChoice::changed, this, &ChartWindow::ShowKeysChosen);
  connect(axisChoice_, &KeyAxisChoice::changed, this,
          [this] { SetSetting(kTimeAxisKey, axisChoice_->TimeChosen()); });
  explorer_->SetTimeSpanShown(true);
  explorer_->ShowLimits(new LimitOverlay(*plot_, document_));
  UpdateCaption();
  AddKeys();
}

// The chart's commands work with their keys here as in the main window's View menu, and Escape
// closes the window.
void ChartWindow::AddKeys() {
  for (QAction* command : explorer_->Commands()) {
    command->setShortcutContext(Qt::WindowShortcut);
    addAction(command);
  }
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  plot_->setFocus();
}

// The legend stands in a row of its own under the plotted area, its names side by side, where it
// covers neither the lines nor the readout, on the screen and in saved pictures alike.
void ChartWindow::PlaceLegendUnderThePlot() {
  QCPLegend* legend = plot_->legend;
  legend->setVisible(true);
  legend->setFillOrder(QCPLegend::foColumnsFirst);
  legend->setWrap(kLegendColumns);
  QCPLayoutGrid* layout = plot_->plotLayout();
  const int row = layout->rowCount();
  layout->addElement(row, 0, legend);      // out of the plotted area's inset layout
  layout->setRowStretchFactor(row, 1e-6);  // as high as its names, the plot takes the rest
}

void ChartWindow::BuildChannelList() {
  channelList_->setObjectName(QStringLiteral("ChartChannels"));
  channelList_->setAccessibleName(QStringLiteral("Channels"));
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    auto* item = new QListWidgetItem(ColourSwatch(kChannelColours[channel]), ChannelTitle(channel),
                                     channelList_);
    item->setCheckState(Qt::Unchecked);
  }
  connect(channelList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const auto channel = static_cast<std::size_t>(channelList_->row(item));
    if (Followed(channel))
      ShowTicks();  // ticked again at once
    else
      ShowChannel(channel, item->checkState() == Qt::Checked);
    KeepTicks();
  });
  for (const QVariant& channel : SettingValue(kChannelsKey).toList()) {
    const auto ticked = static_cast<std::size_t>(channel.toUInt());
    if (ticked < kChannelCount) ticked_[ticked] = true;
  }
  axisChoice_->Choose(SettingValue(kTimeAxisKey, false).toBool());
  ShowTicks();
}

void ChartWindow::SetDecimalSeparator(char separator) {
  explorer_->SetDecimalSeparator(separator);
  plot_->replot();
}

void ChartWindow::FollowChannel(std::size_t channel, bool sameFrames) {
  if (!sameFrames) measured_ = {};
  const bool keepView = sameFrames && following_;
  followed_ = channel;
  following_ = true;
  ShowTicks();
  Redraw(keepView ? std::optional(plot_->xAxis->range()) : std::nullopt);
}

void ChartWindow::FollowRows(std::size_t keptRows) {
  const FrameKeys keysBefore = series_.empty() ? FrameKeys() : series_.front()->Keys();
  const QCPRange view = plot_->xAxis->range();
  for (const std::size_t channel : shown_) Measure(channel, keptRows);
  UpdateKeys();
  const FrameKeys keys = keys_;
  if (keysBefore.empty() || keys.empty() || view == EveryRowRange(keysBefore)) {
    Redraw(std::nullopt);
    return;
  }
  Redraw(FollowedView(view, keysBefore[keysBefore.size() - 1], keys[keys.size() - 1]));
}

void ChartWindow::ShowChannel(std::size_t channel, bool shown) {
  if (channel >= kChannelCount) return;
  ticked_[channel] = shown;
  ShowTicks();
  Redraw(plot_->xAxis->range());
}

void ChartWindow::KeepTicks() const {
  QStringList ticked;  // numbers, readable in the file
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    if (ticked_[channel]) ticked << QString::number(channel);
  SetSetting(kChannelsKey, ticked);
}

void ChartWindow::MarkFrame(std::size_t frame) {
  explorer_->MarkFrame(frame);
}

bool ChartWindow::Followed(std::size_t channel) const {
  return following_ && channel == followed_;
}

// The main window's channel is always ticked, and only the main window changes it. Its box
// stays checkable, so that screen readers tell it ticked as every other; a click that unticks it
// is undone.
void ChartWindow::ShowTicks() {
  const QSignalBlocker quiet(channelList_);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    QListWidgetItem* item = channelList_->item(static_cast<int>(channel));
    const bool followed = Followed(channel);
    item->setCheckState(followed || ticked_[channel] ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleDescriptionRole,
                  followed ? QStringLiteral("the main window's channel, always shown") : QString());
    QFont font = item->font();
    font.setBold(followed);
    item->setFont(font);
  }
}

void ChartWindow::Redraw(std::optional<QCPRange> keys) {
  UpdateKeys();
  RemoveLines();
  shown_.clear();
  if (following_) shown_.push_back(followed_);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    if (ticked_[channel] && !(following_ && channel == followed_)) shown_.push_back(channel);
  }
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    if (std::find(shown_.begin(), shown_.end(), channel) == shown_.end())
      measured_[channel].reset();
  }

  std::vector<std::string_view> units;
  std::vector<ExploredLine> lines;
  for (const std::size_t channel : shown_) {
    if (!measured_[channel]) Measure(channel, 0);
    QCPAxis* axis = AxisForUnit(Channels()[channel].Unit, units);
    auto* series = new RowSeries(plot_->xAxis, axis);
    series->SetData(document_.Values(channel), keys_);
    series->setPen(QPen(kChannelColours[channel], 1));
    series->setAntialiased(false);  // a plain line draws fast whatever the row count
    series->setName(ChannelTitle(channel));
    series->addToLegend();
    series_.push_back(series);
    lines.push_back({channel, series, *measured_[channel]});
  }
  navigator_->SetValueAxes(valueAxes_);
  explorer_->SetLines(std::move(lines));
  if (keys) {
    plot_->xAxis->setRange(*keys);
    FitValues();
  } else {
    ShowEveryRow();
  }
  UpdateCaption();
  plot_->replot(QCustomPlot::rpQueuedReplot);  // once for all the changes of one event
}

void ChartWindow::RemoveLines() {
  explorer_->SetLines({});
  plot_->clearPlottables();
  series_.clear();
  QCPAxisRect* area = plot_->axisRect();
  for (QCPAxis* axis : area->axes(QCPAxis::atRight)) {
    if (axis != plot_->yAxis2) area->removeAxis(axis);
  }
  plot_->yAxis2->setVisible(false);
  plot_->yAxis->setLabel({});
  valueAxes_.clear();
}

// The first unit is drawn on the left axis, the others on axes of their own on the right.
QCPAxis* ChartWindow::AxisForUnit(std::string_view unit, std::vector<std::string_view>& units) {
  const auto known = std::find(units.begin(), units.end(), unit);
  if (known != units.end()) return valueAxes_[static_cast<std::size_t>(known - units.begin())];
  QCPAxis* axis = plot_->yAxis;
  if (units.size() == 1) axis = plot_->yAxis2;
  if (units.size() >= 2) axis = plot_->axisRect()->addAxis(QCPAxis::atRight);
  axis->setVisible(true);
  axis->setTickLabels(true);
  axis->setLabel(QLatin1Char('[') + FromCodePage(unit) + QLatin1Char(']'));
  units.push_back(unit);
  valueAxes_.push_back(axis);
  return axis;
}

// Frames measured before are not read again.
void ChartWindow::Measure(std::size_t channel, std::size_t keptRows) {
  measured_[channel] = MeasureGrownRows(document_.Values(channel),
                                        measured_[channel].value_or(ValueStatistics{}), keptRows);
}

void ChartWindow::ShowEveryRow() {
  plot_->xAxis->setRange(EveryRowRange(keys_));
  FitValues();
}

// Each value axis shows the values its lines hold in the rows in view.
void ChartWindow::FitValues() {
  for (QCPAxis* axis : valueAxes_) {
    std::vector<RowSeries*> onAxis;
    for (RowSeries* series : series_) {
      if (series->valueAxis() == axis) onAxis.push_back(series);
    }
    axis->setRange(PaddedValueRange(onAxis));
  }
}

void ChartWindow::UpdateKeys() {
  const FrameKeys frames = document_.Keys();
  axisChoice_->Offer(frames.AnyTime());
  const std::pair labelled(keys_.AreTimes(), keys_.AreTimesOfDay());
  keys_ = axisChoice_->TimeShown() ? document_.TimeKeys(keys_) : frames;
  if (labelled != std::pair(keys_.AreTimes(), keys_.AreTimesOfDay()))
    LabelKeyAxis(*plot_->xAxis, keys_);
}

void ChartWindow::ShowKeysChosen() {
  const std::size_t rows = keys_.size();
  const auto [first, last] = series_.empty() ? std::pair<std::size_t, std::size_t>(1, 0)
                                             : series_.front()->RowsWithin(plot_->xAxis->range());
  UpdateKeys();
  const bool everyRow = first == 1 && last == rows;
  if (everyRow || first > last || last > keys_.size() || keys_[first - 1] >= keys_[last - 1]) {
    Redraw(std::nullopt);
    return;
  }
  Redraw(QCPRange(keys_[first - 1], keys_[last - 1]));
}

void ChartWindow::UpdateCaption() {
  const QString log = QFileInfo(document_.Path()).fileName();
  setWindowTitle(log.isEmpty() ? QStringLiteral("Chart") : QStringLiteral("Chart: ") + log);
  explorer_->SetCaption(log, true);
  explorer_->SetPictureName(PicturePathBeside(document_.Path(), QStringLiteral("chart")));
}

}  // namespace tolvane
