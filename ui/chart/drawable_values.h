#pragma once

#include <cmath>
#include <limits>
#include <utility>

namespace tolvane {

// Whether the chart can draw a value: neither NaN (a cell without data) nor infinite.
inline bool IsDrawable(float value) {
  return std::abs(value) <= std::numeric_limits<float>::max();
}

// The lowest and highest drawable value of [begin, end); low > high when there is none.
std::pair<float, float> DrawableRange(const float* begin, const float* end);

}  // namespace tolvane
