#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tolvane {

// What a frame's time counts.
enum class TimeKind : std::uint8_t {
  None,       // its line gives no time
  Station,    // a date and time of the station's clock, as written, whatever the zone
  Utc,        // a date and time written with "Z" or an offset, converted to UTC
  TimeOfDay,  // a time of day alone, counted on from the log's first day
};

// The time a station wrote at the start of a frame's line, in 8 bytes: the microseconds, what
// they count, and how many fraction digits the line wrote. A default FrameTime is no time.
class FrameTime {
 public:
  // Micros() of a frame without a time: below every time, as numpy's NaT.
  static constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kMicrosPerSecond = 1'000'000;
  static constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
  static constexpr int kFractionDigitsMax = 6;

  constexpr FrameTime() = default;
  // `micros` since 1970-01-01 00:00 of the kind's clock; for a time of day, since the start of
  // the log's first day.
  FrameTime(TimeKind kind, std::int64_t micros, int fractionDigits);

  TimeKind Kind() const { return static_cast<TimeKind>((packed_ >> kDigitBits) & kKindMask); }
  bool HasTime() const { return Kind() != TimeKind::None; }
  bool HasDate() const { return HasTime() && Kind() != TimeKind::TimeOfDay; }
  // Microseconds since 1970-01-01 00:00 (see the constructor), or kNoTime.
  std::int64_t Micros() const { return HasTime() ? packed_ >> kMicrosShift : kNoTime; }
  int FractionDigits() const { return static_cast<int>(packed_ & kDigitMask); }

  // Times compare by their microseconds first.
  auto operator<=>(const FrameTime&) const = default;

 private:
  // Fraction digits in the low 3 bits, the kind in the next 2, the microseconds above: 59 bits
  // hold every microsecond of the years 0000 to 9999.
  static constexpr int kDigitBits = 3;
  static constexpr int kMicrosShift = kDigitBits + 2;
  static constexpr std::int64_t kDigitMask = (1 << kDigitBits) - 1;
  static constexpr std::int64_t kKindMask = 3;

  std::int64_t packed_ = 0;
};

// The most of a line's text before its marker that tells its time, once the blanks before it
// are skipped: "[", the longest form, and the byte that must follow it.
inline constexpr std::size_t kLineTimeTextMax = 34;

// Reads the times of a log's frame lines, line after line. A line's text before its marker
// gives a time when it begins, after spaces (and the LF of a CRLF line end) and at most one "[",
// with one of
//   YYYY-MM-DD hh:mm:ss, or with "T" for the space, optionally then "Z", ±hh:mm or ±hhmm
//   YYYY/MM/DD hh:mm:ss      DD.MM.YYYY hh:mm:ss      hh:mm:ss
// each with seconds optionally followed by a fraction of 1 to 6 digits, and the form is followed
// by a space, a tab, "]" or the end of the text (the marker). A date or time that does not exist
// gives none. Only the first kLineTimeTextMax bytes after the blanks are looked at.
//
// Times of day alone are counted on over midnight: a time more than twelve hours before the one
// of the frame before means a day has passed.
class LineTimeReader {
 public:
  FrameTime Read(std::string_view textBeforeMarker);

 private:
  bool KeepDate(const char* text);

  std::int64_t daysPassed_ = 0;
  std::int64_t lastOfDay_ = -1;  // the last time of day, within its day; -1 before the first
  // The date of the last dated line, as written, and its days since 1970 when it is one.
  char keptDate_[10] = {};
  bool dateKept_ = false;
  std::int64_t keptDateDays_ = 0;
};

// The time one line's text gives, read as written: a time of day alone counts from day 0.
FrameTime ReadLineTime(std::string_view textBeforeMarker);

// The earliest and the latest time of a log's frames. Dates outrank times of day alone: a
// dated log with a few lines of another kind spans its dates.
class TimeSpan {
 public:
  void Add(FrameTime time) {
    if (!time.HasTime()) return;
    if (Empty() || (time.HasDate() && !first_.HasDate())) {
      first_ = last_ = time;
    } else if (time.HasDate() == first_.HasDate()) {
      first_ = std::min(first_, time);
      last_ = std::max(last_, time);
    }
  }
  bool Empty() const { return !first_.HasTime(); }
  FrameTime First() const { return first_; }
  FrameTime Last() const { return last_; }

 private:
  FrameTime first_;
  FrameTime last_;
};

// A time as text: "YYYY-MM-DDThh:mm:ss", the fraction digits as written, and "Z" for a time
// converted to UTC; a time of day as "hh:mm:ss" and its fraction; nothing without a time.
inline constexpr std::size_t kTimeTextMax = 32;
std::size_t TimeTextTo(char* out, FrameTime time);
std::string TimeText(FrameTime time);

// Writes times as TimeTextTo does, at most kTimeTextMax bytes each, for the rows of a log.
class TimeTextWriter {
 public:
  std::size_t Write(char* out, FrameTime time);

 private:
  std::int64_t dateDay_ = std::numeric_limits<std::int64_t>::min();  // no date made yet
  char date_[16] = {};                                               // "YYYY-MM-DDT" of dateDay_
  std::size_t dateLength_ = 0;
};

}  // namespace tolvane
