#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The frame list's own texts for frames 1000 to 99 999 999 (a space, then 4 to 8 digits), read
// eight digits at once; false for any other text. The chart reads back one text per frame, a
// million of them for a big log.
inline bool ReadListedFrameNumber(std::string_view text, std::uint64_t& number) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (text.size() < 5 || text.size() > 9 || text[0] != ' ') return false;
  const std::size_t digits = text.size() - 1;
  std::uint32_t head;
  std::uint32_t tail;
  std::memcpy(&head, text.data() + 1, sizeof head);
  std::memcpy(&tail, text.data() + 1 + digits - sizeof tail, sizeof tail);
  // The digits as the high bytes of one word, the first digit lowest, led by '0's. Where the two
  // loads overlap they hold the same digits.
  const unsigned leading = 8 * static_cast<unsigned>(8 - digits);
  constexpr std::uint64_t kZeros = 0x3030303030303030u;
  std::uint64_t word = std::uint64_t{head} << leading | std::uint64_t{tail} << 32 |
                       (kZeros & ((std::uint64_t{1} << leading) - 1));
  constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
  const bool allDigits =
      (word & kHighNibbles) == kZeros && ((word + 0x0606060606060606u) & kHighNibbles) == kZeros;
  if (!allDigits) return false;
  word -= kZeros;
  word = word * 10 + (word >> 8);  // each even byte: two digits' value
  constexpr std::uint64_t kPairs = 0x000000FF000000FFu;
  word = ((word & kPairs) * (100 + (std::uint64_t{1000000} << 32)) +
          ((word >> 16) & kPairs) * (1 + (std::uint64_t{10000} << 32))) >>
         32;
  number = word;
  return true;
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
