#pragma once

#include <cstddef>
#include <span>

#include "model/frame_views.h"

namespace tolvane {

// What a run of rows holds: how many finite values, their lowest, highest and mean, and where
// the lowest and the highest first stand. Values that are not finite (a cell without data, an
// infinity) are left out of those and counted apart.
struct ValueStatistics {
  std::size_t firstRow = 1;
  std::size_t lastRow = 0;  // the rows measured; none when lastRow < firstRow
  std::size_t finiteCount = 0;
  std::size_t notFiniteCount = 0;
  float minimum = 0;
  float maximum = 0;
  std::size_t minimumRow = 0;  // 0 while no value is finite
  std::size_t maximumRow = 0;
  double sum = 0;

  std::size_t RowCount() const { return lastRow < firstRow ? 0 : lastRow - firstRow + 1; }
  double Mean() const;
};

// Measures rows `firstRow` to `lastRow` (from 1) of `values`, row r at index r - 1, in one pass
// with no work beyond a few comparisons and a sum per row: a channel switch measures every frame.
ValueStatistics MeasureRows(std::span<const float> values, std::size_t firstRow,
                            std::size_t lastRow);
// The same over a channel's values as the frame store holds them, piece by piece.
ValueStatistics MeasureRows(const ChannelValues& values, std::size_t firstRow, std::size_t lastRow);

// The statistics of two runs of rows as one, `after` standing right after `before`.
ValueStatistics Joined(const ValueStatistics& before, const ValueStatistics& after);

// The statistics of every row of `values`, whose first `keptRows` rows are unchanged since
// `before` measured every row (the rows a followed log gained come after them): only the rows
// after those are read, unless `before` measured other rows.
template <typename Values>
ValueStatistics MeasureGrownRows(const Values& values, const ValueStatistics& before,
                                 std::size_t keptRows) {
  const bool keptMeasured = keptRows != 0 && before.firstRow == 1 && before.lastRow == keptRows &&
                            keptRows <= values.size();
  if (!keptMeasured) return MeasureRows(values, 1, values.size());
  return Joined(before, MeasureRows(values, keptRows + 1, values.size()));
}

}  // namespace tolvane
