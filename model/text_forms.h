#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

// Longest text ValueTextTo can write ("-1.234568E-45" and the like).
inline constexpr std::size_t kValueTextMax = 16;

// A channel value as the value boxes, the chart data and the report show it: at most 7
// significant digits, no trailing zeros, plain decimal for zero and for magnitudes from 0.0001
// up to 10 000 000, otherwise exponent form ("1E+07", "-2.5E-05"); `decimalSeparator` stands
// for the point. Writes at most kValueTextMax bytes and returns how many.
std::size_t ValueTextTo(char* out, float value, char decimalSeparator);
std::string ValueText(float value, char decimalSeparator);

// Frame numbers as the frame list shows them: one leading space, then the decimal number.
inline constexpr std::size_t kFrameNumberTextMax = 21;
std::size_t FrameNumberTextTo(char* out, std::uint64_t number);
std::string FrameNumberText(std::uint64_t number);

namespace detail {

// The frame list's own texts (a space, then up to 19 digits, which always fit in 64 bits), read
// without a check or a branch per digit; false for any other text. The chart reads back one text
// per frame, a million of them for a big log.
inline bool ReadListedFrameNumber(std::string_view text, std::uint64_t& number) {
  if (text.size() < 2 || text.size() > 20 || text[0] != ' ') return false;
  std::uint64_t value = 0;
  bool allDigits = true;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    allDigits &= digit <= 9;
    value = value * 10 + digit;
  }
  number = value;
  return allDigits;
}

}  // namespace detail

// Reads a frame-number text back: leading spaces skipped, then decimal digits. Returns 0 when
// no digit follows, or when the digits say more than 64 bits hold.
inline std::uint64_t ReadFrameNumber(std::string_view text) {
  if (std::uint64_t number; detail::ReadListedFrameNumber(text, number)) return number;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::uint64_t number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    if (__builtin_mul_overflow(number, 10u, &number) ||
        __builtin_add_overflow(number, digit, &number))
      return 0;
  }
  return number;
}

}  // namespace tolvane
