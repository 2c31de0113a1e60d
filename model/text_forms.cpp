#include "text_forms.h"

#include <charconv>
#include <cmath>

namespace tolvane {

namespace {
// Seven significant digits with %g's rule: plain decimal while the rounded value's decimal
// exponent lies in [-4, 7), exponent form otherwise; trailing zeros dropped.
constexpr int kSignificantDigits = 7;

// Below this magnitude a float's rounding error is under half a step of the seventh significant
// digit even for a value in tenths, so such a value prints as its tenths exactly.
constexpr float kTenthsLimit = 100000.0f;

// Most channel values are whole numbers or tenths (a field of digits, scaled or not). Writes
// those directly, the way the general form would; returns 0 for every other value.
std::size_t TenthsTextTo(char* out, float value, char decimalSeparator) {
  if (!(value > -kTenthsLimit && value < kTenthsLimit)) return 0;
  const long long tenths = std::llround(static_cast<double>(value) * 10);
  if (static_cast<float>(static_cast<double>(tenths) / 10) != value) return 0;
  char* p = out;
  if (tenths < 0) *p++ = '-';
  const long long magnitude = tenths < 0 ? -tenths : tenths;
  p = std::to_chars(p, out + kValueTextMax, magnitude / 10).ptr;
  if (magnitude % 10 != 0) {
    *p++ = decimalSeparator;
    *p++ = static_cast<char>('0' + magnitude % 10);
  }
  return static_cast<std::size_t>(p - out);
}
}  // namespace

std::size_t ValueTextTo(char* out, float value, char decimalSeparator) {
  if (value == 0.0f) {  // also -0, which reads as plain "0"
    out[0] = '0';
    return 1;
  }
  if (const std::size_t length = TenthsTextTo(out, value, decimalSeparator)) return length;
  const auto result = std::to_chars(out, out + kValueTextMax, static_cast<double>(value),
                                    std::chars_format::general, kSignificantDigits);
  for (char* c = out; c != result.ptr; ++c) {
    if (*c == '.') *c = decimalSeparator;
    if (*c == 'e') *c = 'E';
  }
  return static_cast<std::size_t>(result.ptr - out);
}

std::string ValueText(float value, char decimalSeparator) {
  char text[kValueTextMax];
  return std::string(text, ValueTextTo(text, value, decimalSeparator));
}

std::size_t FrameNumberTextTo(char* out, std::uint64_t number) {
  out[0] = ' ';
  const auto result = std::to_chars(out + 1, out + kFrameNumberTextMax, number);
  return static_cast<std::size_t>(result.ptr - out);
}

std::string FrameNumberText(std::uint64_t number) {
  char text[kFrameNumberTextMax];
  return std::string(text, FrameNumberTextTo(text, number));
}

std::uint64_t ReadFrameNumber(std::string_view text) {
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
