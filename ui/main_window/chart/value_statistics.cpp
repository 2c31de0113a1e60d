/*
 * Measures a span of rows of a float column: the count and sum of the values IsDrawable accepts,
 * the count of the rest, and the lowest and highest value with the first row where each stands.
 * MeasureRows scans one span, Joined adds the measure of the rows that follow to an earlier
 * measure, and MeasureGrownRows combines them so that a column grown past an already measured
 * prefix scans only its new rows.
 */
#include "value_statistics.h"

#include <limits>

#include "drawable_values.h"

namespace tolvane {

double ValueStatistics::Mean() const {
  // With no drawable value the mean is NaN instead of a division by zero.
  return finiteCount == 0 ? std::numeric_limits<double>::quiet_NaN()
                          : sum / static_cast<double>(finiteCount);
}

ValueStatistics MeasureRows(const std::vector<float>& values, std::size_t firstRow,
                            std::size_t lastRow) {
  ValueStatistics measured;
  measured.firstRow = firstRow;
  measured.lastRow = lastRow;
  // A span outside the rows, or reversed, comes back with lastRow one below firstRow and its
  // counts untouched.
  if (firstRow < 1 || lastRow > values.size() || lastRow < firstRow) {
    measured.lastRow = firstRow - 1;
    return measured;
  }
  // The bounds start at +infinity and -infinity so the first drawable value replaces both; the
  // positions are 0-based until they are stored as rows.
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  std::size_t lowAt = 0;
  std::size_t highAt = 0;
  std::size_t finite = 0;
  double sum = 0;
  for (std::size_t index = firstRow - 1; index < lastRow; ++index) {
    const float value = values[index];
    if (!IsDrawable(value)) continue;
    ++finite;
    sum += value;
    // Strict comparisons keep the first row of a tied extreme: values 3, 1, 1 give minimumRow 2.
    if (value < low) {
      low = value;
      lowAt = index;
    }
    if (value > high) {
      high = value;
      highAt = index;
    }
  }
  measured.finiteCount = finite;
  measured.notFiniteCount = measured.RowCount() - finite;
  measured.sum = sum;
  if (finite != 0) {
    measured.minimum = low;
    measured.maximum = high;
    measured.minimumRow = lowAt + 1;
    measured.maximumRow = highAt + 1;
  }
  return measured;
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

ValueStatistics MeasureGrownRows(const std::vector<float>& values, const ValueStatistics& before,
                                 std::size_t keptRows) {
  // Only a measure of exactly rows 1 to keptRows can be extended: one of rows 1 to 1000, with 1500
  // rows now, scans rows 1001 to 1500 alone and joins them. With no new rows the second span is
  // reversed, measures nothing, and Joined returns the earlier measure.
  const bool keptMeasured = keptRows != 0 && before.firstRow == 1 && before.lastRow == keptRows &&
                            keptRows <= values.size();
  if (!keptMeasured) return MeasureRows(values, 1, values.size());
  return Joined(before, MeasureRows(values, keptRows + 1, values.size()));
}

}  // namespace tolvane
