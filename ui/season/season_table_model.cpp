/*
 * Presents a SeasonDocument as a Qt table, one row per log in season order and one column per
 * Column value. Each log's LogFigures for the chosen channel are cached in figures_: all are
 * recounted on layout, limit and channel changes, one on framesAdded. data() answers display,
 * sort, accessible, alignment, tooltip and colour roles from Text, SortKey, SpokenCell and
 * LimitData. A row's number is its log's place in season order, so figures_ must be rebuilt before
 * any row is read after the season's layout changes.
 */
#include "season_table_model.h"

#include <QBrush>
#include <QColor>
#include <limits>

#include "model/channel_table.h"
#include "model/text_forms.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "ui/common/display_text.h"
#include "ui/common/limit_colours.h"

namespace tolvane {
namespace {

// Sort key of an empty cell: minus infinity sorts before every number, so empty cells come first
// when sorting up.
constexpr double kNoNumber = -std::numeric_limits<double>::infinity();

// A path, or a file name, as the user sees it.
QString DecodedPath(std::string_view path) {
  return DisplayPath(std::string(path));
}

double TimeKey(FrameTime time) {
  // Times sort by their microseconds; a frame without a time gets kNoNumber.
  return time.HasTime() ? static_cast<double>(time.Micros()) : kNoNumber;
}

bool IsNumberColumn(int column) {
  using Column = SeasonTableModel::Column;
  // Relies on the enum order: Frames and Min through Yellow are right-aligned numbers.
  return column == Column::kFrames || (column >= Column::kMin && column <= Column::kYellow);
}

}  // namespace

SeasonTableModel::SeasonTableModel(const SeasonDocument& season, char decimalSeparator,
                                   QObject* parent)
    : QAbstractTableModel(parent), season_(season), separator_(decimalSeparator) {
  CountEveryLog();
  // A layout change can add, remove or reorder logs, so the model resets around the recount;
  // signalling only changed cells would leave views holding stale row numbers.
  connect(&season_, &SeasonDocument::layoutChanged, this, [this] {
    beginResetModel();
    CountEveryLog();
    endResetModel();
  });
  // Limits change counts and colours but not the rows, so the recount is announced as changed data
  // from Min to Yellow.
  connect(&season_, &SeasonDocument::limitsChanged, this, [this] {
    CountEveryLog();
    if (!figures_.empty())
      emit dataChanged(index(0, kMin), index(static_cast<int>(figures_.size()) - 1, kYellow));
  });
  // Only the grown log is recounted; its row must already exist in figures_, as framesAdded never
  // adds a log.
  connect(&season_, &SeasonDocument::framesAdded, this, [this](std::size_t log) {
    figures_[log] = season_.FiguresOf(log, channel_);
    ShowLog(log);
  });
  connect(&season_, &SeasonDocument::noteChanged, this, &SeasonTableModel::ShowLog);
}

void SeasonTableModel::ChooseChannel(std::size_t channel) {
  channel_ = channel;
  CountEveryLog();
  // Min, Mean and Max titles carry the channel's unit, so they change with the channel.
  emit headerDataChanged(Qt::Horizontal, kMin, kMax);
  if (!figures_.empty())
    emit dataChanged(index(0, kMin), index(static_cast<int>(figures_.size()) - 1, kYellow));
}

void SeasonTableModel::CountEveryLog() {
  figures_.clear();
  for (std::size_t log = 0; log < season_.Logs().size(); ++log)
    figures_.push_back(season_.FiguresOf(log, channel_));
}

void SeasonTableModel::ShowLog(std::size_t log) {
  const int row = static_cast<int>(log);
  // The whole row is signalled, as new frames can change every column and a note change only the
  // last.
  emit dataChanged(index(row, kLog), index(row, kNote));
}

int SeasonTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no rows, as Qt requires of table models.
  return parent.isValid() ? 0 : static_cast<int>(figures_.size());
}

int SeasonTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kNote + 1;
}

QVariant SeasonTableModel::Text(std::size_t i, int column) const {
  const SeasonLog& log = season_.Logs()[i];
  const LogFigures& figures = figures_[i];
  const ValueSummary& summary = figures.summary;
  const auto value = [this](float v) { return QString::fromStdString(ValueText(v, separator_)); };
  switch (column) {
    case kLog:
      return DecodedPath(FileName(log.path));
    case kFrames:
      // A log that was not read shows an empty cell rather than 0 frames.
      return log.result.WasLogRead() ? QString::number(log.frames->FrameCount()) : QString();
    case kFirstTime:
      return QString::fromStdString(TimeText(log.span.First()));
    case kLastTime:
      return QString::fromStdString(TimeText(log.span.Last()));
    case kMin:
      return summary.Empty() ? QString() : value(summary.Lowest());
    case kMean:  // in the value form, as the chart's statistics show a mean
      // The mean is narrowed to float so it is formatted like the lowest and highest values.
      return summary.Empty() ? QString() : value(static_cast<float>(summary.Mean()));
    case kMax:
      return summary.Empty() ? QString() : value(summary.Highest());
    case kRed:
      return figures.counted ? QString::number(figures.red) : QString();
    case kYellow:
      return figures.counted ? QString::number(figures.yellow) : QString();
    // The remaining column is kNote.
    default:
      return season_.NoteOf(i);
  }
}

double SeasonTableModel::SortKey(std::size_t i, int column) const {
  const SeasonLog& log = season_.Logs()[i];
  const LogFigures& figures = figures_[i];
  const ValueSummary& summary = figures.summary;
  const bool read = log.result.WasLogRead();
  switch (column) {
    case kLog:  // by name, the logs sort in season order: by time, or by name in natural order
      // Sorting by the Log column restores season order instead of comparing file names as text.
      return static_cast<double>(i);
    case kFrames:
      return read ? static_cast<double>(log.frames->FrameCount()) : kNoNumber;
    case kFirstTime:
      return TimeKey(log.span.First());
    case kLastTime:
      return TimeKey(log.span.Last());
    case kMin:
      return summary.Empty() ? kNoNumber : summary.Lowest();
    case kMean:
      return summary.Empty() ? kNoNumber : summary.Mean();
    case kMax:
      return summary.Empty() ? kNoNumber : summary.Highest();
    case kRed:
      return figures.counted ? static_cast<double>(figures.red) : kNoNumber;
    case kYellow:
      return figures.counted ? static_cast<double>(figures.yellow) : kNoNumber;
    default:
      // The Note column sorts read logs (0) before logs that could not be read (1).
      return read ? 0 : 1;
  }
}

QVariant SeasonTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto log = static_cast<std::size_t>(index.row());
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return Text(log, column);
    case Qt::AccessibleTextRole:
      return SpokenCell(log, column);
    case kSortRole:
      return SortKey(log, column);
    case Qt::TextAlignmentRole:
      return IsNumberColumn(column) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ToolTipRole:
      if (column == kLog) return DecodedPath(season_.Logs()[log].path);
      if (column == kNote) return Text(log, column);
      // Other columns take their tooltip from LimitData, which is empty unless limits marked the
      // cell.
      return LimitData(log, column, role);
    case Qt::ForegroundRole:
      if (column != kNote) return LimitData(log, column, role);
      // The note of a log that could not be read is shown in dark red.
      return season_.Logs()[log].result.WasLogRead() ? QBrush() : QBrush(QColor(180, 0, 0));
    default:
      return LimitData(log, column, role);
  }
}

// The lowest and the highest value marked by the channel's limits, and the red and yellow counts
// while any frame is counted.
QVariant SeasonTableModel::LimitData(std::size_t log, int column, int role) const {
  const LogFigures& figures = figures_[log];
  // Without counted frames no cell carries limit colours or tooltips.
  if (!figures.counted) return {};
  switch (column) {
    case kMin:
      return LimitCellData(figures.lowest, role);
    case kMax:
      return LimitCellData(figures.highest, role);
    case kRed:
      return LimitCountData(true, figures.red, role);
    case kYellow:
      return LimitCountData(false, figures.yellow, role);
    default:
      return {};
  }
}

// A cell as screen readers read it: after its column's name, as a listener cannot see which
// column a number stands in (Orca reads a row cell by cell).
QString SeasonTableModel::SpokenCell(std::size_t log, int column) const {
  const QString text = Text(log, column).toString();
  // An empty cell is spoken as "none", so a listener hears for instance "Red: none" rather than
  // the title alone.
  return headerData(column, Qt::Horizontal).toString() + QStringLiteral(": ") +
         (text.isEmpty() ? QStringLiteral("none") : text);
}

QVariant SeasonTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  // Indexed by section, so only sections 0 to kNote have titles.
  static const char* const kTitles[] = {"Log",  "Frames", "First time", "Last time", "Min",
                                        "Mean", "Max",    "Red",        "Yellow",    "Note"};
  const QString title = QString::fromLatin1(kTitles[section]);
  // Min, Mean and Max are titled with the chosen channel's unit in brackets after the name.
  if (section < kMin || section > kMax) return title;
  return QStringLiteral("%1 [%2]").arg(title, FromCodePage(Channels()[channel_].Unit));
}

Qt::ItemFlags SeasonTableModel::flags(const QModelIndex& index) const {
  // Cells can be selected but never edited.
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace tolvane
