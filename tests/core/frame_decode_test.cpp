/*
 * Tests DecodeFrame, which reads the fixed-position fields of a frame text into kChannelCount
 * channel values, a raw copy of at most 29 bytes and a status string. It also tests LeadingNumber
 * and HexText. Channel values are checked against ValuesFieldByField, which reads each field
 * through LeadingNumber by a fixed layout, so the decoder's quicker road for plain digits must
 * agree with the general reader. Short, blank, signed, hexadecimal and exponent fields, and text
 * past the 29th byte, are covered case by case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/frame_record.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

using namespace std::string_literals;

TEST(DecodeFrameTest, DecodesTheReferenceFrame) {
  const FrameRecord frame = DecodeFrame(kWorkedFrame);
  EXPECT_EQ(frame.Raw(), kWorkedFrame);
  // Battery fields count tenths, so "123" reads 12.3. The Alkaline Battery field comes after the
  // temperatures in the text, yet it fills channel 3.
  const float expected[kChannelCount] = {100, 12.3f, 12.5f, 3.5f, 20, 21, 22, 23, 24, 25, 26};
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    EXPECT_EQ(frame.Values[channel], expected[channel]) << "channel " << channel;
  }
  EXPECT_EQ(frame.Status(), "41 5 FF");
}

TEST(DecodeFrameTest, KeepsOnlyTheFirst29Bytes) {
  const FrameRecord frame = DecodeFrame(kWorkedFrame + "trailing text");
  EXPECT_EQ(frame.Raw(), kWorkedFrame);
}

TEST(DecodeFrameTest, ShortFramesReadWhatTheyHave) {
  // 24 characters: every field but the Alkaline Battery's is complete.
  const FrameRecord frame = DecodeFrame("10012312520212223242526X");
  // With 24 characters, the Alkaline field at bytes 24 and 25 is absent and reads 0. The last
  // temperature, bytes 19 and 20, is whole and reads 26.
  EXPECT_EQ(frame.Values[3], 0.0f);
  EXPECT_EQ(frame.Values[10], 26.0f);
  EXPECT_EQ(frame.Status(), "-- -- --");

  // A status byte shows in hexadecimal once present and as "--" while missing. 'A' at byte 26 is
  // 0x41, and the newline at byte 27 is 0x0A, shown as "A".
  EXPECT_EQ(DecodeFrame("10012312520212223242526X35A").Status(), "41 -- --");
  EXPECT_EQ(DecodeFrame("10012312520212223242526X35A\n").Status(), "41 A --");
  EXPECT_EQ(DecodeFrame("1").Values[0], 1.0f);  // a field cut short reads its part

  const FrameRecord empty = DecodeFrame("");
  EXPECT_EQ(empty.Raw(), "");
  for (float value : empty.Values) EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(empty.Status(), "-- -- --");
}

TEST(DecodeFrameTest, ReadsFieldsWithSignsAndBlanks) {
  // Temperatures 1..7 carry "-5", " 5", "5 ", "ab", "1a", "&H" and "0F".
  const FrameRecord frame = DecodeFrame("  7-12 3 -5 55 ab1a&H0FX 1A\x00\x00"s);
  EXPECT_EQ(frame.Values[0], 7.0f);
  EXPECT_EQ(frame.Values[1], -1.2f);
  EXPECT_EQ(frame.Values[2], 0.3f);
  // "&H" with no digits after it reads 0, and "0F" stops at the F, just as the LeadingNumber cases
  // "&H" and "1a" do.
  const float temperatures[] = {-5, 5, 5, 0, 1, 0, 0};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(frame.Values[4 + i], temperatures[i]) << i;
  // The Alkaline field " 1" skips the blank and reads 1 tenth.
  EXPECT_EQ(frame.Values[3], 0.1f);
  EXPECT_EQ(frame.Status(), "41 0 0");
}

struct NumberCase {
  std::string text;
  double value;
};

// gtest uses this to name a case in failure output; the quotes make leading and trailing blanks
// visible.
void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << '"' << c.text << '"';
}

class LeadingNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheLeadingNumber) {
  EXPECT_EQ(LeadingNumber(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Blanks and tabs inside a number are skipped, so "1 2" reads 12. D marks an exponent as E does,
// and &H and &O prefix hexadecimal and octal. An incomplete exponent such as "1e+" leaves the
// mantissa 1, overflow gives HUGE_VAL with its sign, and underflow gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumberTest,
    ::testing::Values(NumberCase{"123", 123}, NumberCase{"-5", -5}, NumberCase{" 9", 9},
                      NumberCase{"7 ", 7}, NumberCase{"1 2", 12}, NumberCase{"\t1\n2", 12},
                      NumberCase{"1a", 1}, NumberCase{"ab", 0}, NumberCase{"", 0},
                      NumberCase{"1.5", 1.5}, NumberCase{"+.5", 0.5}, NumberCase{"5.", 5},
                      NumberCase{".", 0}, NumberCase{"-", 0}, NumberCase{"1,5", 1},
                      NumberCase{"1E3", 1000}, NumberCase{"2d-2", 0.02}, NumberCase{"1e", 1},
                      NumberCase{"1e+", 1}, NumberCase{"&H1F", 31}, NumberCase{"-&hff", -255},
                      NumberCase{"&O17", 15}, NumberCase{"&o8", 0}, NumberCase{"&H", 0},
                      NumberCase{"&X1", 0}, NumberCase{"--5", 0}, NumberCase{"1e999", HUGE_VAL},
                      NumberCase{"-1e999", -HUGE_VAL}, NumberCase{"1e-999", 0},
                      NumberCase{std::string(400, '9'), HUGE_VAL}));

// The channel values of a frame text read field by field with LeadingNumber, as the frame
// format lays the fields out: the plain reference for the decoder's quicker road.
std::array<float, kChannelCount> ValuesFieldByField(std::string_view text) {
  struct Field {
    std::size_t channel, start, width;
    bool tenths;
  };
  // Each row is channel, start, width, tenths. Byte 23, between the last temperature and the
  // Alkaline field, is never read, and the eleven rows cover each channel once.
  constexpr Field kLayout[] = {
      {0, 0, 3, false},  {1, 3, 3, true},    {2, 6, 3, true},   {4, 9, 2, false},
      {5, 11, 2, false}, {6, 13, 2, false},  {7, 15, 2, false}, {8, 17, 2, false},
      {9, 19, 2, false}, {10, 21, 2, false}, {3, 24, 2, true},
  };
  std::array<float, kChannelCount> values{};
  for (const Field& field : kLayout) {
    // Clamping the start makes a field past the end of a short text read as empty, which gives 0.
    // substr trims a field cut short to the part that is there.
    const double x = LeadingNumber(text.substr(std::min(field.start, text.size()), field.width));
    // Dividing in double before narrowing gives the same float the decoder is expected to produce,
    // e.g. "123" to 12.3f.
    values[field.channel] = static_cast<float>(field.tenths ? x / 10 : x);
  }
  return values;
}

std::string WithByte(std::string text, std::size_t position, char byte) {
  // position must lie inside text; operator[] does no bounds check.
  text[position] = byte;
  return text;
}

TEST(DecodeFrameTest, PlainDigitFieldsReadAsTheGeneralReaderReadsThem) {
  // Frames of plain digits take a quicker road; every field value must come out the same.
  for (int n = 0; n < 1000; ++n) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", n);
    // The digits land at bytes 0, 3 and 22. For n = 57, the last temperature reads "40", byte 23
    // holds '5', and the Alkaline field "7A" gives 0.7.
    const std::string text =
        std::string(digits) + digits + "1202122232425264" + digits + "A\x05\xFF";
    ASSERT_EQ(DecodeFrame(text).Values, ValuesFieldByField(text)) << text;
  }
}

TEST(DecodeFrameTest, FieldsOfMoreThanDigitsReadAsTheGeneralReaderReadsThem) {
  // ':' and '/' stand right beside the digits in the code table; each is tried in every 8-byte
  // stretch of the fields (Solar Charge, internal Temp 1 and 5, Alkaline Battery).
  std::vector<std::string> texts = {"1 0123125202122232425264X35", "100123125202122232425264X3",
                                    "10012312520212223242526:35A", "100123125202122232425264X3/"};
  // Eight changed texts are added to the four written out, and each of the twelve is compared
  // against the field-by-field reading.
  for (const std::size_t position : {1, 10, 18, 25}) {
    for (const char byte : {':', '/'}) texts.push_back(WithByte(kWorkedFrame, position, byte));
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(DecodeFrame(text).Values, ValuesFieldByField(text)) << text;
  }
  // Solar Charge "1:0" stops at the colon and reads 1; the colon is not skipped as a blank is,
  // which would give 10.
  EXPECT_EQ(DecodeFrame(WithByte(kWorkedFrame, 1, ':')).Values[0], 1.0f) << "Solar Charge 1:0";
}

TEST(DecodeFrameTest, ReadsExponentFields) {
  // Solar Charge "9D9" is 9e9; Battery 1 "9E9" counts tenths.
  const FrameRecord frame = DecodeFrame("9D99E9");
  EXPECT_EQ(frame.Values[0], 9e9f);
  // Battery 1 "9E9" is 9e9 tenths, which is 9e8.
  EXPECT_EQ(frame.Values[1], 9e8f);
}

struct HexCase {
  unsigned char byte;
  const char* text;
};

// Letters come out in upper case, and a byte below 16 gives a single character.
TEST(HexTextTest, WritesUpperCaseWithoutLeadingZeros) {
  for (const HexCase& c : {HexCase{0, "0"}, HexCase{5, "5"}, HexCase{10, "A"}, HexCase{15, "F"},
                           HexCase{16, "10"}, HexCase{31, "1F"}, HexCase{255, "FF"}}) {
    EXPECT_EQ(HexText(c.byte), c.text) << static_cast<int>(c.byte);
  }
}

}  // namespace
}  // namespace tolvane
