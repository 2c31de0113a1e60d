// LeadingNumber on any bytes, checked against a plain reading of the same text: blanks dropped,
// an optional sign, then "&H"/"&O" digits summed in extended precision, or the longest decimal
// number (digits, fraction, exponent) converted by strtod.
//
// Rules that must hold for every input:
// - the result is never NaN;
// - it equals the plain reading (exactly; &H/&O runs beyond 2^53 to within rounding);
// - it is finite unless the text holds an exponent field or a digit run too long for a double
//   (more than 308 significant digits before the point, 255 significant hex digits or 341
//   significant octal digits).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "model/frame_record.h"

namespace {

struct PlainReading {
  double value = 0;
  bool exact = true;           // false: a long &H/&O run, equal only to within rounding
  bool mayBeInfinite = false;  // an exponent field or a very long digit run
};

int DigitIn(char c, int radix) {
  int digit = 99;
  if (c >= '0' && c <= '9') digit = c - '0';
  if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  return digit < radix ? digit : -1;
}

std::size_t CountDigits(std::string_view text, std::size_t from, int radix) {
  std::size_t end = from;
  while (end < text.size() && DigitIn(text[end], radix) >= 0) ++end;
  return end - from;
}

std::size_t SignificantDigits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? 0 : digits.size() - first;
}

PlainReading ReadRadix(std::string_view text, std::size_t from, int radix) {
  const std::string_view digits = text.substr(from, CountDigits(text, from, radix));
  long double sum = 0;  // 64 mantissa bits: exact up to 2^64
  for (char c : digits) sum = sum * radix + DigitIn(c, radix);
  const std::size_t limit = radix == 16 ? 255 : 341;
  PlainReading reading;
  reading.value = sum >= 0x1p1024L ? HUGE_VAL : static_cast<double>(sum);
  reading.exact = sum < 0x1p53L;
  reading.mayBeInfinite = SignificantDigits(digits) > limit;
  return reading;
}

PlainReading ReadDecimal(std::string_view text, std::size_t from) {
  const std::size_t integerDigits = CountDigits(text, from, 10);
  std::size_t end = from + integerDigits;
  std::size_t fractionDigits = 0;
  if (end < text.size() && text[end] == '.') {
    fractionDigits = CountDigits(text, end + 1, 10);
    end += 1 + fractionDigits;
  }
  PlainReading reading;
  if (integerDigits + fractionDigits == 0) return reading;
  std::string number(text.substr(from, end - from));
  if (end < text.size() && std::string_view("EeDd").find(text[end]) != std::string_view::npos) {
    std::size_t exponent = end + 1;
    const bool signed_ = exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-');
    const std::size_t exponentDigits = CountDigits(text, exponent + signed_, 10);
    if (exponentDigits > 0) {
      number += 'e';
      number += text.substr(exponent, signed_ + exponentDigits);
      reading.mayBeInfinite = true;
    }
  }
  reading.mayBeInfinite |= SignificantDigits(text.substr(from, integerDigits)) > 308;
  reading.value = std::strtod(number.c_str(), nullptr);
  return reading;
}

PlainReading ReadPlainly(std::string_view input) {
  std::string text;
  for (char c : input) {
    if (c != ' ' && c != '\t' && c != '\n') text += c;
  }
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++at;
  const std::string_view rest = std::string_view(text).substr(at);
  PlainReading reading;
  if (rest.size() >= 2 && rest[0] == '&' && (rest[1] == 'H' || rest[1] == 'h')) {
    reading = ReadRadix(text, at + 2, 16);
  } else if (rest.size() >= 2 && rest[0] == '&' && (rest[1] == 'O' || rest[1] == 'o')) {
    reading = ReadRadix(text, at + 2, 8);
  } else {
    reading = ReadDecimal(text, at);
  }
  if (negative) reading.value = -reading.value;
  return reading;
}

bool CloseTo(double got, double expected) {
  if (std::isinf(expected)) return got == expected;
  return std::fabs(got - expected) <= std::fabs(expected) * 0x1p-50;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double got = tolvane::LeadingNumber(text);
  const PlainReading expected = ReadPlainly(text);

  FUZZ_REQUIRE(!std::isnan(got));
  FUZZ_REQUIRE(std::isfinite(got) || expected.mayBeInfinite);
  FUZZ_REQUIRE(expected.exact ? got == expected.value : CloseTo(got, expected.value));
  return 0;
}
