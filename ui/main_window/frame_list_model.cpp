/*
 * Serves the frame selector's rows from a count of entries alone, making each row's frame-number
 * text when it is asked for; counts beyond an int are capped for the view.
 */
#include "frame_list_model.h"

#include <climits>

#include "model/frame_list.h"
#include "model/text_forms.h"

namespace tolvane {

void FrameListModel::ShowEntries(std::size_t count) {
  beginResetModel();
  count_ = count;
  endResetModel();
}

void FrameListModel::AddEntries(std::size_t count) {
  // A count no larger than the present one is ignored, so entries never shrink here.
  if (count <= count_) return;
  const int first = rowCount();
  const int last = RowsOf(count) - 1;
  // Once the count exceeds INT_MAX, first is INT_MAX and last INT_MAX - 1, so no insert is
  // signalled but the count is still kept.
  if (last < first) {  // beyond the rows a view can show
    count_ = count;
    return;
  }
  beginInsertRows(QModelIndex(), first, last);
  count_ = count;
  endInsertRows();
}

int FrameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowsOf(count_);
}

int FrameListModel::RowsOf(std::size_t count) {
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  char text[kFrameNumberTextMax];
  const std::size_t length =
      FrameNumberTextTo(text, FrameOfEntry(static_cast<std::uint64_t>(index.row())));
  return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

}  // namespace tolvane
