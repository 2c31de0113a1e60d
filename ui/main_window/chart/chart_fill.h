#pragma once

#include <cstddef>

namespace tolvane {

class ChartGrid;
class FrameStore;

// Fills every row of `chart`: row i + 1 for frame-list entry i, with the value of `channel` of
// the frame the entry names, given as its text with `separator` as the decimal point, and the
// entry as the row's label.
void WriteChartRows(const FrameStore& frames, std::size_t channel, char separator,
                    ChartGrid& chart);

}  // namespace tolvane
