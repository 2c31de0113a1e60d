#include "value_statistics.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "drawable_values.h"

namespace tolvane {
namespace {

// The sum and count of the finite values of [begin, end), in four independent lanes so that
// the additions need not wait for each other and the compiler may do them side by side.
void SumFinite(const float* begin, const float* end, double& sum, std::size_t& count) {
  constexpr std::size_t kLanes = 4;
  std::array<double, kLanes> sums{};
  std::array<std::size_t, kLanes> counts{};
  const float* p = begin;
  for (; end - p >= static_cast<std::ptrdiff_t>(kLanes); p += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const bool finite = IsDrawable(p[lane]);
      sums[lane] += finite ? static_cast<double>(p[lane]) : 0.0;
      counts[lane] += finite ? 1 : 0;
    }
  }
  for (; p != end; ++p) {
    const bool finite = IsDrawable(*p);
    sums[0] += finite ? static_cast<double>(*p) : 0.0;
    counts[0] += finite ? 1 : 0;
  }
  sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  count = (counts[0] + counts[1]) + (counts[2] + counts[3]);
}

// A few passes that each run at the memory's pace beat one pass that branches on every value:
// the extremes (eight at a time), then where each first stands, then the sum and the count.
// [begin, end) are the rows from `firstRow` on.
ValueStatistics MeasureRun(const float* begin, const float* end, std::size_t firstRow) {
  ValueStatistics measured;
  measured.firstRow = firstRow;
  measured.lastRow = firstRow + static_cast<std::size_t>(end - begin) - 1;
  SumFinite(begin, end, measured.sum, measured.finiteCount);
  measured.notFiniteCount = measured.RowCount() - measured.finiteCount;
  if (measured.finiteCount == 0) return measured;
  const auto [low, high] = DrawableRange(begin, end);
  measured.minimum = low;
  measured.maximum = high;
  measured.minimumRow = firstRow + static_cast<std::size_t>(std::find(begin, end, low) - begin);
  measured.maximumRow = firstRow + static_cast<std::size_t>(std::find(begin, end, high) - begin);
  return measured;
}

ValueStatistics NothingMeasured(std::size_t firstRow) {
  ValueStatistics measured;
  measured.firstRow = firstRow;
  measured.lastRow = firstRow - 1;
  return measured;
}

}  // namespace

double ValueStatistics::Mean() const {
  return finiteCount == 0 ? std::numeric_limits<double>::quiet_NaN()
                          : sum / static_cast<double>(finiteCount);
}

ValueStatistics MeasureRows(std::span<const float> values, std::size_t firstRow,
                            std::size_t lastRow) {
  if (firstRow < 1 || lastRow > values.size() || lastRow < firstRow) {
    return NothingMeasured(firstRow);
  }
  return MeasureRun(values.data() + (firstRow - 1), values.data() + lastRow, firstRow);
}

// The rows lie in pieces side by side in memory: each piece is measured, and the pieces joined.
ValueStatistics MeasureRows(const ChannelValues& values, std::size_t firstRow,
                            std::size_t lastRow) {
  if (firstRow < 1 || lastRow > values.size() || lastRow < firstRow) {
    return NothingMeasured(firstRow);
  }
  std::optional<ValueStatistics> measured;
  std::size_t row = firstRow;
  values.ForEachRun(firstRow - 1, lastRow, [&](const float* begin, const float* end) {
    const ValueStatistics piece = MeasureRun(begin, end, row);
    measured = measured ? Joined(*measured, piece) : piece;
    row = piece.lastRow + 1;
  });
  return *measured;
}

ValueStatistics Joined(const ValueStatistics& before, const ValueStatistics& after) {
  ValueStatistics joined = before;
  joined.lastRow = after.lastRow;
  joined.finiteCount += after.finiteCount;
  joined.notFiniteCount += after.notFiniteCount;
  joined.sum += after.sum;
  if (after.finiteCount == 0) return joined;
  // An extreme that is only equalled later first stands where it stood before.
  if (before.finiteCount == 0 || after.minimum < before.minimum) {
    joined.minimum = after.minimum;
    joined.minimumRow = after.minimumRow;
  }
  if (before.finiteCount == 0 || after.maximum > before.maximum) {
    joined.maximum = after.maximum;
    joined.maximumRow = after.maximumRow;
  }
  return joined;
}

}  // namespace tolvane
