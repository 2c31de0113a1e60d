/*
 * Presents a FrameStore as a Qt table without copying frames: cells are formatted on request. Rows
 * map to store entries either directly or through rows_, which is built from an optional
 * FrameOrder and a filter's per-entry marks. View columns are CSV export fields, with the time
 * field skipped while no frame has a time. SetFrames, sort and SetFilter reset the model, while
 * FramesAdded grows it in place.
 */
#include "frame_table_model.h"

#include <QByteArray>
#include <algorithm>
#include <numeric>
#include <optional>

#include "model/frame_list.h"
#include "model/text_forms.h"
#include "scan/csv_rows.h"
#include "ui/common/display_text.h"
#include "ui/common/limit_colours.h"

namespace tolvane {

namespace {

using Kind = FrameColumn::Kind;

// Columns in the CSV export's order: frame, time, the channels, the status bytes, the raw text.
constexpr int kChannelColumn = 2;
// Each block starts where the previous one ends, so channel fields lie in [kChannelColumn,
// kStatusColumn) and status fields lie in [kStatusColumn, kRawColumn).
constexpr int kStatusColumn = kChannelColumn + static_cast<int>(kChannelCount);
constexpr int kRawColumn = kStatusColumn + static_cast<int>(kStatusByteCount);
constexpr int kAllColumns = kRawColumn + 1;

// Fields 0 and 1 are frame and time, and any field past the status bytes is the raw text; the
// index counts within its kind.
FrameColumn ColumnOfCsvField(int field) {
  if (field == 0) return {Kind::Frame, 0};
  if (field == 1) return {Kind::Time, 0};
  if (field < kStatusColumn)
    return {Kind::Channel, static_cast<std::size_t>(field - kChannelColumn)};
  if (field < kRawColumn) return {Kind::Status, static_cast<std::size_t>(field - kStatusColumn)};
  return {Kind::Raw, 0};
}

}  // namespace

FrameTableModel::FrameTableModel(QObject* parent) : QAbstractTableModel(parent) {
  // The headers are indexed by CSV field, not by view column, and they label the columns as the
  // export does.
  for (const std::string& name : CsvColumnNames()) headers_.push_back(QString::fromStdString(name));
}

void FrameTableModel::SetDecimalSeparator(char separator) {
  separator_ = separator;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void FrameTableModel::SetFrames(const FrameStore* store) {
  beginResetModel();
  store_ = store;
  hasTimes_ = HasTimes(0);
  order_.reset();
  filter_ = FrameFilter();
  passes_.clear();
  rows_.clear();
  endResetModel();
  emit rowsShownChanged();
}

bool FrameTableModel::HasTimes(std::size_t firstEntry) const {
  if (store_ == nullptr) return false;
  // Stops at the first frame with a time, so a timed log costs little, while a log with no times
  // is read to its end.
  for (std::size_t entry = firstEntry; entry < store_->FrameCount(); ++entry)
    if (store_->Time(FrameOfEntry(entry)).HasTime()) return true;
  return false;
}

void FrameTableModel::FramesAdded(std::size_t firstEntry) {
  if (store_ == nullptr) return;
  // Only frames from firstEntry on are searched; earlier ones were searched when they came in.
  if (!hasTimes_ && HasTimes(firstEntry)) {  // a column more: every view reads anew
    beginResetModel();
    hasTimes_ = true;
    TakeIn(firstEntry);
    endResetModel();
    emit rowsShownChanged();
    return;
  }
  // Here rows are entries. For example, with 100 rows shown, 150 frames and firstEntry 98, rows 98
  // and 99 are redrawn and rows 100 to 149 are inserted.
  if (Identity()) {
    const int shown = rowCount();
    const auto count = static_cast<int>(store_->FrameCount());
    if (static_cast<int>(firstEntry) < shown)
      emit dataChanged(index(static_cast<int>(firstEntry), 0), index(shown - 1, columnCount() - 1));
    if (count > shown) {
      beginInsertRows({}, shown, count - 1);
      endInsertRows();
    }
    emit rowsShownChanged();
    return;
  }
  emit layoutAboutToBeChanged();
  // Persistent indexes, such as a view's selection, are remembered by entry before the rows change
  // and are put back at that entry's new row. An entry the filter now hides gets an invalid index.
  const QModelIndexList kept = persistentIndexList();
  std::vector<std::uint32_t> keptEntries;
  for (const QModelIndex& index : kept) keptEntries.push_back(EntryOfRow(index.row()));
  TakeIn(firstEntry);
  QModelIndexList moved;
  for (qsizetype i = 0; i < kept.size(); ++i) {
    const std::optional<int> row = RowOfEntry(keptEntries[static_cast<std::size_t>(i)]);
    moved.push_back(row ? index(*row, kept[i].column()) : QModelIndex());
  }
  changePersistentIndexList(kept, moved);
  emit layoutChanged();
  emit rowsShownChanged();
}

void FrameTableModel::TakeIn(std::size_t firstEntry) {
  if (order_) order_->Update(*store_, firstEntry);
  if (!filter_.Empty()) filter_.Mark(*store_, firstEntry, passes_, limits_);
  CollectRows();
}

void FrameTableModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  const FrameColumn sortColumn = ColumnAt(column);
  // A negative column, or the frame column ascending, drops the order, because that is the store's
  // own order. With no filter, rows are then entries again.
  if (column < 0 || store_ == nullptr ||
      (sortColumn.kind == Kind::Frame && order == Qt::AscendingOrder)) {
    order_.reset();
  } else {
    order_.emplace(sortColumn, order == Qt::AscendingOrder ? SortDirection::Ascending
                                                           : SortDirection::Descending);
    order_->Sort(*store_);
  }
  CollectRows();
  endResetModel();
  emit rowsShownChanged();
}

void FrameTableModel::SetFilter(FrameFilter filter) {
  beginResetModel();
  filter_ = std::move(filter);
  passes_.clear();
  if (!filter_.Empty() && store_ != nullptr) filter_.Mark(*store_, 0, passes_, limits_);
  CollectRows();
  endResetModel();
  emit rowsShownChanged();
}

void FrameTableModel::SetLimits(const Limits& limits) {
  limits_ = limits;
  // limitsSet_ gates the limit roles in data(), so with no bound set, channel cells carry no limit
  // data.
  limitsSet_ = AnyBound(limits);
  // The filter is moved into SetFilter's parameter and back into filter_, and its marks are
  // recomputed against the new limits.
  if (filter_.UsesLimits()) SetFilter(std::move(filter_));
}

void FrameTableModel::CollectRows() {
  rows_.clear();
  // With neither order nor filter, rows_ stays empty, and EntryOfRow and ShownCount use the entry
  // itself.
  if (Identity() || store_ == nullptr) return;
  const std::size_t count = order_ ? order_->size() : store_->FrameCount();
  rows_.reserve(filter_.Empty() ? count : 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t entry = order_ ? (*order_)[i] : static_cast<std::uint32_t>(i);
    if (filter_.Empty() || passes_[entry] != 0) rows_.push_back(entry);
  }
}

std::size_t FrameTableModel::FrameCount() const {
  return store_ == nullptr ? 0 : store_->FrameCount();
}

std::size_t FrameTableModel::ShownCount() const {
  return Identity() ? FrameCount() : rows_.size();
}

std::uint32_t FrameTableModel::EntryOfRow(int row) const {
  return Identity() ? static_cast<std::uint32_t>(row) : rows_[static_cast<std::size_t>(row)];
}

std::optional<int> FrameTableModel::RowOfEntry(std::size_t entry) const {
  if (entry >= FrameCount()) return std::nullopt;
  if (Identity()) return static_cast<int>(entry);
  // A linear search over the shown rows, since rows_ has no reverse map; FramesAdded runs it once
  // per persistent index.
  const auto found = std::find(rows_.begin(), rows_.end(), entry);
  if (found == rows_.end()) return std::nullopt;
  return static_cast<int>(found - rows_.begin());
}

FrameColumn FrameTableModel::ColumnAt(int column) const {
  // Without times, view column 1 and later skip CSV field 1. For example, view column 1 is field
  // 2, the first channel.
  return ColumnOfCsvField(hasTimes_ || column < 1 ? column : column + 1);
}

std::string FrameTableModel::CsvOfRows(const std::vector<int>& rows) const {
  std::string text = CsvHeader();
  if (store_ == nullptr) return text;
  CsvRowFormatter formatter;
  char row[CsvRowFormatter::kRowRoom];
  for (const int shown : rows) {
    const std::uint64_t number = FrameOfEntry(EntryOfRow(shown));
    text.append(row, formatter.Format(row, number, store_->Frame(number)));
  }
  return text;
}

int FrameTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ShownCount());
}

int FrameTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kAllColumns - (hasTimes_ ? 0 : 1);
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || store_ == nullptr) return {};
  const FrameColumn column = ColumnAt(index.column());
  if (role == Qt::TextAlignmentRole) {
    const bool number = column.kind == Kind::Frame || column.kind == Kind::Channel;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role == Qt::DisplayRole) return CellText(EntryOfRow(index.row()), column);
  // Other roles carry limit data only for channel cells once a bound is set: the value is
  // classified against its channel's bounds, and LimitCellData turns that into the role's value.
  if (column.kind != Kind::Channel || !limitsSet_) return {};
  const float value = store_->Value(FrameOfEntry(EntryOfRow(index.row())), column.index);
  return LimitCellData(ChannelBounds(limits_[column.index]).Classify(value), role);
}

QString FrameTableModel::CellText(std::uint32_t entry, FrameColumn column) const {
  const std::size_t number = FrameOfEntry(entry);
  switch (column.kind) {
    case Kind::Frame:
      return QString::number(number);
    case Kind::Time:
      return QString::fromStdString(TimeText(store_->Time(number)));
    case Kind::Channel: {
      char text[kValueTextMax];
      const std::size_t length = ValueTextTo(text, store_->Value(number, column.index), separator_);
      // The text is taken by the length that ValueTextTo returns, with separator_ as its decimal
      // mark.
      return QString::fromLatin1(text, static_cast<qsizetype>(length));
    }
    case Kind::Status: {
      const std::optional<unsigned char> byte = StatusByte(store_->Raw(number), column.index);
      return byte ? QString::fromStdString(HexText(*byte)) : QString();
    }
    case Kind::Raw:
      return ForOneLineBox(store_->Raw(number));
  }
  return {};
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0) return {};
  // Uses the same view-to-field mapping as ColumnAt, so the headers match the cells while the time
  // column is hidden.
  return headers_[static_cast<std::size_t>(hasTimes_ || section < 1 ? section : section + 1)];
}

}  // namespace tolvane
