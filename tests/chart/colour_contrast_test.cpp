#include "colour_contrast.h"

#include <gtest/gtest.h>

#include <QPen>

#include "chart/chart_focus.h"
#include "chart/chart_window.h"
#include "ui/common/limit_colours.h"

namespace tolvane::testing {
namespace {

const QColor kWhite(255, 255, 255);

// Text stands 4.5:1 against the white it is written on, and marks and lines 3:1.
TEST(ColourContrastTest, TextAndMarksStandOutFromWhite) {
  const struct {
    const char* what;
    QColor colour;
    double least;
  } cases[] = {
      {"red limit text", RedLimitColour(), 4.5},
      {"yellow limit text and the yellow marks' rim", YellowLimitColour(), 4.5},
      {"the marked frame's line", MarkedFramePen().color(), 3},
  };
  for (const auto& c : cases) EXPECT_GE(ContrastRatio(c.colour, kWhite), c.least) << c.what;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    EXPECT_GE(ContrastRatio(ChannelColour(channel), kWhite), 3) << "channel " << channel;
}

// A channel's line is never taken for a limit's red or yellow.
TEST(ColourContrastTest, ChannelColoursStandApartFromTheLimitColours) {
  constexpr double kApart = 20;  // a difference seen at a glance
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    for (const QColor& limit : {RedLimitColour(), YellowLimitColour(), YellowLimitFill()}) {
      EXPECT_GE(ColourDifference(ChannelColour(channel), limit), kApart)
          << "channel " << channel << " against " << limit.name().toStdString();
    }
  }
}

}  // namespace
}  // namespace tolvane::testing
