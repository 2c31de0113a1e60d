// DecodeFrame on frame texts of 0 to 40 bytes (longer inputs are skipped). Rules:
// - Raw() is the input's first 29 bytes;
// - Status() is three items separated by single spaces; the item of a status byte (positions
//   27 to 29) that the text reaches is the byte in upper-case hex without leading zeros, the item
//   of one it does not reach is "--";
// - every value is finite (a field is at most 3 bytes, too short for a number beyond 9E9) and
//   equals LeadingNumber of the field's bytes, divided by 10 for the tenths fields, rounded to
//   float.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "model/frame_record.h"

namespace {

constexpr std::size_t kMaxInput = 40;

// The frame layout as the satellite sends it: 1-based positions in the frame text.
struct Field {
  std::size_t first;
  std::size_t width;
  std::size_t channel;
  double divisor;
};
constexpr Field kLayout[] = {
    {1, 3, 0, 1},  {4, 3, 1, 10}, {7, 3, 2, 10}, {10, 2, 4, 1},  {12, 2, 5, 1},  {14, 2, 6, 1},
    {16, 2, 7, 1}, {18, 2, 8, 1}, {20, 2, 9, 1}, {22, 2, 10, 1}, {25, 2, 3, 10},
};
constexpr std::size_t kFirstStatusPosition = 27;

bool IsUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(std::string_view item) {
  unsigned value = 0;
  for (char c : item) value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
  return value;
}

void CheckStatusItem(std::string_view item, std::string_view frameText, std::size_t position) {
  if (position > frameText.size()) {
    FUZZ_REQUIRE(item == "--");
    return;
  }
  FUZZ_REQUIRE(item.size() == 1 || item.size() == 2);
  FUZZ_REQUIRE(IsUpperHexDigit(item[0]) && IsUpperHexDigit(item.back()));
  FUZZ_REQUIRE(item.size() == 1 || item[0] != '0');
  FUZZ_REQUIRE(HexValue(item) == static_cast<unsigned char>(frameText[position - 1]));
}

void CheckStatus(const std::string& status, std::string_view frameText) {
  const std::size_t firstSpace = status.find(' ');
  const std::size_t secondSpace =
      firstSpace == std::string::npos ? std::string::npos : status.find(' ', firstSpace + 1);
  FUZZ_REQUIRE(secondSpace != std::string::npos);
  FUZZ_REQUIRE(status.find(' ', secondSpace + 1) == std::string::npos);
  const std::string_view text(status);
  CheckStatusItem(text.substr(0, firstSpace), frameText, kFirstStatusPosition);
  CheckStatusItem(text.substr(firstSpace + 1, secondSpace - firstSpace - 1), frameText,
                  kFirstStatusPosition + 1);
  CheckStatusItem(text.substr(secondSpace + 1), frameText, kFirstStatusPosition + 2);
}

void CheckValues(const tolvane::FrameRecord& frame, std::string_view frameText) {
  for (const Field& field : kLayout) {
    const std::string_view bytes =
        field.first <= frameText.size() ? frameText.substr(field.first - 1, field.width) : "";
    const float expected = static_cast<float>(tolvane::LeadingNumber(bytes) / field.divisor);
    const float got = frame.Values[field.channel];
    FUZZ_REQUIRE(std::isfinite(got));
    FUZZ_REQUIRE(got == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;  // not worth keeping in the corpus
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view frameText = input.substr(0, 29);
  const tolvane::FrameRecord frame = tolvane::DecodeFrame(input);

  FUZZ_REQUIRE(frame.Raw() == frameText);
  CheckStatus(frame.Status(), frameText);
  CheckValues(frame, frameText);
  return 0;
}
