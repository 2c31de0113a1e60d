/*
 * Tests DrawableRange, which gives the lowest and highest values that can be drawn. NaN and
 * infinities are skipped, and when nothing is drawable, including an empty range, it gives a low
 * above the high.
 */
#include "chart/drawable_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tolvane {
namespace {

// Every length around the eight-value steps, with the extremes and the values that cannot be drawn
// at every position.
TEST(DrawableRangeTest, FindsTheExtremesWhereverTheyAreAndSkipsWhatCannotBeDrawn) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::vector<float> values(length, 1.0f);
      values[at] = 9.0f;
      // The -3 lands half the length away from the 9, wrapping around: with length 5 and at 3, it
      // goes to index 0. A single value has no room for it.
      if (length > 1) values[(at + length / 2) % length] = -3.0f;
      const auto [low, high] = DrawableRange(values.data(), values.data() + length);
      EXPECT_EQ(low, length > 1 ? -3.0f : 9.0f) << length << " " << at;
      EXPECT_EQ(high, 9.0f) << length << " " << at;

      // Each undrawable value in turn replaces one of the 2s. With length 1 nothing drawable
      // remains.
      for (const float undrawable : {kNaN, kInfinity, -kInfinity}) {
        std::vector<float> withGap(length, 2.0f);
        withGap[at] = undrawable;
        const auto [gapLow, gapHigh] = DrawableRange(withGap.data(), withGap.data() + length);
        if (length == 1) {
          EXPECT_GT(gapLow, gapHigh);  // nothing to draw
        } else {
          EXPECT_EQ(gapLow, 2.0f) << length << " " << at << " " << undrawable;
          EXPECT_EQ(gapHigh, 2.0f) << length << " " << at << " " << undrawable;
        }
      }
    }
  }
  const auto [low, high] = DrawableRange(nullptr, nullptr);
  EXPECT_GT(low, high);
}

}  // namespace
}  // namespace tolvane
