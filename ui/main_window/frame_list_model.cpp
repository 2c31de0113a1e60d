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

int FrameListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return count_ > INT_MAX ? INT_MAX : static_cast<int>(count_);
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
