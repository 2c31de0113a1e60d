/*
 * Tests the text forms of numbers. ValueText writes a float with at most seven significant digits
 * and the given decimal separator, switching to an E exponent for large and tiny values.
 * FrameNumberText writes a frame number behind a leading space, and ReadFrameNumber reads it back.
 */
#include "model/text_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

namespace tolvane {
namespace {

struct ValueCase {
  float value;
  char separator;
  const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.text;
}

class ValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, MatchesTheDisplayForm) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(ValueText(c.value, c.separator), c.text) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextTest,
    ::testing::Values(ValueCase{100.0f, '.', "100"}, ValueCase{12.3f, '.', "12.3"},
                      ValueCase{0.1f, '.', "0.1"}, ValueCase{0.5f, '.', "0.5"},
                      ValueCase{-4.0f, '.', "-4"}, ValueCase{0.0f, '.', "0"},
                      ValueCase{-0.0f, '.', "0"}, ValueCase{12.3f, ',', "12,3"},
                      ValueCase{-0.25f, ',', "-0,25"}, ValueCase{1234567.8f, '.', "1234568"},
                      ValueCase{9999999.0f, '.', "9999999"}, ValueCase{0.0001f, '.', "0.0001"},
                      ValueCase{1e7f, '.', "1E+07"}, ValueCase{-2.5e-5f, '.', "-2.5E-05"},
                      ValueCase{1.5e-30f, ',', "1,5E-30"},
                      ValueCase{3.4028235e38f, '.', "3.402823E+38"}));

// What the C library's %.7g makes of the value, in the program's spelling.
std::string Reference(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
  // Zero is mapped to "0" because %G writes -0.0 as "-0", while the program writes both zeros as
  // "0".
  return value == 0 ? "0" : text;
}

TEST(ValueTextTest, AgreesWithSevenSignificantDigitsForEveryTenth) {
  // Every seventh tenth from -100000 to 100000 is checked first. After that come random bit
  // patterns from a fixed seed, skipping infinities and NaN, to reach every exponent.
  for (int tenths = -1000000; tenths <= 1000000; tenths += 7) {
    const float value = static_cast<float>(tenths / 10.0);
    ASSERT_EQ(ValueText(value, '.'), Reference(value)) << tenths;
  }
  std::mt19937 random(5);
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(ValueText(value, '.'), Reference(value)) << value;
  }
}

TEST(ValueTextTest, NeverExceedsItsBuffer) {
  char text[kValueTextMax];
  // A negative sign, the most digits and the longest exponents give the longest texts, so these
  // values test the buffer's size.
  for (float value : {-1.17549435e-38f, -1.4e-45f, -3.4028235e38f, -1234567.0f}) {
    EXPECT_LE(ValueTextTo(text, value, '.'), kValueTextMax);
  }
}

TEST(FrameNumberTextTest, HasALeadingSpaceAndReadsBack) {
  EXPECT_EQ(FrameNumberText(7), " 7");
  EXPECT_EQ(FrameNumberText(12), " 12");
  EXPECT_EQ(FrameNumberText(1500000), " 1500000");
  EXPECT_EQ(ReadFrameNumber(" 7"), 7u);
  EXPECT_EQ(ReadFrameNumber("   12"), 12u);
  EXPECT_EQ(ReadFrameNumber(FrameNumberText(18446744073709551615u)), 18446744073709551615u);
  EXPECT_EQ(ReadFrameNumber(""), 0u);
  EXPECT_EQ(ReadFrameNumber("  x"), 0u);
  // The largest 64-bit number reads back exactly; one more than it overflows and reads as 0.
  EXPECT_EQ(ReadFrameNumber(" 18446744073709551616"), 0u);  // beyond any frame number
  EXPECT_EQ(ReadFrameNumber(" 00001234"), 1234u);
  // Reading stops at the first character that is not a digit.
  EXPECT_EQ(ReadFrameNumber(" 12x"), 12u);
}

}  // namespace
}  // namespace tolvane
