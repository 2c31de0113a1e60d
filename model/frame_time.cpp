#include "frame_time.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

namespace tolvane {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr std::int64_t kMicrosPerMinute = 60 * FrameTime::kMicrosPerSecond;
constexpr std::int64_t kTwelveHours = FrameTime::kMicrosPerDay / 2;
// The farthest offset from UTC any place keeps.
constexpr int kOffsetMinutesMax = 14 * 60;
// The times of four-digit years, as microseconds since 1970: a time converted to UTC beyond them
// could not be written as the others are.
constexpr std::int64_t kFirstMicros =
    std::int64_t{sys_days{year{0} / 1 / 1}.time_since_epoch().count()} * FrameTime::kMicrosPerDay;
constexpr std::int64_t kEndMicros =
    std::int64_t{sys_days{year{10000} / 1 / 1}.time_since_epoch().count()} *
    FrameTime::kMicrosPerDay;

// The clock of a line's time, as written.
struct WrittenTime {
  int hour = 0, minute = 0, second = 0;
  std::int64_t fractionMicros = 0;
  int fractionDigits = 0;
  bool utc = false;
  int offsetMinutes = 0;  // east of UTC
};

std::int64_t PowerOfTen(int exponent) {
  std::int64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The two digits at p as a number, or -1.
int TwoDigits(const char* p) {
  return IsDigit(p[0]) && IsDigit(p[1]) ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

// Three two-digit numbers in the eight bytes at p, "dd?dd?dd" with `separator` for each "?": a
// clock's "hh:mm:ss", and the most of a date. Read as one word, which a line's time costs
// millions of times in a big log: the word's bytes 0 and 1, 3 and 4, 6 and 7 must be digits.
bool ThreePairs(const char* p, char separator, int& first, int& second, int& third) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  static_assert(std::endian::native == std::endian::little, "byte 0 is the word's lowest");
  constexpr std::uint64_t kDigitBytes = 0xFFFF'00FF'FF00'FFFF;
  constexpr std::uint64_t kEachByte = 0x0101'0101'0101'0101 & kDigitBytes;
  const std::uint64_t separators = std::uint64_t{static_cast<unsigned char>(separator)} *
                                   (std::uint64_t{1} << 16 | std::uint64_t{1} << 40);
  if ((word & ~kDigitBytes) != separators) return false;
  const std::uint64_t digits = word & kDigitBytes;
  // A digit is 0x30 to 0x39: high nibble 3, and still so once 6 is added.
  constexpr std::uint64_t kHighNibbles = 0xF0 * kEachByte;
  if ((digits & kHighNibbles) != 0x30 * kEachByte ||
      ((digits + 6 * kEachByte) & kHighNibbles) != 0x30 * kEachByte) {
    return false;
  }
  // Each pair's number in its first byte: ten times the first digit plus the second.
  const std::uint64_t values = digits - 0x30 * kEachByte;
  const std::uint64_t pairs = values * 10 + (values >> 8);
  first = static_cast<int>(pairs & 0xFF);
  second = static_cast<int>(pairs >> 24 & 0xFF);
  third = static_cast<int>(pairs >> 48 & 0xFF);
  return true;
}

// The byte at `at`, or 0 past the text's end, which fits no field.
char ByteAt(std::string_view text, std::size_t at) {
  return at < text.size() ? text[at] : '\0';
}

constexpr std::size_t kNoForm = std::string_view::npos;

// hh:mm:ss and an optional fraction at `at`, whose eight bytes the text holds: where they end,
// or kNoForm.
std::size_t ReadClock(std::string_view text, std::size_t at, WrittenTime& time) {
  if (!ThreePairs(text.data() + at, ':', time.hour, time.minute, time.second) || time.hour > 23 ||
      time.minute > 59 || time.second > 59) {
    return kNoForm;
  }
  at += 8;
  if (ByteAt(text, at) != '.') return at;
  int fraction = 0;
  for (++at; IsDigit(ByteAt(text, at)) && time.fractionDigits < FrameTime::kFractionDigitsMax;
       ++at) {
    fraction = fraction * 10 + (text[at] - '0');
    ++time.fractionDigits;
  }
  time.fractionMicros = fraction * PowerOfTen(FrameTime::kFractionDigitsMax - time.fractionDigits);
  return time.fractionDigits > 0 ? at : kNoForm;
}

// "Z", ±hh:mm or ±hhmm at `at`, when one stands there: where it ends, or kNoForm.
std::size_t ReadOffset(std::string_view text, std::size_t at, WrittenTime& time) {
  const char sign = ByteAt(text, at);
  if (sign == 'Z') {
    time.utc = true;
    return at + 1;
  }
  if (sign != '+' && sign != '-') return at;
  const char offset[] = {ByteAt(text, at + 1), ByteAt(text, at + 2), ByteAt(text, at + 3),
                         ByteAt(text, at + 4), ByteAt(text, at + 5)};
  const std::size_t minutesAt = offset[2] == ':' ? 3 : 2;
  const int hours = TwoDigits(offset);
  const int minutes = TwoDigits(offset + minutesAt);
  if (hours < 0 || minutes < 0 || minutes > 59 || hours * 60 + minutes > kOffsetMinutesMax)
    return kNoForm;
  time.utc = true;
  time.offsetMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
  return at + 1 + minutesAt + 2;
}

// The date at p, YYYY-MM-DD, YYYY/MM/DD or DD.MM.YYYY, whose ten bytes are there, as days since
// 1970; false when there is none, or it does not exist.
bool ReadDate(const char* p, std::int64_t& dayNumber) {
  int century = 0, yearOfCentury = 0, month = 0, day = 0;
  if (p[4] == '-' || p[4] == '/') {
    century = TwoDigits(p);
    if (!ThreePairs(p + 2, p[4], yearOfCentury, month, day)) return false;
  } else if (ThreePairs(p, '.', day, month, century)) {
    yearOfCentury = TwoDigits(p + 8);
  } else {
    return false;
  }
  if (century < 0 || yearOfCentury < 0) return false;
  const year_month_day date{year{century * 100 + yearOfCentury},
                            std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return false;
  dayNumber = sys_days{date}.time_since_epoch().count();
  return true;
}

bool EndsForm(char c) {
  return c == ' ' || c == '\t' || c == ']';
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
  const std::int64_t quotient = value / by;
  return quotient - (value % by < 0 ? 1 : 0);
}

char* PutDigits(char* out, std::int64_t value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + count;
}

// "hh:mm:ss" and the fraction's digits, of the microseconds since a day's start.
char* PutClock(char* out, std::int64_t ofDay, int fractionDigits) {
  const std::int64_t seconds = ofDay / FrameTime::kMicrosPerSecond;
  out = PutDigits(out, seconds / 3600, 2);
  *out++ = ':';
  out = PutDigits(out, seconds / 60 % 60, 2);
  *out++ = ':';
  out = PutDigits(out, seconds % 60, 2);
  if (fractionDigits == 0) return out;
  *out++ = '.';
  const std::int64_t fraction = ofDay % FrameTime::kMicrosPerSecond;
  return PutDigits(out, fraction / PowerOfTen(FrameTime::kFractionDigitsMax - fractionDigits),
                   fractionDigits);
}

// "YYYY-MM-DD"; a year beyond four digits is written whole.
char* PutDate(char* out, std::int64_t daysSince1970) {
  const year_month_day date{sys_days{days{daysSince1970}}};
  int yearNumber = static_cast<int>(date.year());
  if (yearNumber < 0) *out++ = '-';
  yearNumber = yearNumber < 0 ? -yearNumber : yearNumber;
  out = PutDigits(out, yearNumber, yearNumber > 9999 ? 5 : 4);
  *out++ = '-';
  out = PutDigits(out, static_cast<unsigned>(date.month()), 2);
  *out++ = '-';
  return PutDigits(out, static_cast<unsigned>(date.day()), 2);
}

}  // namespace

FrameTime::FrameTime(TimeKind kind, std::int64_t micros, int fractionDigits)
    : packed_(static_cast<std::int64_t>(static_cast<std::uint64_t>(micros) << kMicrosShift) |
              (static_cast<std::int64_t>(kind) << kDigitBits) | fractionDigits) {}

// Reads the date at p and keeps it, with its bytes: the lines of a log mostly repeat the date of
// the line before, and comparing ten bytes costs less than reading a date.
bool LineTimeReader::KeepDate(const char* p) {
  dateKept_ = ReadDate(p, keptDateDays_);
  std::memcpy(keptDate_, p, sizeof keptDate_);
  return dateKept_;
}

FrameTime LineTimeReader::Read(std::string_view textBeforeMarker) {
  std::size_t start = 0;
  while (start < textBeforeMarker.size() &&
         (textBeforeMarker[start] == ' ' || textBeforeMarker[start] == '\n'))
    ++start;
  if (ByteAt(textBeforeMarker, start) == '[') ++start;
  const std::string_view text(textBeforeMarker.data() + start, textBeforeMarker.size() - start);
  // The date and the clock are read a word at a time: the text must hold their bytes.
  const bool dated = ByteAt(text, 2) != ':';
  const std::size_t clockAt = dated ? 11 : 0;
  if (text.size() < clockAt + 8) return {};
  const bool dashed = dated && text[4] == '-';
  if (dated) {
    const bool sameDate = dateKept_ && std::memcmp(text.data(), keptDate_, sizeof keptDate_) == 0;
    if (!(sameDate || KeepDate(text.data())) || !(text[10] == ' ' || (dashed && text[10] == 'T')))
      return {};
  }
  WrittenTime written;
  std::size_t formEnd = ReadClock(text, clockAt, written);
  if (dashed && formEnd != kNoForm) formEnd = ReadOffset(text, formEnd, written);
  if (formEnd == kNoForm || !(formEnd == text.size() || EndsForm(text[formEnd]))) return {};

  const std::int64_t ofDay =
      ((written.hour * 60 + written.minute) * 60 + written.second) * FrameTime::kMicrosPerSecond +
      written.fractionMicros;
  if (dated) {
    const std::int64_t micros =
        keptDateDays_ * FrameTime::kMicrosPerDay + ofDay - written.offsetMinutes * kMicrosPerMinute;
    if (micros < kFirstMicros || micros >= kEndMicros) return {};
    return FrameTime(written.utc ? TimeKind::Utc : TimeKind::Station, micros,
                     written.fractionDigits);
  }
  if (lastOfDay_ >= 0 && lastOfDay_ - ofDay > kTwelveHours) ++daysPassed_;
  lastOfDay_ = ofDay;
  return FrameTime(TimeKind::TimeOfDay, daysPassed_ * FrameTime::kMicrosPerDay + ofDay,
                   written.fractionDigits);
}

FrameTime ReadLineTime(std::string_view textBeforeMarker) {
  return LineTimeReader().Read(textBeforeMarker);
}

// The date's text is kept for the times after: a log's frames mostly share their day, and
// copying a date costs less than working it out.
std::size_t TimeTextWriter::Write(char* out, FrameTime time) {
  if (!time.HasTime()) return 0;
  char* p = out;
  const std::int64_t dayNumber = FloorDivide(time.Micros(), FrameTime::kMicrosPerDay);
  if (time.HasDate()) {
    if (dayNumber != dateDay_) {
      dateLength_ = static_cast<std::size_t>(PutDate(date_, dayNumber) - date_);
      date_[dateLength_++] = 'T';
      dateDay_ = dayNumber;
    }
    p = std::copy_n(date_, dateLength_, p);
  }
  p = PutClock(p, time.Micros() - dayNumber * FrameTime::kMicrosPerDay, time.FractionDigits());
  if (time.Kind() == TimeKind::Utc) *p++ = 'Z';
  return static_cast<std::size_t>(p - out);
}

std::size_t TimeTextTo(char* out, FrameTime time) {
  return TimeTextWriter().Write(out, time);
}

std::string TimeText(FrameTime time) {
  char text[kTimeTextMax];
  return {text, TimeTextTo(text, time)};
}

}  // namespace tolvane
