/*
 * Tests how the time at the start of a log line becomes a FrameTime. ScanBytes scans a log text
 * into a FrameStore, each frame carries the time read from its line, and TimeText shows it. The
 * table of line starts fixes which forms are read, how offsets are turned into UTC, and which
 * texts give no time, including dates that do not exist and conversions that leave the years 0000
 * to 9999. Further tests check that times of day alone count days over midnight, that microseconds
 * count from 1970, and that TimeSpan runs between dated times.
 */
#include "model/frame_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/log_scan.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

// The time the frame of one line gives: its text form, or "none".
std::string TimeOfLine(const std::string& lineStart) {
  // The line is lineStart, the text "telemetry data:", the reference frame and CRLF, so the
  // store's one frame takes its time from lineStart.
  const FrameStore store = ScanBytes(lineStart + "telemetry data:" + kWorkedFrame + "\r\n");
  const FrameTime time = store.Frame(1).Time;
  return time.HasTime() ? TimeText(time) : "none";
}

TEST(FrameTimeTest, EachLineBeginningGivesItsTimeOrNone) {
  // A time with an offset is shown in UTC with Z, e.g. 14:12:24+02:00 becomes 12:12:24Z, and the
  // shift may cross a day, month or year. A time without a zone is shown as written, keeping its
  // fraction digits up to six.
  const struct {
    const char* lineStart;
    const char* time;
  } cases[] = {
      {"2026-11-28 14:12:24 ", "2026-11-28T14:12:24"},
      {"2026-11-28T14:12:24 ", "2026-11-28T14:12:24"},
      {"2026-11-28 14:12:24.250 ", "2026-11-28T14:12:24.250"},
      {"2026-11-28 14:12:24.5 ", "2026-11-28T14:12:24.5"},
      {"2026-11-28 14:12:24.000001 ", "2026-11-28T14:12:24.000001"},
      {"2026-11-28T14:12:24Z ", "2026-11-28T14:12:24Z"},
      {"2026-11-28T14:12:24+02:00 ", "2026-11-28T12:12:24Z"},
      {"2026-11-28T14:12:24.25-0130 ", "2026-11-28T15:42:24.25Z"},
      {"2026-11-28T01:30:00+02:00 ", "2026-11-27T23:30:00Z"},
      {"2026-11-30 22:00:00-03:00 ", "2026-12-01T01:00:00Z"},
      {"2026-12-31T23:30:00.75-01:00 ", "2027-01-01T00:30:00.75Z"},
      {"2024-03-01T00:15:00+0100 ", "2024-02-29T23:15:00Z"},
      {"2026-11-28T14:12:24+14:00 ", "2026-11-28T00:12:24Z"},
      {"2026-11-28T14:12:24-1400 ", "2026-11-29T04:12:24Z"},
      {"0000-01-01T00:00:00Z ", "0000-01-01T00:00:00Z"},
      {"9999-12-31T13:59:59-10:00 ", "9999-12-31T23:59:59Z"},
      {"2026/11/28 14:12:24 ", "2026-11-28T14:12:24"},
      {"2026/11/28 14:12:24.25 ", "2026-11-28T14:12:24.25"},
      {"28.11.2026 14:12:24 ", "2026-11-28T14:12:24"},
      {"28.11.2026 14:12:24.125 ", "2026-11-28T14:12:24.125"},
      {"14:12:24 ", "14:12:24"},
      {"00:00:00.07 ", "00:00:00.07"},
      // What may surround the form.
      {"   [2026-11-28 14:12:24] ", "2026-11-28T14:12:24"},
      {"[14:12:24]", "14:12:24"},
      {"2026-11-28 14:12:24", "2026-11-28T14:12:24"},
      {"2026-11-28T14:12:24Z\trx: ", "2026-11-28T14:12:24Z"},
      {"2024-02-29 23:59:59.999999 ", "2024-02-29T23:59:59.999999"},
      // No time.
      {"2026-11-28 14:12:24x ", "none"},
      {"2026-11-28T14:12:24Zx ", "none"},
      {"2026-11-28 14:12:24.1234567 ", "none"},
      {"2026-11-28 14:12:24. ", "none"},
      {"2026-11-28 14:12 ", "none"},
      {"2026-11-28 4:12:24 ", "none"},
      {"2026-11-28  14:12:24 ", "none"},
      {"2026/11/28T14:12:24 ", "none"},
      {"2026/11/28 14:12:24Z ", "none"},
      {"14:12:24+02:00 ", "none"},
      {"2026-11-28T14:12:24+02 ", "none"},
      {"2026-11-28T14:12:24+24:00 ", "none"},
      {"2026-11-28T14:12:24+14:01 ", "none"},
      {"2026-11-28T14:12:24-15:00 ", "none"},
      // Converted to UTC, outside the four-digit years.
      {"9999-12-31T23:59:59-14:00 ", "none"},
      {"9999-12-31T23:59:59.5-00:01 ", "none"},
      {"0000-01-01T00:00:00+00:01 ", "none"},
      {"0000-01-01 00:00:00+14:00 ", "none"},
      {"2026-13-01 00:00:00 ", "none"},
      {"2026-00-10 00:00:00 ", "none"},
      {"2026-02-29 12:00:00 ", "none"},
      {"2026-11-31 12:00:00 ", "none"},
      {"31.04.2026 12:00:00 ", "none"},
      {"2026-11-28 24:00:00 ", "none"},
      {"2026-11-28 14:60:00 ", "none"},
      {"2026-11-28 14:12:60 ", "none"},
      {"[[14:12:24] ", "none"},
      {"rx 14:12:24 ", "none"},
      {"2026-11-28", "none"},
      {"", "none"},
  };
  // More than six fraction digits, a dot with no digits, a one-digit hour, two blanks, an offset
  // without minutes, or an offset past ±14:00 each give none. An offset, with or without its
  // colon, is read only after the dashed ISO date.
  for (const auto& c : cases)
    EXPECT_EQ(TimeOfLine(c.lineStart), c.time) << '"' << c.lineStart << '"';
}

TEST(FrameTimeTest, TimesOfDayAloneCountTheDaysOverMidnight) {
  const struct {
    const char* lineStart;
    int day;  // counted from the log's first day
  } lines[] = {
      {"22:00:00 ", 0}, {"23:59:59.5 ", 0}, {"00:00:00.25 ", 1},  // a pass over midnight
      {"11:00:00 ", 1}, {"00:30:00 ", 1},  // back by less than twelve hours: the same day
      {"rx: ", -1},                        // no time, which leaves the count alone
      {"13:00:00 ", 1}, {"00:59:59 ", 2},   {"2026-11-28 14:12:24 ", -1},  // a dated line between
      {"01:00:00 ", 2},
  };
  std::string log;
  for (const auto& line : lines) log += std::string(line.lineStart) + "telemetry data:1\r\n";
  // Each line carries the frame "1", so there is one frame per line, ten in all. The time of day
  // after the dated line still counts on from the 00:59:59 before it, staying on day 2.
  const FrameStore store = ScanBytes(log);
  ASSERT_EQ(store.FrameCount(), std::size(lines));
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    // Lines with day -1 carry no time of day of their own: one has no time and one is dated.
    if (lines[i].day < 0) continue;
    const FrameTime time = store.Time(i + 1);
    EXPECT_EQ(time.Kind(), TimeKind::TimeOfDay) << lines[i].lineStart;
    // A time of day keeps its day count in its microseconds; e.g. 00:00:00.25 on day 1 is
    // kMicrosPerDay + 250000.
    EXPECT_EQ(time.Micros(),
              lines[i].day * FrameTime::kMicrosPerDay + ReadLineTime(lines[i].lineStart).Micros())
        << lines[i].lineStart;
    // TimeText leaves out the day count, so adding the trailing blank gives back the line start.
    EXPECT_EQ(TimeText(time) + " ", lines[i].lineStart) << "shown as written";
  }
}

TEST(FrameTimeTest, MicrosecondsCountFrom1970AndNoneIsNaT) {
  EXPECT_EQ(ReadLineTime("1970-01-01T00:00:00Z").Micros(), 0);
  // Times before 1970 count negative: half a second before midnight is -500000.
  EXPECT_EQ(ReadLineTime("1969-12-31 23:59:59.5").Micros(), -500'000);
  EXPECT_EQ(ReadLineTime("2026-11-28T14:12:24.25Z").Micros(), 1'795'875'144'250'000);
  // A date given without Z or an offset is of kind Station, even in year 1.
  EXPECT_EQ(ReadLineTime("0001-01-01 00:00:00").Kind(), TimeKind::Station);
  EXPECT_EQ(TimeText(ReadLineTime("9999-12-31T23:59:59.999999Z")), "9999-12-31T23:59:59.999999Z");
  // Text with no time form gives kNoTime as its microseconds.
  EXPECT_EQ(ReadLineTime("x").Micros(), FrameTime::kNoTime);
  EXPECT_EQ(FrameTime().Kind(), TimeKind::None);
}

TEST(FrameTimeTest, ASpanRunsFromTheEarliestDateToTheLatest) {
  TimeSpan span;
  for (const char* lineStart : {"14:00:00", "2026-11-28 14:12:24", "rx", "2026-11-27 23:00:00.5",
                                "2026-11-28 02:00:00", "23:00:00"})
    span.Add(ReadLineTime(lineStart));
  EXPECT_EQ(TimeText(span.First()), "2026-11-27T23:00:00.5");
  EXPECT_EQ(TimeText(span.Last()), "2026-11-28T14:12:24");
  // A span with nothing added is empty.
  EXPECT_TRUE(TimeSpan().Empty());
}

}  // namespace
}  // namespace tolvane
