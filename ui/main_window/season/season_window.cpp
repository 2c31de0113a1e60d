#include "season_window.h"

#include <qcustomplot.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_window.h"
#include "chart/picture_export.h"
#include "chart/plot_navigator.h"
#include "chart/row_series.h"
#include "log_document.h"
#include "log_follower.h"
#include "model/frame_views.h"
#include "model/text_forms.h"
#include "model/value_summary.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "scan/csv_rows.h"
#include "scan_messages.h"
#include "season_watch.h"
#include "ui/common/display_text.h"
#include "user_dialogs.h"

namespace tolvane {
namespace {

// The number a cell sorts by; a cell without one sorts first.
constexpr int kSortRole = Qt::UserRole + 1;
constexpr double kNoNumber = -std::numeric_limits<double>::infinity();

QString Unit(std::size_t channel) {
  return FromCodePage(Channels()[channel].Unit);
}

// A path, or a file name, as the user sees it.
QString DecodedPath(std::string_view path) {
  return DisplayPath(std::string(path));
}

QString TimeString(FrameTime time) {
  return QString::fromStdString(TimeText(time));
}

QStandardItem* Cell(const QString& text, double sortKey) {
  auto* item = new QStandardItem(text);
  item->setData(sortKey, kSortRole);
  item->setEditable(false);
  return item;
}

void Put(QStandardItem* item, double sortKey, const QString& text) {
  item->setText(text);
  item->setData(sortKey, kSortRole);
}

QStandardItem* NumberCell(double number, const QString& text) {
  QStandardItem* item = Cell(text, number);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

double TimeKey(FrameTime time) {
  return time.HasTime() ? static_cast<double>(time.Micros()) : kNoNumber;
}

// Why the log has no frames, or what became of its report, for the row's note.
QString NoteOf(const SeasonLog& log) {
  if (log.result.logError) return ScanErrorMessage(*log.result.logError);
  if (log.result.reportError) return ScanErrorMessage(*log.result.reportError);
  return {};
}

}  // namespace

SeasonWindow::SeasonWindow(Season season, UserDialogs& dialogs, char decimalSeparator,
                           QWidget* parent)
    : QWidget(parent, Qt::Window),
      logs_(std::move(season.logs)),
      dialogs_(dialogs),
      separator_(decimalSeparator),
      channels_(new QComboBox(this)),
      model_(new QStandardItemModel(this)),
      sorted_(new QSortFilterProxyModel(this)),
      table_(new QTableView(this)),
      plot_(new QCustomPlot(this)),
      navigator_(new PlotNavigator(*plot_)),
      readout_(new QLabel(this)),
      followNote_(new QLabel(this)),
      watch_(new SeasonWatch(this)),
      work_(this) {
  setObjectName(QStringLiteral("SeasonWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1000, 720);

  channels_->setObjectName(QStringLiteral("SeasonChannel"));
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    channels_->addItem(ChannelTitle(channel));
  auto* channelRow = new QHBoxLayout;
  auto* channelLabel = new QLabel(QStringLiteral("&Channel:"), this);
  channelLabel->setBuddy(channels_);
  channelRow->addWidget(channelLabel);
  channelRow->addWidget(channels_);
  channelRow->addStretch(1);
  followNote_->setObjectName(QStringLiteral("SeasonFollowNote"));
  followNote_->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0)"));
  followNote_->setWordWrap(true);
  channelRow->addWidget(followNote_, 2);

  readout_->setObjectName(QStringLiteral("SeasonReadout"));
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* trend = new QWidget(this);
  auto* trendLayout = new QVBoxLayout(trend);
  trendLayout->setContentsMargins(0, 0, 0, 0);
  trendLayout->addWidget(plot_, 1);
  trendLayout->addWidget(readout_);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(table_);
  splitter->addWidget(trend);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({240, 480});
  auto* layout = new QVBoxLayout(this);
  BuildMenu();
  layout->setMenuBar(findChild<QMenuBar*>());
  layout->addLayout(channelRow);
  layout->addWidget(splitter, 1);

  BuildTable();
  BuildTrend();
  connect(channels_, &QComboBox::currentIndexChanged, this,
          [this](int index) { ChooseChannel(static_cast<std::size_t>(std::max(index, 0))); });
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  ChooseChannel(0);

  connect(watch_, &SeasonWatch::logsRead, this, &SeasonWindow::TakeLogs);
  connect(watch_, &SeasonWatch::noteChanged, this,
          [this] { followNote_->setText(watch_->Note()); });
  watch_->SetReading(writeReport_, separator_);
}

SeasonWindow::~SeasonWindow() = default;

void SeasonWindow::BuildMenu() {
  auto* bar = new QMenuBar(this);
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  QAction* seasonCsv = file->addAction(QString::fromUtf8("Export &Season CSV\u2026"));
  seasonCsv->setObjectName(QStringLiteral("SeasonExportCsv"));
  seasonCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(seasonCsv, &QAction::triggered, this, &SeasonWindow::ExportSeasonCsv);
  QAction* table = file->addAction(QString::fromUtf8("Export &Table\u2026"));
  table->setObjectName(QStringLiteral("SeasonExportTable"));
  connect(table, &QAction::triggered, this, &SeasonWindow::ExportTable);
  file->addSeparator();
  file->addAction(QStringLiteral("&Close"), QKeySequence::Close, this, &QWidget::close);
}

QString SeasonWindow::OfferedPath(const QString& name) const {
  if (logs_.empty()) return name;
  return QFileInfo(DecodedPath(logs_.front().path)).dir().filePath(name);
}

QString SeasonWindow::ChooseExportPath(const QString& offeredName) {
  const QString path = dialogs_.ChooseCsvFile(this, OfferedPath(offeredName));
  const std::string chosen = QFile::encodeName(path).toStdString();
  const bool isALog = std::any_of(logs_.begin(), logs_.end(), [&chosen](const SeasonLog& log) {
    return IsTheLog(log.path, chosen);
  });
  if (path.isEmpty() || !isALog) return path;
  dialogs_.WarnExportFailed(this, QStringLiteral("No CSV file written: \"%1\" is a log of the "
                                                 "season, and a log is never replaced")
                                      .arg(path));
  return {};
}

namespace {

// Writes `make`'s text to `path` whole or not at all: an earlier file of that name stays as it
// was unless the new one is complete. Returns why it failed, or nothing (also when `make` gave
// up without a failed write: a cancel).
template <typename Make>
std::optional<QString> SaveWhole(const QString& path, Make make) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("The CSV file \"%1\" cannot be created: %2")
        .arg(path, file.errorString());
  const auto write = [&file](std::string_view text) {
    return file.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
  };
  if (!make(write)) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason.isEmpty()
               ? std::optional<QString>()
               : QStringLiteral("The CSV file \"%1\" could not be written: %2").arg(path, reason);
  }
  if (!file.commit())
    return QStringLiteral("The CSV file \"%1\" could not be written: %2")
        .arg(path, file.errorString());
  return std::nullopt;
}

}  // namespace

void SeasonWindow::ExportSeasonCsv() {
  const QString path = ChooseExportPath(QStringLiteral("season.csv"));
  if (path.isEmpty()) return;
  // A cancelled export leaves no file and tells nothing.
  std::optional<QString> error;
  exporting_ = true;  // the logs stay as they are while the export's thread reads them
  ApplyFollowing();
  work_.Run(QStringLiteral("Exporting the season"), [&](const WorkProgress& progress) {
    error = SaveWhole(
        path, [&](const CsvPieceWriter& write) { return WriteSeasonCsv(logs_, write, progress); });
  });
  exporting_ = false;
  ApplyFollowing();
  if (error) dialogs_.WarnExportFailed(this, *error);
}

void SeasonWindow::ExportTable() {
  const QString path = ChooseExportPath(QStringLiteral("season table.csv"));
  if (path.isEmpty()) return;
  const QAbstractItemModel& shown = *table_->model();
  const auto row = [&shown, this](int r) {
    std::string line;
    for (int column = 0; column < shown.columnCount(); ++column) {
      if (table_->isColumnHidden(column)) continue;
      if (!line.empty() || column > 0) line += ',';
      const QVariant text =
          r < 0 ? shown.headerData(column, Qt::Horizontal) : shown.data(shown.index(r, column));
      line += CsvField(text.toString().toStdString());
    }
    return line + "\r\n";
  };
  const std::optional<QString> error = SaveWhole(path, [&](const CsvPieceWriter& write) {
    for (int r = -1; r < shown.rowCount(); ++r)
      if (!write(row(r))) return false;
    return true;
  });
  if (error) dialogs_.WarnExportFailed(this, *error);
}

void SeasonWindow::BuildTable() {
  table_->setObjectName(QStringLiteral("SeasonTable"));
  model_->setHorizontalHeaderLabels({QStringLiteral("Log"), QStringLiteral("Frames"),
                                     QStringLiteral("First time"), QStringLiteral("Last time"),
                                     QStringLiteral("Min"), QStringLiteral("Mean"),
                                     QStringLiteral("Max"), QStringLiteral("Red"),
                                     QStringLiteral("Yellow"), QStringLiteral("Note")});
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(kSortRole);
  table_->setModel(sorted_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(kLog, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setWordWrap(false);  // a long error is read whole in its tooltip
  table_->horizontalHeader()->setStretchLastSection(true);
  FillLogRows();
}

void SeasonWindow::FillLogRows() {
  setWindowTitle(QStringLiteral("Season of %1 logs").arg(logs_.size()));
  model_->setRowCount(0);
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    QList<QStandardItem*> row;
    for (int column = kLog; column <= kNote; ++column) {
      const bool number = column == kFrames || (column >= kMin && column <= kYellow);
      row << (number ? NumberCell(kNoNumber, {}) : Cell({}, kNoNumber));
    }
    ShowLogCells(i, row);  // before the row is in the table, which then sorts it once
    model_->appendRow(row);
  }
}

QList<QStandardItem*> SeasonWindow::RowOf(std::size_t log) const {
  QList<QStandardItem*> row;
  for (int column = kLog; column <= kNote; ++column)
    row << model_->item(static_cast<int>(log), column);
  return row;
}

void SeasonWindow::ShowLogCells(std::size_t i, const QList<QStandardItem*>& row) {
  const SeasonLog& log = logs_[i];
  // By name, the logs sort in season order: by time, or by name in natural order.
  Put(row[kLog], static_cast<double>(i), DecodedPath(FileName(log.path)));
  row[kLog]->setToolTip(DecodedPath(log.path));
  const bool read = log.result.WasLogRead();
  const std::size_t frames = log.frames->FrameCount();
  Put(row[kFrames], read ? static_cast<double>(frames) : kNoNumber,
      read ? QString::number(frames) : QString());
  Put(row[kFirstTime], TimeKey(log.span.First()), TimeString(log.span.First()));
  Put(row[kLastTime], TimeKey(log.span.Last()), TimeString(log.span.Last()));
  const bool followed = followed_ != nullptr && log.frames.get() == &followed_->Frames();
  QString note = NoteOf(log);
  if (followed && !followedTrouble_.isEmpty()) note = followedTrouble_;
  if (followed && !followed_->FollowNote().isEmpty()) note = followed_->FollowNote();
  Put(row[kNote], read ? 0 : 1, note);
  row[kNote]->setForeground(read ? QBrush() : QBrush(QColor(180, 0, 0)));
  row[kNote]->setToolTip(note);
}

QString SeasonWindow::ValueString(float value) const {
  return QString::fromStdString(ValueText(value, separator_));
}

std::optional<ChannelBounds> SeasonWindow::Bounds() const {
  return limits_ ? std::optional(ChannelBounds((*limits_)[channel_])) : std::nullopt;
}

void SeasonWindow::FillChannelColumns() {
  const QString unit = Unit(channel_);
  for (const auto& [column, title] :
       {std::pair{kMin, QStringLiteral("Min")}, std::pair{kMean, QStringLiteral("Mean")},
        std::pair{kMax, QStringLiteral("Max")}})
    model_->setHeaderData(column, Qt::Horizontal, QStringLiteral("%1 [%2]").arg(title, unit));
  const std::optional<ChannelBounds> bounds = Bounds();
  for (std::size_t i = 0; i < logs_.size(); ++i) ShowChannelCells(i, bounds);
  table_->setColumnHidden(kRed, !limits_);
  table_->setColumnHidden(kYellow, !limits_);
  // The note, last, keeps the room left: sized to its contents it would no longer stretch.
  for (int column = kLog; column < kNote; ++column) table_->resizeColumnToContents(column);
}

// The log's row for the chosen channel: its lowest, mean and highest value, and its frames in
// red and yellow against `bounds`.
void SeasonWindow::ShowChannelCells(std::size_t i, const std::optional<ChannelBounds>& bounds) {
  const ChannelValues values(logs_[i].frames, channel_);
  ValueSummary summary;
  std::size_t red = 0;
  std::size_t yellow = 0;
  values.ForEachRun(0, values.size(), [&](const float* begin, const float* end) {
    for (const float* value = begin; value != end; ++value) {
      summary.Add(*value);
      if (!bounds) continue;
      const LimitState state = bounds->Classify(*value);
      red += IsRed(state) ? 1 : 0;
      yellow += IsOut(state) && !IsRed(state) ? 1 : 0;
    }
  });
  const auto put = [this, i](int column, double number, const QString& text) {
    Put(model_->item(static_cast<int>(i), column), number, text);
  };
  if (summary.Empty()) {
    for (int column : {kMin, kMean, kMax}) put(column, kNoNumber, {});
  } else {
    const double mean = summary.Mean();
    QString meanText = QString::number(mean, 'g', 7);
    meanText.replace(QLatin1Char('.'), QLatin1Char(separator_));
    put(kMin, summary.Lowest(), ValueString(summary.Lowest()));
    put(kMean, mean, meanText);
    put(kMax, summary.Highest(), ValueString(summary.Highest()));
  }
  const bool counted = bounds && logs_[i].result.WasLogRead();
  put(kRed, counted ? static_cast<double>(red) : kNoNumber,
      counted ? QString::number(red) : QString());
  put(kYellow, counted ? static_cast<double>(yellow) : kNoNumber,
      counted ? QString::number(yellow) : QString());
}

void SeasonWindow::SetLimits(const Limits& limits) {
  const std::optional<Limits> watched = AnyBound(limits) ? std::optional(limits) : std::nullopt;
  // A season of millions of frames is not counted again for nothing.
  if (watched == limits_) return;
  limits_ = watched;
  FillChannelColumns();
}

void SeasonWindow::BuildTrend() {
  plot_->setObjectName(QStringLiteral("SeasonTrend"));
  plot_->setAutoAddPlottableToLegend(false);  // a line per log: thousands of them, never listed
  plot_->setLocale(QLocale());
  LayOutTrend();
  connect(plot_, &QCustomPlot::beforeReplot, this, &SeasonWindow::ShowNamesWithRoom);
  connect(navigator_, &PlotNavigator::resetRequested, this, [this] {
    ShowEverything();
    plot_->replot();
  });
  connect(navigator_, &PlotNavigator::hovered, this, &SeasonWindow::ShowReadout);
  connect(navigator_, &PlotNavigator::hoverEnded, readout_, [this] { readout_->clear(); });
  connect(navigator_, &PlotNavigator::clicked, this, [this](QPointF position) {
    if (const std::optional<SeasonFrame> at = FrameAt(position))
      emit frameChosen(logs_[at->log].path, at->frame);
  });
  connect(navigator_, &PlotNavigator::menuRequested, this, &SeasonWindow::ShowMenu);
}

// The trend's axis, a line per log and the boundaries between logs, for the season's logs as
// they are now; the channel is drawn on them by DrawChannel.
void SeasonWindow::LayOutTrend() {
  for (RowSeries* series : series_) plot_->removePlottable(series);
  for (QCPAbstractItem* item : boundaries_) plot_->removeItem(item);
  series_.clear();
  offsets_.clear();
  boundaries_.clear();
  names_.clear();
  byTime_ = SeasonHasTimes(logs_);
  // A time axis only when every log's frames have dated times in order: a plot finds frames by
  // halving over their keys.
  timesAscend_.clear();
  for (const SeasonLog& log : logs_)
    timesAscend_.push_back(!log.result.WasLogRead() || TimesAscend(*log.frames));
  onTimeAxis_ = byTime_ && std::all_of(timesAscend_.begin(), timesAscend_.end(),
                                       [](bool ascend) { return ascend; });
  if (onTimeAxis_) {
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd\nhh:mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);  // times are shown as the station wrote them
    plot_->xAxis->setTicker(ticker);
    plot_->xAxis->setLabel(QStringLiteral("time"));
  } else {
    plot_->xAxis->setTicker(QSharedPointer<WholeRowTicker>::create());
    plot_->xAxis->setNumberFormat(QStringLiteral("f"));
    plot_->xAxis->setNumberPrecision(0);
    plot_->xAxis->setLabel(QStringLiteral("frame of the season, log after log"));
  }
  double offset = 0;
  for (const SeasonLog& log : logs_) {
    series_.push_back(new RowSeries(plot_->xAxis, plot_->yAxis));
    series_.back()->SetRowMarks(false);
    offsets_.push_back(offset);
    offset += static_cast<double>(log.frames->FrameCount());
  }
  if (!onTimeAxis_) MarkBoundaries();
}

// A dashed upright line before each read log's first frame, with the log's name beside it.
void SeasonWindow::MarkBoundaries() {
  double offset = 0;
  for (const SeasonLog& log : logs_) {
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
    name->setText(DecodedPath(FileName(log.path)));
    name->setColor(QColor(80, 80, 80));
    name->setBrush(QColor(255, 255, 255, 200));  // readable over the lines
    boundaries_.push_back(line);
    boundaries_.push_back(name);
    constexpr int kGap = 4;
    names_.push_back({name, QFontMetrics(name->font()).horizontalAdvance(name->text()) +
                                name->padding().left() + name->padding().right() + kGap});
    offset += static_cast<double>(log.frames->FrameCount());
  }
}

// Names that would cover the one before them stay hidden until a zoom makes room for them.
void SeasonWindow::ShowNamesWithRoom() {
  double freeFrom = -std::numeric_limits<double>::infinity();
  for (const BoundaryName& name : names_) {
    const double x = plot_->xAxis->coordToPixel(name.text->position->key());
    const bool room = x >= freeFrom;
    name.text->setVisible(room);
    if (room) freeFrom = x + name.width;
  }
}

void SeasonWindow::ChooseChannel(std::size_t channel) {
  channel_ = channel;
  if (channels_->currentIndex() != static_cast<int>(channel))
    channels_->setCurrentIndex(static_cast<int>(channel));
  FillChannelColumns();
  DrawChannel();
}

void SeasonWindow::DrawChannel() {
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    const std::shared_ptr<const FrameStore>& frames = logs_[i].frames;
    series_[i]->SetData(ChannelValues(frames, channel_), KeysOf(i, FrameKeys()));
    series_[i]->setPen(QPen(ChannelColour(channel_), 1.2));
  }
  plot_->yAxis->setLabel(ChannelTitle(channel_));
  ShowEverything();
  plot_->replot();
}

// Where the log's frames stand along the trend's axis; keys along a time axis made `earlier` of
// the same frames are extended.
FrameKeys SeasonWindow::KeysOf(std::size_t log, const FrameKeys& earlier) const {
  const std::shared_ptr<const FrameStore> frames = logs_[log].frames;
  return onTimeAxis_ ? FrameKeys::Times(frames, earlier) : FrameKeys(frames, offsets_[log]);
}

QCPRange SeasonWindow::EveryKeyRange() const {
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

void SeasonWindow::ShowEverything() {
  plot_->xAxis->setRange(EveryKeyRange());
  plot_->yAxis->setRange(PaddedValueRange(series_));
}

std::optional<SeasonFrame> SeasonWindow::FrameAt(QPointF position) const {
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

void SeasonWindow::ShowReadout(QPointF position) {
  const std::optional<SeasonFrame> at = FrameAt(position);
  if (!at) {
    readout_->clear();
    return;
  }
  const SeasonLog& log = logs_[at->log];
  const float value = log.frames->Value(at->frame, channel_);
  const QString time = TimeString(log.frames->Time(at->frame));
  readout_->setText(QStringLiteral("%1, frame %2: %3 %4%5")
                        .arg(DecodedPath(FileName(log.path)))
                        .arg(at->frame)
                        .arg(ValueString(value), Unit(channel_),
                             time.isEmpty() ? QString() : QStringLiteral(", ") + time));
}

void SeasonWindow::ShowMenu(QPoint position) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Whole Season"), this, [this] {
    ShowEverything();
    plot_->replot();
  });
  menu.addAction(QString::fromUtf8("Save &Picture\u2026"), this, &SeasonWindow::SavePicture);
  menu.exec(plot_->mapToGlobal(position));
}

void SeasonWindow::SavePicture() {
  const std::optional<QSize> size = dialogs_.ChoosePictureSize(this, plot_->size());
  if (!size) return;
  const QString first = logs_.empty() ? QString() : DecodedPath(logs_.front().path);
  const QString what =
      QStringLiteral("season ") + FromCodePage(Channels()[channel_].Name).trimmed();
  const QString path = dialogs_.ChoosePictureFile(this, PicturePathBeside(first, what));
  if (path.isEmpty()) return;
  if (const std::optional<QString> error = SavePlotPicture(*plot_, path, *size))
    dialogs_.WarnPictureNotSaved(this, *error);
}

void SeasonWindow::WatchFolder(const std::string& folder) {
  std::vector<std::string> known;
  for (const SeasonLog& log : logs_) known.push_back(log.path);
  watch_->WatchFolder(folder, known);
}

void SeasonWindow::SetFollowing(bool on) {
  following_ = on;
  ApplyFollowing();
}

void SeasonWindow::SetWriteReport(bool on) {
  writeReport_ = on;
  watch_->SetReading(on, separator_);
  if (followed_ != nullptr) followed_->SetWriteReport(on);
}

std::optional<std::size_t> SeasonWindow::FollowedLog() const {
  if (followed_ == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < logs_.size(); ++i)
    if (logs_[i].frames.get() == &followed_->Frames()) return i;
  return std::nullopt;
}

// Following runs while it is on and no export reads the logs.
void SeasonWindow::ApplyFollowing() {
  const bool on = following_ && !exporting_;
  watch_->SetWatching(on);
  if (on) {
    FollowNewest();
  } else if (followed_ != nullptr) {
    followed_->SetFollowing(false);
  }
}

// The newest log: the last in season order that was read whole.
std::optional<std::size_t> SeasonWindow::NewestLog() const {
  for (std::size_t i = logs_.size(); i-- > 0;)
    if (logs_[i].result.outcome == ScanResult::Outcome::Completed) return i;
  return std::nullopt;
}

// Follows the newest log, as a document of its own whose frames the season shares; a log that
// became newer than the one followed takes its place. A log followed before and let go holds
// frames its scan did not read, so following cannot take it up from that scan: it is followed
// again once read again.
void SeasonWindow::FollowNewest() {
  const std::optional<std::size_t> newest = NewestLog();
  if (followed_ != nullptr && newest && FollowedLog() == newest) {
    followed_->SetFollowing(true);
    return;
  }
  LetGoOfFollowed();
  if (!newest || logs_[*newest].frames->FrameCount() != logs_[*newest].result.frameCount) return;
  SeasonLog& log = logs_[*newest];
  followed_ = new LogDocument(this);
  followed_->SetDecimalSeparator(separator_);
  followed_->SetWriteReport(writeReport_);
  followed_->OpenBegins();
  followed_->ScanEndedShared(log.path, log.result, log.frames);
  followed_->OpenEnded();
  connect(followed_, &LogDocument::framesAdded, this, &SeasonWindow::ShowFollowedFrames);
  // A log that shrank or was replaced is read again from its start, then followed anew.
  connect(followed_, &LogDocument::readAgainNeeded, this, [this] {
    const std::string path = followed_->NativePath();
    LetGoOfFollowed();
    watch_->ReadAgain(path);
  });
  connect(followed_, &LogDocument::followNoteChanged, this, [this] {
    if (const std::optional<std::size_t> i = FollowedLog()) ShowLogCells(*i, RowOf(*i));
  });
  connect(followed_, &LogDocument::reportFailed, this, [this](const QString& message) {
    followedTrouble_ = message;
    if (const std::optional<std::size_t> i = FollowedLog()) ShowLogCells(*i, RowOf(*i));
  });
  followed_->SetFollowing(true);
}

void SeasonWindow::LetGoOfFollowed() {
  if (followed_ == nullptr) return;
  followed_->disconnect(this);
  followed_->SetFollowing(false);
  followed_->deleteLater();  // its signal may be what let it go
  followed_ = nullptr;
  followedTrouble_.clear();
}

// Logs new to the season, or read again, join it in season order. The log followed is first
// read to its end: following may move on to a newer log.
void SeasonWindow::TakeLogs(std::vector<SeasonLog> logs) {
  if (followed_ != nullptr) followed_->Follower().ReadNow();
  for (SeasonLog& log : logs) {
    const auto same = std::find_if(logs_.begin(), logs_.end(),
                                   [&log](const SeasonLog& held) { return held.path == log.path; });
    if (same != logs_.end()) {
      *same = std::move(log);
    } else {
      logs_.push_back(std::move(log));
    }
  }
  LayOutSeason();
}

// The table and the trend made anew for the season's logs in season order, showing the whole
// season; the newest log is followed.
// A view zoomed along a time axis stays where it was: the times of the logs shown do not move
// when a log joins, as the frames do log after log.
void SeasonWindow::LayOutSeason() {
  const QCPRange view = plot_->xAxis->range();
  const bool zoomedOnTime = onTimeAxis_ && view != EveryKeyRange();
  OrderSeason(logs_);
  FillLogRows();
  LayOutTrend();
  ChooseChannel(channel_);
  if (zoomedOnTime && onTimeAxis_) {
    plot_->xAxis->setRange(view);
    plot_->yAxis->setRange(PaddedValueRange(series_));
    plot_->replot();
  }
  ApplyFollowing();
  if (const std::optional<std::size_t> followed = FollowedLog())
    ShowLogCells(*followed, RowOf(*followed));
}

// Frames followed reach the log's row and its line; when they change the season's order or the
// trend's axis (the log's first dated time, a frame without a date), the season is laid out anew.
void SeasonWindow::ShowFollowedFrames(std::size_t firstFrame) {
  const std::optional<std::size_t> followed = FollowedLog();
  if (!followed) return;
  SeasonLog& log = logs_[*followed];
  const FrameTime firstBefore = log.span.First();
  for (std::size_t number = firstFrame; number <= log.frames->FrameCount(); ++number)
    log.span.Add(log.frames->Time(number));
  if (LayoutChanged(*followed, firstBefore)) {
    LayOutSeason();
    return;
  }
  ShowLogCells(*followed, RowOf(*followed));
  ShowChannelCells(*followed, Bounds());
  ExtendLine(*followed);
}

bool SeasonWindow::LayoutChanged(std::size_t log, FrameTime firstBefore) {
  timesAscend_[log] = TimesAscend(*logs_[log].frames);
  const bool byTime = SeasonHasTimes(logs_);
  const bool onTime = byTime && std::all_of(timesAscend_.begin(), timesAscend_.end(),
                                            [](bool ascend) { return ascend; });
  return byTime != byTime_ || onTime != onTimeAxis_ ||
         (byTime && logs_[log].span.First() != firstBefore);
}

// The log's line takes its frames added. A view of the whole season shows the whole season
// again; a view that showed the last frame moves along with the frames added; any other stays.
void SeasonWindow::ExtendLine(std::size_t log) {
  RowSeries& series = *series_[log];
  const FrameKeys before = series.Keys();
  const QCPRange view = plot_->xAxis->range();
  const bool everything = view == EveryKeyRange();
  series.SetData(ChannelValues(logs_[log].frames, channel_), KeysOf(log, before));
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

}  // namespace tolvane
