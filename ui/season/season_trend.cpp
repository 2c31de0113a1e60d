#include "season_trend.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include "chart/chart_window.h"
#include "chart/picture_export.h"
#include "chart/plot_navigator.h"
#include "chart/row_series.h"
#include "chart/time_axis.h"
#include "model/text_forms.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "season_document.h"
#include "ui/common/display_text.h"
#include "ui/common/shown_time.h"
#include "ui/common/user_dialogs.h"

namespace tolvane {
namespace {

// A file name as the user sees it.
QString DecodedName(const std::string& path) {
  return DisplayPath(std::string(FileName(path)));
}

}  // namespace

SeasonTrend::SeasonTrend(const SeasonDocument& season, UserDialogs& dialogs, char decimalSeparator,
                         QWidget* parent)
    : QWidget(parent),
      season_(season),
      dialogs_(dialogs),
      separator_(decimalSeparator),
      plot_(new QCustomPlot(this)),
      navigator_(new PlotNavigator(*plot_)),
      readout_(new QLabel(this)) {
  readout_->setObjectName(QStringLiteral("SeasonReadout"));
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_, 1);
  layout->addWidget(readout_);

  plot_->setObjectName(QStringLiteral("SeasonTrend"));
  plot_->setAutoAddPlottableToLegend(false);  // a line per log: thousands of them, never listed
  plot_->setLocale(QLocale());
  LayOut();
  connect(plot_, &QCustomPlot::beforeReplot, this, &SeasonTrend::ShowNamesWithRoom);
  connect(navigator_, &PlotNavigator::resetRequested, this, [this] {
    ShowEverything();
    plot_->replot();
  });
  connect(navigator_, &PlotNavigator::hovered, this, &SeasonTrend::ShowReadout);
  connect(navigator_, &PlotNavigator::hoverEnded, readout_, [this] { readout_->clear(); });
  connect(navigator_, &PlotNavigator::clicked, this, [this](QPointF position) {
    if (const std::optional<SeasonFrame> at = FrameAt(position))
      emit frameChosen(season_.Logs()[at->log].path, at->frame);
  });
  connect(navigator_, &PlotNavigator::menuRequested, this, &SeasonTrend::ShowMenu);
  connect(&season_, &SeasonDocument::layoutChanged, this, &SeasonTrend::LayOutSeason);
  connect(&season_, &SeasonDocument::framesAdded, this, &SeasonTrend::ExtendLine);
}

// The season laid out anew, showing the whole season. A view zoomed along a time axis stays
// where it was: the times of the logs shown do not move when a log joins, as the frames do log
// after log.
void SeasonTrend::LayOutSeason() {
  const QCPRange view = plot_->xAxis->range();
  const bool zoomedOnTime = onTimeAxis_ && view != EveryKeyRange();
  LayOut();
  DrawChannel();
  if (zoomedOnTime && onTimeAxis_) {
    plot_->xAxis->setRange(view);
    plot_->yAxis->setRange(PaddedValueRange(series_));
    plot_->replot();
  }
}

// The axis, a line per log and the boundaries between logs, for the season's logs as they are
// now; the channel is drawn on them by DrawChannel.
void SeasonTrend::LayOut() {
  for (RowSeries* series : series_) plot_->removePlottable(series);
  for (QCPAbstractItem* item : boundaries_) plot_->removeItem(item);
  series_.clear();
  offsets_.clear();
  boundaries_.clear();
  names_.clear();
  nameOrder_.clear();
  onTimeAxis_ = season_.TimeKeyed();
  if (onTimeAxis_) {
    LabelTimeAxis(*plot_->xAxis, false);
  } else {
    LabelFrameAxis(*plot_->xAxis, QStringLiteral("frame of the season, log after log"));
  }
  double offset = 0;
  for (const SeasonLog& log : season_.Logs()) {
    series_.push_back(new RowSeries(plot_->xAxis, plot_->yAxis));
    series_.back()->SetRowMarks(false);
    offsets_.push_back(offset);
    offset += static_cast<double>(log.frames->FrameCount());
  }
  if (!onTimeAxis_) MarkBoundaries();
}

// A dashed upright line before each read log's first frame, with the log's name beside it.
void SeasonTrend::MarkBoundaries() {
  double offset = 0;
  std::vector<std::size_t> frames;  // of each log named
  for (const SeasonLog& log : season_.Logs()) {
    if (!log.result.WasLogRead()) continue;  // nothing to mark: its row tells why
    auto* line = new QCPItemStraightLine(plot_);
    line->setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    line->point1->setCoords(offset + 0.5, 0);
    line->point2->setCoords(offset + 0.5, 1);
    auto* name = new QCPItemText(plot_);
    name->position->setTypeX(QCPItemPosition::ptPlotCoords);
    name->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    name->position->setCoords(offset + 0.5, 0);
    name->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    name->setPadding(QMargins(3, 2, 3, 2));
    name->setText(DecodedName(log.path));
    name->setColor(QColor(80, 80, 80));
    name->setBrush(QColor(255, 255, 255, 200));  // readable over the lines
    boundaries_.push_back(line);
    boundaries_.push_back(name);
    constexpr int kGap = 4;
    names_.push_back({name, QFontMetrics(name->font()).horizontalAdvance(name->text()) +
                                name->padding().left() + name->padding().right() + kGap});
    frames.push_back(log.frames->FrameCount());
    offset += static_cast<double>(log.frames->FrameCount());
  }
  nameOrder_.resize(names_.size());
  std::iota(nameOrder_.begin(), nameOrder_.end(), std::size_t{0});
  std::stable_sort(nameOrder_.begin(), nameOrder_.end(),
                   [&frames](std::size_t a, std::size_t b) { return frames[a] > frames[b]; });
}

// A log's name stands at the start of its frames. The names of longer logs go first (logs of
// the same length in season order), so a pass of a few frames does not hide the name of the
// long pass beside it; a name that would cover one shown stays hidden until a zoom makes room.
void SeasonTrend::ShowNamesWithRoom() {
  std::map<double, double> shown;  // the pixels taken, from and to
  for (const std::size_t i : nameOrder_) {
    const double from = plot_->xAxis->coordToPixel(names_[i].text->position->key());
    const double to = from + names_[i].width;
    const auto after = shown.lower_bound(from);
    const bool free = (after == shown.end() || after->first >= to) &&
                      (after == shown.begin() || std::prev(after)->second <= from);
    names_[i].text->setVisible(free);
    if (free) shown.emplace(from, to);
  }
}

void SeasonTrend::ChooseChannel(std::size_t channel) {
  channel_ = channel;
  DrawChannel();
}

void SeasonTrend::DrawChannel() {
  const std::vector<SeasonLog>& logs = season_.Logs();
  for (std::size_t i = 0; i < logs.size(); ++i) {
    series_[i]->SetData(ChannelValues(logs[i].frames, channel_), KeysOf(i, FrameKeys()));
    series_[i]->setPen(QPen(ChannelColour(channel_), 1.2));
  }
  plot_->yAxis->setLabel(ChannelTitle(channel_));
  ShowEverything();
  plot_->replot();
}

// Where the log's frames stand along the axis; keys along a time axis made `earlier` of the
// same frames are extended.
FrameKeys SeasonTrend::KeysOf(std::size_t log, const FrameKeys& earlier) const {
  const std::shared_ptr<const FrameStore> frames = season_.Logs()[log].frames;
  return onTimeAxis_ ? FrameKeys::Times(frames, earlier) : FrameKeys(frames, offsets_[log]);
}

QCPRange SeasonTrend::EveryKeyRange() const {
  bool any = false;
  QCPRange keys(0, 1);
  for (RowSeries* series : series_) {
    bool found = false;
    const QCPRange own = series->getKeyRange(found, QCP::sdBoth);
    if (!found) continue;
    keys = any ? keys.expanded(own) : own;
    any = true;
  }
  // A margin, so that the first and the last pass stand clear of the axes.
  const double margin = std::max(0.5, keys.size() * 0.01);
  return any ? QCPRange(keys.lower - margin, keys.upper + margin) : QCPRange(0, 1);
}

void SeasonTrend::ShowEverything() {
  plot_->xAxis->setRange(EveryKeyRange());
  plot_->yAxis->setRange(PaddedValueRange(series_));
}

// The log's line takes its frames added. A view of the whole season shows the whole season
// again; a view that showed the last frame moves along with the frames added; any other stays.
void SeasonTrend::ExtendLine(std::size_t log) {
  RowSeries& series = *series_[log];
  const FrameKeys before = series.Keys();
  const QCPRange view = plot_->xAxis->range();
  const bool everything = view == EveryKeyRange();
  series.SetData(ChannelValues(season_.Logs()[log].frames, channel_), KeysOf(log, before));
  if (everything) {
    ShowEverything();
  } else if (!before.empty()) {
    const QCPRange moved =
        FollowedView(view, before[before.size() - 1], series.Keys()[series.RowCount() - 1]);
    if (moved != view) {
      plot_->xAxis->setRange(moved);
      plot_->yAxis->setRange(PaddedValueRange(series_));
    }
  }
  plot_->replot();
}

std::optional<SeasonFrame> SeasonTrend::FrameAt(QPointF position) const {
  const double key = plot_->xAxis->pixelToCoord(position.x());
  std::optional<SeasonFrame> nearest;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < series_.size(); ++i) {
    const RowSeries& series = *series_[i];
    if (series.RowCount() == 0) continue;
    const std::size_t row = series.RowNearest(position.x());
    const double distance = std::abs(series.KeyOfRow(row) - key);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = SeasonFrame{i, row};
    }
  }
  return nearest;
}

void SeasonTrend::ShowReadout(QPointF position) {
  const std::optional<SeasonFrame> at = FrameAt(position);
  if (!at) {
    readout_->clear();
    return;
  }
  const SeasonLog& log = season_.Logs()[at->log];
  const float value = log.frames->Value(at->frame, channel_);
  const FrameTime time = log.frames->Time(at->frame);
  readout_->setText(QStringLiteral("%1, frame %2: %3 %4%5")
                        .arg(DecodedName(log.path))
                        .arg(at->frame)
                        .arg(QString::fromStdString(ValueText(value, separator_)),
                             FromCodePage(Channels()[channel_].Unit),
                             time.HasTime() ? QStringLiteral(", ") + ShownTime(time) : QString()));
}

void SeasonTrend::ShowMenu(QPoint position) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Whole Season"), this, [this] {
    ShowEverything();
    plot_->replot();
  });
  menu.addAction(QString::fromUtf8("Save &Picture\u2026"), this, &SeasonTrend::SavePicture);
  menu.exec(plot_->mapToGlobal(position));
}

void SeasonTrend::SavePicture() {
  const std::optional<QSize> size = dialogs_.ChoosePictureSize(this, plot_->size());
  if (!size) return;
  const std::vector<SeasonLog>& logs = season_.Logs();
  const QString first = logs.empty() ? QString() : DisplayPath(logs.front().path);
  const QString what =
      QStringLiteral("season ") + FromCodePage(Channels()[channel_].Name).trimmed();
  const QString path =
      dialogs_.ChoosePictureFile(this, PicturePathBeside(first, what), PictureKindsToSave());
  if (path.isEmpty()) return;
  if (const std::optional<QString> error = SavePlotPicture(*plot_, path, *size))
    dialogs_.WarnPictureNotSaved(this, *error);
}

}  // namespace tolvane
