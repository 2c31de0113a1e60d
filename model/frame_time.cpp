#include "frame_time.h"

#include <chrono>
#include <cstring>

namespace tolvane {

namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr std::int64_t kMicrosPerMinute = 60 * FrameTime::kMicrosPerSecond;
constexpr std::int64_t kTwelveHours = FrameTime::kMicrosPerDay / 2;

// Reads the fields of a time from the start of a text, one fixed width after another.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  char Next() const { return AtEnd() ? '\0' : text_[at_]; }
  char At(std::size_t offset) const {
    return at_ + offset < text_.size() ? text_[at_ + offset] : '\0';
  }
  bool Skip(char c) {
    if (AtEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // Exactly `count` decimal digits.
  bool Digits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++at_) {
      if (AtEnd() || text_[at_] < '0' || text_[at_] > '9') return false;
      value = value * 10 + (text_[at_] - '0');
    }
    return true;
  }
  // One to `most` decimal digits, as many as there are; their count, or 0.
  int SomeDigits(int most, int& value) {
    int count = 0;
    value = 0;
    for (; count < most && !AtEnd() && text_[at_] >= '0' && text_[at_] <= '9'; ++count, ++at_)
      value = value * 10 + (text_[at_] - '0');
    return count;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct WrittenTime {
  bool dated = false;
  int year = 0, month = 0, day = 0;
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

// hh:mm:ss and an optional fraction.
bool ReadClock(FieldReader& in, WrittenTime& time) {
  if (!in.Digits(2, time.hour) || !in.Skip(':') || !in.Digits(2, time.minute) || !in.Skip(':') ||
      !in.Digits(2, time.second)) {
    return false;
  }
  if (!in.Skip('.')) return time.hour < 24 && time.minute < 60 && time.second < 60;
  int fraction = 0;
  time.fractionDigits = in.SomeDigits(FrameTime::kFractionDigitsMax, fraction);
  time.fractionMicros = fraction * PowerOfTen(FrameTime::kFractionDigitsMax - time.fractionDigits);
  return time.fractionDigits > 0 && time.hour < 24 && time.minute < 60 && time.second < 60;
}

// "Z", ±hh:mm or ±hhmm, when one follows.
bool ReadOffset(FieldReader& in, WrittenTime& time) {
  if (in.Skip('Z')) {
    time.utc = true;
    return true;
  }
  const char sign = in.Next();
  if (sign != '+' && sign != '-') return true;
  in.Skip(sign);
  int hours = 0, minutes = 0;
  if (!in.Digits(2, hours)) return false;
  in.Skip(':');
  if (!in.Digits(2, minutes) || hours > 23 || minutes > 59) return false;
  time.utc = true;
  time.offsetMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
  return true;
}

// One of the forms, told apart by the separator after its first field.
bool ReadForm(FieldReader& in, WrittenTime& time) {
  time.dated = in.At(4) == '-' || in.At(4) == '/' || in.At(2) == '.';
  if (in.At(4) == '-') {
    return in.Digits(4, time.year) && in.Skip('-') && in.Digits(2, time.month) && in.Skip('-') &&
           in.Digits(2, time.day) && (in.Skip(' ') || in.Skip('T')) && ReadClock(in, time) &&
           ReadOffset(in, time);
  }
  if (in.At(4) == '/') {
    return in.Digits(4, time.year) && in.Skip('/') && in.Digits(2, time.month) && in.Skip('/') &&
           in.Digits(2, time.day) && in.Skip(' ') && ReadClock(in, time);
  }
  if (in.At(2) == '.') {
    return in.Digits(2, time.day) && in.Skip('.') && in.Digits(2, time.month) && in.Skip('.') &&
           in.Digits(4, time.year) && in.Skip(' ') && ReadClock(in, time);
  }
  return in.At(2) == ':' && ReadClock(in, time);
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

FrameTime ReadLineTime(std::string_view textBeforeMarker) {
  const std::size_t start = textBeforeMarker.find_first_not_of(" \n");
  if (start == std::string_view::npos) return {};
  FieldReader in(textBeforeMarker.substr(start, kLineTimeTextMax));
  in.Skip('[');
  WrittenTime written;
  if (!ReadForm(in, written) || !(in.AtEnd() || EndsForm(in.Next()))) return {};

  const std::int64_t ofDay =
      ((written.hour * 60 + written.minute) * 60 + written.second) * FrameTime::kMicrosPerSecond +
      written.fractionMicros;
  if (!written.dated) {
    return FrameTime(TimeKind::TimeOfDay, ofDay, written.fractionDigits);
  }
  const year_month_day date{year{written.year}, month{static_cast<unsigned>(written.month)},
                            day{static_cast<unsigned>(written.day)}};
  if (!date.ok()) return {};
  const std::int64_t micros = sys_days{date}.time_since_epoch().count() * FrameTime::kMicrosPerDay +
                              ofDay - written.offsetMinutes * kMicrosPerMinute;
  return FrameTime(written.utc ? TimeKind::Utc : TimeKind::Station, micros, written.fractionDigits);
}

FrameTime DayCounter::Count(FrameTime written) {
  if (written.Kind() != TimeKind::TimeOfDay) return written;
  const std::int64_t ofDay = written.Micros();
  if (lastOfDay_ >= 0 && lastOfDay_ - ofDay > kTwelveHours) ++days_;
  lastOfDay_ = ofDay;
  return FrameTime(TimeKind::TimeOfDay, days_ * FrameTime::kMicrosPerDay + ofDay,
                   written.FractionDigits());
}

void TimeSpan::Add(FrameTime time) {
  if (!time.HasTime()) return;
  if (!Empty() && time.HasDate() != first_.HasDate()) {
    if (!time.HasDate()) return;
    first_ = last_ = FrameTime();
  }
  if (Empty() || time.Micros() < first_.Micros()) first_ = time;
  if (!last_.HasTime() || time.Micros() > last_.Micros()) last_ = time;
}

std::size_t TimeTextTo(char* out, FrameTime time) {
  if (!time.HasTime()) return 0;
  char* p = out;
  const std::int64_t dayNumber = FloorDivide(time.Micros(), FrameTime::kMicrosPerDay);
  if (time.HasDate()) {
    p = PutDate(p, dayNumber);
    *p++ = 'T';
  }
  p = PutClock(p, time.Micros() - dayNumber * FrameTime::kMicrosPerDay, time.FractionDigits());
  if (time.Kind() == TimeKind::Utc) *p++ = 'Z';
  return static_cast<std::size_t>(p - out);
}

std::string TimeText(FrameTime time) {
  char text[kTimeTextMax];
  return {text, TimeTextTo(text, time)};
}

}  // namespace tolvane
