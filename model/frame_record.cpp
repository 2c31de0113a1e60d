#include "frame_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace tolvane {

namespace {

struct FieldLayout {
  std::size_t start;  // 0-based position in the frame text
  std::size_t width;
  std::size_t channel;
  bool tenths;  // the field carries tenths of the unit
};

// Alkaline Battery (channel 3) travels behind the seven temperatures; position 24 is unused.
constexpr FieldLayout kFields[] = {
    {0, 3, 0, false},  {3, 3, 1, true},    {6, 3, 2, true},   {9, 2, 4, false},
    {11, 2, 5, false}, {13, 2, 6, false},  {15, 2, 7, false}, {17, 2, 8, false},
    {19, 2, 9, false}, {21, 2, 10, false}, {24, 2, 3, true},
};

// The fields fill the frame text up to here, but for one unused byte; the status bytes follow.
constexpr std::size_t kFieldsEnd = [] {
  std::size_t end = 0;
  for (const FieldLayout& field : kFields) end = std::max(end, field.start + field.width);
  return end;
}();
constexpr std::size_t kUnusedPosition = 23;
static_assert(kFieldsEnd == kFirstStatusByte);

constexpr bool InAnyField(std::size_t position) {
  for (const FieldLayout& field : kFields) {
    if (position >= field.start && position < field.start + field.width) return true;
  }
  return false;
}
static_assert(!InAnyField(kUnusedPosition));

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int DigitValue(char c, int radix) {
  int digit = radix;
  if (IsDigit(c)) {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  return digit < radix ? digit : -1;
}

// The text with its blanks removed, kept on the stack for field-sized texts.
class Compacted {
 public:
  explicit Compacted(std::string_view text) {
    char* out =
        text.size() <= sizeof(small_) ? small_ : (large_.resize(text.size()), large_.data());
    begin_ = out;
    for (char c : text) {
      if (!IsBlank(c)) *out++ = c;
    }
    end_ = out;
  }
  const char* begin() const { return begin_; }
  const char* end() const { return end_; }

 private:
  char small_[64];
  std::string large_;
  const char* begin_;
  const char* end_;
};

double ReadRadixDigits(const char* p, const char* end, int radix) {
  double value = 0;
  for (int digit; p != end && (digit = DigitValue(*p, radix)) >= 0; ++p)
    value = value * radix + digit;
  return value;
}

const char* SkipDigits(const char* p, const char* end) {
  while (p != end && IsDigit(*p)) ++p;
  return p;
}

// from_chars reports a number beyond the double range without its value. Such a number is too
// large when its first significant digit stands at a positive power of ten, else too small.
bool BeyondRangeIsLarge(std::string_view integer, std::string_view fraction,
                        std::string_view exponentDigits, bool negativeExponent) {
  // Far beyond any text's length, so that the sum below keeps its sign, and far from overflow.
  constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;
  std::int64_t exponent = 0;
  for (char c : exponentDigits) exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
  if (negativeExponent) exponent = -exponent;
  const std::size_t firstInteger = integer.find_first_not_of('0');
  const std::int64_t leadingPower =
      firstInteger != std::string_view::npos
          ? static_cast<std::int64_t>(integer.size() - firstInteger) - 1
          : -static_cast<std::int64_t>(fraction.find_first_not_of('0')) - 1;
  return leadingPower + exponent > 0;
}

// Reads the longest decimal number at p: digits, an optional fraction, an optional exponent
// (E or D) that counts only when digits follow it.
double ReadDecimal(const char* p, const char* end) {
  const char* const integerEnd = SkipDigits(p, end);
  const char* numberEnd = integerEnd;
  std::string_view fraction;
  if (numberEnd != end && *numberEnd == '.') {
    numberEnd = SkipDigits(numberEnd + 1, end);
    fraction = std::string_view(integerEnd + 1, numberEnd - (integerEnd + 1));
  }
  const std::string_view integer(p, integerEnd - p);
  if (integer.empty() && fraction.empty()) return 0;

  std::string number(p, numberEnd);
  std::string_view exponentDigits;
  bool negativeExponent = false;
  if (numberEnd != end &&
      (*numberEnd == 'E' || *numberEnd == 'e' || *numberEnd == 'D' || *numberEnd == 'd')) {
    const char* q = numberEnd + 1;
    if (q != end && (*q == '+' || *q == '-')) negativeExponent = *q++ == '-';
    exponentDigits = std::string_view(q, SkipDigits(q, end) - q);
    if (!exponentDigits.empty()) {
      number += negativeExponent ? "e-" : "e";
      number += exponentDigits;
    }
  }
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = BeyondRangeIsLarge(integer, fraction, exponentDigits, negativeExponent)
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  }
  return value;
}

double ReadNumber(const char* p, const char* end) {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  double value = 0;
  if (end - p >= 2 && p[0] == '&' && (p[1] == 'H' || p[1] == 'h')) {
    value = ReadRadixDigits(p + 2, end, 16);
  } else if (end - p >= 2 && p[0] == '&' && (p[1] == 'O' || p[1] == 'o')) {
    value = ReadRadixDigits(p + 2, end, 8);
  } else {
    value = ReadDecimal(p, end);
  }
  return negative ? -value : value;
}

// The fast path reads the fields as four 8-byte words; the last two overlap so that the last
// ends with the fields. Between them they must cover every field byte, and the two words holding
// the unused byte take it as a digit.
constexpr std::size_t kWordBytes = 8;
constexpr std::size_t kWordStarts[] = {0, 8, 16, kFieldsEnd - kWordBytes};

constexpr bool WordHolds(std::size_t word, std::size_t position) {
  return position >= kWordStarts[word] && position < kWordStarts[word] + kWordBytes;
}

constexpr bool WordsCoverTheFields() {
  for (std::size_t position = 0; position < kFieldsEnd; ++position) {
    if (!WordHolds(0, position) && !WordHolds(1, position) && !WordHolds(2, position) &&
        !WordHolds(3, position)) {
      return false;
    }
  }
  return true;
}
static_assert(WordsCoverTheFields());
static_assert(!WordHolds(0, kUnusedPosition) && !WordHolds(1, kUnusedPosition) &&
              WordHolds(2, kUnusedPosition) && WordHolds(3, kUnusedPosition));

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Eight bytes at once: each must have the high nibble 3 and stay below 0x40 when 6 is added.
bool EightDigits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
  return (word & kHigh) == kThrees && ((word + 0x0606060606060606) & kHigh) == kThrees;
}

// The same eight bytes with byte `index` counting as a digit.
std::uint64_t WithDigitAt(std::uint64_t word, unsigned index) {
  const std::uint64_t byte = std::uint64_t{0xFF} << (8 * index);
  return (word & ~byte) | (std::uint64_t{'0'} << (8 * index));
}

// Nearly every frame has nothing but digits in its fields: those frames need none of
// LeadingNumber's general rules. (Byte order: the first byte is the lowest, as on x86 and ARM.)
bool FieldsArePlainDigits(std::string_view raw) {
  if (raw.size() < kFieldsEnd) return false;
  const char* p = raw.data();
  return EightDigits(Load8(p + kWordStarts[0])) && EightDigits(Load8(p + kWordStarts[1])) &&
         EightDigits(WithDigitAt(Load8(p + kWordStarts[2]), kUnusedPosition - kWordStarts[2])) &&
         EightDigits(WithDigitAt(Load8(p + kWordStarts[3]), kUnusedPosition - kWordStarts[3]));
}

// Field values of tenths, each the 64-bit quotient rounded to float.
constexpr auto kTenths = [] {
  std::array<float, 1000> tenths{};
  for (int n = 0; n < 1000; ++n) tenths[n] = static_cast<float>(n / 10.0);
  return tenths;
}();

void DecodePlainFields(const char* raw, std::array<float, kChannelCount>& values) {
  for (const FieldLayout& field : kFields) {
    int number = 0;
    for (std::size_t i = 0; i < field.width; ++i)
      number = number * 10 + (raw[field.start + i] - '0');
    values[field.channel] = field.tenths ? kTenths[number] : static_cast<float>(number);
  }
}

void DecodeFields(std::string_view raw, std::array<float, kChannelCount>& values) {
  for (const FieldLayout& field : kFields) {
    const std::string_view text =
        field.start < raw.size() ? raw.substr(field.start, field.width) : std::string_view();
    double x = LeadingNumber(text);
    if (field.tenths) x /= 10;
    // A field of at most 3 bytes ("9E9") stays far inside the float range.
    values[field.channel] = static_cast<float>(x);
  }
}

}  // namespace

double LeadingNumber(std::string_view text) {
  const Compacted compacted(text);
  return ReadNumber(compacted.begin(), compacted.end());
}

std::size_t HexTextTo(char* out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::size_t length = 0;
  if (byte >= 16) out[length++] = kDigits[byte >> 4];
  out[length++] = kDigits[byte & 15];
  return length;
}

std::string HexText(unsigned char byte) {
  char text[2];
  return std::string(text, HexTextTo(text, byte));
}

std::size_t FrameRecord::StatusTo(char* out) const {
  std::size_t length = 0;
  for (std::size_t i = 0; i < kStatusByteCount; ++i) {
    if (i > 0) out[length++] = ' ';
    if (const std::optional<unsigned char> byte = StatusByte(Raw(), i)) {
      length += HexTextTo(out + length, *byte);
    } else {
      out[length++] = '-';
      out[length++] = '-';
    }
  }
  return length;
}

std::string FrameRecord::Status() const {
  char text[kStatusTextMax];
  return std::string(text, StatusTo(text));
}

FrameRecord DecodeFrame(std::string_view frameText) {
  FrameRecord frame;
  const std::string_view raw = frameText.substr(0, kFrameTextLength);
  raw.copy(frame.RawBytes.data(), raw.size());
  frame.RawLength = static_cast<std::uint8_t>(raw.size());
  if (FieldsArePlainDigits(raw)) {
    DecodePlainFields(raw.data(), frame.Values);
  } else {
    DecodeFields(raw, frame.Values);
  }
  return frame;
}

}  // namespace tolvane
