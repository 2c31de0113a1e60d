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

// Reads a frame-number text back: leading spaces skipped, then decimal digits. Returns 0 when
// no digit follows, or when the digits say more than 64 bits hold.
std::uint64_t ReadFrameNumber(std::string_view text);

}  // namespace tolvane
