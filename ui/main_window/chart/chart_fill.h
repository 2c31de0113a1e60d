#pragma once

#include <cstddef>

namespace tolvane {

class ChartGrid;
class FrameStore;

// Fills the rows of `chart` from the row of `firstEntry` on (every row by default): row i + 1 for
// frame-list entry i, with the value of `channel` of the frame the entry names, given as its text
// with `separator` as the decimal point, and the entry as the row's label.
void WriteChartRows(const FrameStore& frames, std::size_t channel, char separator, ChartGrid& chart,
                    std::size_t firstEntry = 0);

}  // namespace tolvane
