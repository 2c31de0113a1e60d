#pragma once

#include <QAbstractListModel>
#include <cstddef>

namespace tolvane {

// The frame list as the frame selector shows it: row r is entry r of the frame list. Texts
// are made when the view asks for them, so a log of millions of frames costs no item objects.
// It holds only the number of entries and never reads the frame store, so it is safe to paint
// while a scan fills the store on another thread.
class FrameListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  // Replaces the entries by those of a frame list of `count` frames.
  void ShowEntries(std::size_t count);
  // Adds the entries of the frames a growing log gained, up to `count` in all; the entries
  // already shown stay, and so does the view's current entry.
  void AddEntries(std::size_t count);
  std::size_t EntryCount() const { return count_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  // A view counts its rows in an int.
  static int RowsOf(std::size_t count);

  std::size_t count_ = 0;
};

}  // namespace tolvane
