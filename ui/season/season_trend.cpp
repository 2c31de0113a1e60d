#include "season_trend.h"

#include <qcustomplot.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include "chart/chart_focus.h"
#include "chart/chart_window.h"
#include "chart/picture_export.h"
#include "chart/plot_navigator.h"
#include "chart/row_series.h"
#include "chart/time_axis.h"
#include "chart/value_statistics.h"
#include "model/text_forms.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "season_document.h"
#include "ui/common/display_text.h"
#include "ui/common/shown_time.h"
#include "ui/common/spoken_notice.h"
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
  // The keyboard reaches it too, so that the point read out can be read again and copied.
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  readout_->setFocusPolicy(Qt::StrongFocus);
  readout_->setAccessibleDescription(QStringLiteral("The trend's point"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_, 1);
  layout->addWidget(readout_);

  plot_->setObjectName(QStringLiteral("SeasonTrend"));
  plot_->setAutoAddPlottableToLegend(false);  // a line per log: thousands of them, never listed
  plot_->setLocale(QLocale());
  ShowAsFocusableChart(*plot_);
  mark_ = new QCPItemStraightLine(plot_);
  mark_->setPen(MarkedFramePen());
  mark_->setVisible(false);
  notice_ = new SpokenNotice(this);
  plot_->installEventFilter(this);
  LayOut();
  connect(plot_, &QCustomPlot::beforeReplot, this, &SeasonTrend::ShowNamesWithRoom);
  connect(navigator_, &PlotNavigator::resetRequested, this, [this] {
    ShowEverything();
    plot_->replot();
  });
  connect(navigator_, &PlotNavigator::hovered, this, &SeasonTrend::ShowReadout);
  connect(navigator_, &PlotNavigator::hoverEnded, this, &SeasonTrend::ShowMarkedInReadout);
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
  const std::optional<std::string> markedLog =
      marked_ ? std::optional(season_.Logs()[marked_->log].path) : std::nullopt;
  LayOut();
  // The mark stays on its log's frame wherever the log now stands.
  const std::vector<SeasonLog>& logs = season_.Logs();
  const auto log = std::find_if(logs.begin(), logs.end(), [&markedLog](const SeasonLog& each) {
    return markedLog && each.path == *markedLog;
  });
  if (log != logs.end() && marked_->frame <= log->frames->FrameCount())
    marked_->log = static_cast<std::size_t>(log - logs.begin());
  else
    marked_.reset();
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
  PlaceMark();
  plot_->replot();
  ShowMarkedInReadout();
  seasonFigures_ = SeasonStatisticsText();
  DescribeForScreenReader();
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
  seasonFigures_ = SeasonStatisticsText();
  DescribeForScreenReader();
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
  readout_->setText(at ? PointText(*at) : QString());
}

void SeasonTrend::ShowMarkedInReadout() {
  readout_->setText(marked_ ? PointText(*marked_) : QString());
}

QString SeasonTrend::PointText(SeasonFrame at) const {
  const SeasonLog& log = season_.Logs()[at.log];
  const float value = log.frames->Value(at.frame, channel_);
  const FrameTime time = log.frames->Time(at.frame);
  return QStringLiteral("%1, frame %2: %3 %4%5")
      .arg(DecodedName(log.path))
      .arg(at.frame)
      .arg(QString::fromStdString(ValueText(value, separator_)),
           FromCodePage(Channels()[channel_].Unit),
           time.HasTime() ? QStringLiteral(", ") + ShownTime(time) : QString());
}

bool SeasonTrend::eventFilter(QObject* watched, QEvent* event) {
  if (watched != plot_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
  switch (key->key()) {
    case Qt::Key_Left:
      StepFrame(-1);
      return true;
    case Qt::Key_Right:
      StepFrame(1);
      return true;
    case Qt::Key_PageUp:
      StepPass(-1);
      return true;
    case Qt::Key_PageDown:
      StepPass(1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OpenMarked();
      return true;
    default:
      return false;
  }
}

std::optional<std::size_t> SeasonTrend::LogWithFrames(std::ptrdiff_t from, int step) const {
  const std::vector<SeasonLog>& logs = season_.Logs();
  for (std::ptrdiff_t i = from; i >= 0 && i < static_cast<std::ptrdiff_t>(logs.size()); i += step) {
    if (logs[static_cast<std::size_t>(i)].frames->FrameCount() > 0)
      return static_cast<std::size_t>(i);
  }
  return std::nullopt;
}

// The first log with frames going forward, or the last going back.
std::optional<std::size_t> SeasonTrend::EndLogWithFrames(int step) const {
  const auto logs = static_cast<std::ptrdiff_t>(season_.Logs().size());
  return LogWithFrames(step > 0 ? 0 : logs - 1, step);
}

void SeasonTrend::StepFrame(int step) {
  const std::vector<SeasonLog>& logs = season_.Logs();
  if (!marked_) {
    // The first keypress marks the trend's first frame, or its last going back.
    if (const auto log = EndLogWithFrames(step))
      Mark({*log, step > 0 ? 1 : logs[*log].frames->FrameCount()});
    return;
  }
  const std::size_t count = logs[marked_->log].frames->FrameCount();
  const std::size_t frame = marked_->frame;
  if ((step < 0 && frame > 1) || (step > 0 && frame < count)) {
    Mark({marked_->log, step < 0 ? frame - 1 : frame + 1});
  } else if (const auto log =
                 LogWithFrames(static_cast<std::ptrdiff_t>(marked_->log) + step, step)) {
    Mark({*log, step < 0 ? logs[*log].frames->FrameCount() : 1});
  }
}

void SeasonTrend::StepPass(int step) {
  const std::optional<std::size_t> log =
      marked_ ? LogWithFrames(static_cast<std::ptrdiff_t>(marked_->log) + step, step)
              : EndLogWithFrames(step);
  if (log) Mark({*log, 1});
}

void SeasonTrend::Mark(SeasonFrame at) {
  marked_ = at;
  PlaceMark();
  const double key = series_[at.log]->KeyOfRow(at.frame);
  if (!plot_->xAxis->range().contains(key)) navigator_->CenterOn(key);
  plot_->replot();
  ShowMarkedInReadout();
  DescribeForScreenReader();
  notice_->Say(PointText(at));
}

void SeasonTrend::PlaceMark() {
  const bool shown = marked_ && marked_->frame <= series_[marked_->log]->RowCount();
  mark_->setVisible(shown);
  const double key = shown ? series_[marked_->log]->KeyOfRow(marked_->frame) : 0.0;
  mark_->point1->setCoords(key, 0);
  mark_->point2->setCoords(key, 1);
}

void SeasonTrend::OpenMarked() {
  if (marked_) emit frameChosen(season_.Logs()[marked_->log].path, marked_->frame);
}

// Named by its channel; described by the marked point and the channel's figures over the
// season, as the main chart is by its marked frame and its statistics.
void SeasonTrend::DescribeForScreenReader() {
  plot_->setAccessibleName(QStringLiteral("Season trend of ") + ChannelTitle(channel_));
  const QString description =
      (marked_ ? PointText(*marked_)
               : QStringLiteral("no point marked: Right marks the first frame")) +
      QStringLiteral("; ") + seasonFigures_;
  if (plot_->accessibleDescription() != description) plot_->setAccessibleDescription(description);
}

// "lowest 11.2 V in pass2.txt frame 4; highest …; mean 12.05 V".
QString SeasonTrend::SeasonStatisticsText() const {
  const std::vector<SeasonLog>& logs = season_.Logs();
  std::optional<SeasonFrame> lowest;
  std::optional<SeasonFrame> highest;
  float lowestValue = 0;
  float highestValue = 0;
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const ValueStatistics measured = MeasureRows(series_[i]->Values(), 1, series_[i]->RowCount());
    if (measured.finiteCount == 0) continue;
    if (!lowest || measured.minimum < lowestValue) {
      lowest = SeasonFrame{i, measured.minimumRow};
      lowestValue = measured.minimum;
    }
    if (!highest || measured.maximum > highestValue) {
      highest = SeasonFrame{i, measured.maximumRow};
      highestValue = measured.maximum;
    }
    sum += measured.sum;
    count += measured.finiteCount;
  }
  if (count == 0) return QStringLiteral("no values");
  const QString unit = FromCodePage(Channels()[channel_].Unit);
  const auto valueText = [&](double value) {
    return QString::fromStdString(ValueText(static_cast<float>(value), separator_)) +
           QLatin1Char(' ') + unit;
  };
  const auto where = [&logs](SeasonFrame at) {
    return QStringLiteral("%1 frame %2").arg(DecodedName(logs[at.log].path)).arg(at.frame);
  };
  return QStringLiteral("lowest %1 in %2; highest %3 in %4; mean %5")
      .arg(valueText(lowestValue), where(*lowest), valueText(highestValue), where(*highest),
           valueText(sum / static_cast<double>(count)));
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
