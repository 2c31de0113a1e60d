/*
 * Tests that ValueSummary leaves out NaN of either sign as it adds values while still counting
 * infinities. Lowest, highest and mean come from the numbers alone, and a summary that got none
 * stays Empty.
 */
#include "model/value_summary.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tolvane {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct SummaryCase {
  const char* name;
  std::vector<float> values;
  float lowest, highest;
  double mean;
};

TEST(ValueSummaryTest, LeavesOutWhatIsNotANumber) {
  const SummaryCase cases[] = {
      {"plain", {3.0f, -1.5f, 0.1f}, -1.5f, 3.0f, (3.0 + -1.5 + double{0.1f}) / 3},
      {"not a number first", {kNan, 2.0f, 4.0f}, 2.0f, 4.0f, 3.0},
      {"not a number between", {2.0f, kNan, -kNan, 4.0f}, 2.0f, 4.0f, 3.0},
      {"infinities are numbers", {-kInf, 1.0f}, -kInf, 1.0f, -double{kInf}},
  };
  for (const SummaryCase& c : cases) {
    ValueSummary summary;
    for (const float value : c.values) summary.Add(value);
    ASSERT_FALSE(summary.Empty()) << c.name;
    EXPECT_EQ(summary.Lowest(), c.lowest) << c.name;
    EXPECT_EQ(summary.Highest(), c.highest) << c.name;
    EXPECT_EQ(summary.Mean(), c.mean) << c.name;
  }
}

TEST(ValueSummaryTest, NoNumberLeavesItEmpty) {
  ValueSummary summary;
  EXPECT_TRUE(summary.Empty());
  summary.Add(kNan);
  // Adding only NaN leaves the summary empty, as if nothing had been added.
  EXPECT_TRUE(summary.Empty());
}

}  // namespace
}  // namespace tolvane
