#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/frame_filter.h"
#include "model/frame_order.h"
#include "model/frame_store.h"

namespace tolvane {

// The frames of a store as a table: the frame number, the time (when the log has times), the
// eleven channels, the three status bytes and the raw text, in the window's text forms. Nothing
// is copied from the store and a cell's text is made only when a view asks for it, so a table of
// millions of frames costs the rows shown: with neither sort nor filter, row k is frame k + 1;
// otherwise one 32-bit entry per row shown.
class FrameTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit FrameTableModel(QObject* parent = nullptr);

  void SetDecimalSeparator(char separator);

  // Shows the frames of `store` (none with nullptr), which stays alive and changes only as
  // FramesAdded tells, with neither sort nor filter.
  void SetFrames(const FrameStore* store);
  // The store's frames from `firstEntry` on were added or changed: the rows shown take them in,
  // in the sort and the filter in force.
  void FramesAdded(std::size_t firstEntry);

  // Sorts by `column`; the frame column ascending is the frames' own order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // Shows only the frames `filter` lets through; an empty filter shows every frame.
  void SetFilter(FrameFilter filter);
  // The limits "out of limits" is judged by; a filter in force that uses them is applied anew.
  void SetLimits(const Limits& limits);
  bool LimitsSet() const { return limitsSet_; }
  bool FilterUsesLimits() const { return filter_.UsesLimits(); }

  std::size_t FrameCount() const;
  std::size_t ShownCount() const;
  // The entry (frame number - 1) shown in `row`, and the row showing `entry`, if it is shown.
  std::uint32_t EntryOfRow(int row) const;
  std::optional<int> RowOfEntry(std::size_t entry) const;
  FrameColumn ColumnAt(int column) const;

  // The CSV text of `rows` (in that order), header first, as the CSV export writes them.
  std::string CsvOfRows(const std::vector<int>& rows) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // The rows shown are others: a sort, a filter or other frames.
  void rowsShownChanged();

 private:
  bool HasTimes(std::size_t firstEntry) const;
  QString CellText(std::uint32_t entry, FrameColumn column) const;
  // The frames from `firstEntry` on take their places in the order and the filter's marks.
  void TakeIn(std::size_t firstEntry);
  // Puts the rows shown together from the order and the filter's marks.
  void CollectRows();
  bool Identity() const { return !order_ && filter_.Empty(); }

  const FrameStore* store_ = nullptr;
  char separator_ = '.';
  bool hasTimes_ = false;
  std::optional<FrameOrder> order_;
  FrameFilter filter_;
  Limits limits_{};
  bool limitsSet_ = false;
  std::vector<std::uint8_t> passes_;  // per entry, while a filter is in force
  std::vector<std::uint32_t> rows_;   // the entry of each row, unless Identity()
  std::vector<QString> headers_;
};

}  // namespace tolvane
