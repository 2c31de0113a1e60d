/*
 * Drives FrameTableModel over a FrameStore of six hand-made frames, checking cell and header text,
 * stable sorting with missing values last, filter texts read by ReadFilterText, marking against
 * limits, frames added while following, and rows copied as CSV. Rows are recognised by column 0,
 * the 1-based frame number, so each expected order is a list of frame numbers.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QIcon>
#include <QStringList>
#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "frame_table/frame_table_model.h"
#include "model/frame_filter.h"
#include "model/frame_store.h"
#include "scan/csv_rows.h"
#include "ui/common/limit_colours.h"

namespace tolvane {
namespace {

// A reading that is not a number: it is shown as "nan", sorts last and passes no comparison.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// seconds counts whole seconds from the Unix epoch. raw is at most 29 bytes here, because
// RawLength holds its size in one byte.
struct Frame {
  float solarCharge;
  float battery1;
  std::int64_t seconds;  // -1: no time
  std::string raw;
};

// Six frames whose columns hold equal values, values that are not numbers, no times, raw texts
// alike in their first eight bytes and texts too short for status bytes.
const std::string kPadding(16, '0');
const std::vector<Frame> kFrames = {
    {100, 12.5f, 300, "aaaaaaaaaB" + kPadding + "\x05\xFF\x10"},
    {200, kNaN, -1, "aaaaaaaaaA" + kPadding + std::string("\x05\x00\x10", 3)},
    {300, 11, 100, "abc"},
    {400, 12.5f, 300, "aaaaaaaaaB" + kPadding + "\x05\xFF\x10"},
    {500, 0, 200, "b" + std::string(25, '1') + "\x7F\x7F\x7F"},
    {600, -0.0f, -1, "aaaaaaaaaB"},
};

// A time is set only for a non-negative seconds value, scaled to microseconds; -1 leaves the frame
// without a time.
FrameRecord Record(const Frame& frame) {
  FrameRecord record;
  record.Values[0] = frame.solarCharge;
  record.Values[1] = frame.battery1;
  if (frame.seconds >= 0)
    record.Time = FrameTime(TimeKind::Utc, frame.seconds * FrameTime::kMicrosPerSecond, 0);
  record.RawLength = static_cast<std::uint8_t>(frame.raw.size());
  std::copy(frame.raw.begin(), frame.raw.end(), record.RawBytes.begin());
  return record;
}

// Frames are appended in list order, so the n-th frame of the list is shown with number n.
FrameStore Store(const std::vector<Frame>& frames) {
  FrameStore store;
  for (const Frame& frame : frames) store.Append(Record(frame));
  return store;
}

// Column 0 of every row, in the order shown, so a sort or filter reads as a sequence such as "5 6
// 3 1 4 2".
QString Numbers(const FrameTableModel& model) {
  QStringList numbers;
  for (int row = 0; row < model.rowCount(); ++row)
    numbers.push_back(model.data(model.index(row, 0), Qt::DisplayRole).toString());
  return numbers.join(' ');
}

class FrameTableTest : public ::testing::Test {
 protected:
  // store_ is declared before model_, so it is built before, and destroyed after, the model that
  // is given its address.
  void SetUp() override { model_.SetFrames(&store_); }
  FrameStore store_ = Store(kFrames);
  FrameTableModel model_;
};

// With ',' as separator, 12.5 shows as "12,5". The seventeen columns are frame, time, eleven
// channels, three status bytes and raw. Frame 2's status bytes 0x05 and 0x00 show as "5" and "0",
// while frame 3 is too short and shows nothing. In the raw column, control bytes become their
// Unicode Control Pictures, so 0x05 shows as U+2405 and 0x7F as U+2421.
TEST_F(FrameTableTest, ShowsEveryColumnInTheWindowsTextForms) {
  model_.SetDecimalSeparator(',');
  ASSERT_EQ(model_.columnCount(), 17);
  ASSERT_EQ(model_.rowCount(), 6);
  QStringList headers;
  for (int column = 0; column < model_.columnCount(); ++column)
    headers.push_back(model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  EXPECT_EQ(headers.join('|').toStdString(),
            "frame|time|Solar Charge [mA]|Battery 1 [V]|Battery 2 [V]|Alkaline Battery [V]|"
            "internal Temp 1 [°C]|internal Temp 2 [°C]|internal Temp 3 [°C]|internal Temp 4 [°C]|"
            "internal Temp 5 [°C]|internal Temp 6 [°C]|internal Temp 7 [°C]|status 1|status 2|"
            "status 3|raw");
  const auto text = [&](int row, int column) {
    return model_.data(model_.index(row, column), Qt::DisplayRole).toString();
  };
  EXPECT_EQ(text(0, 0), "1");
  EXPECT_EQ(text(0, 1), "1970-01-01T00:05:00Z");
  EXPECT_EQ(text(1, 1), "");
  EXPECT_EQ(text(0, 3), "12,5");
  EXPECT_EQ(text(1, 3), "nan");
  EXPECT_EQ(text(1, 13), "5");
  EXPECT_EQ(text(1, 14), "0");
  EXPECT_EQ(text(2, 13), "");
  EXPECT_EQ(text(1, 16), QString::fromUtf8("aaaaaaaaaA" + kPadding + "\u2405\u2400\u2410"));
  EXPECT_EQ(text(4, 16), QString::fromUtf8("b" + std::string(25, '1') + "\u2421\u2421\u2421"));
}

// When no frame has a time, the time column goes, so column 2 is Battery 1 and sorts in the same
// order as column 3 does when times are present.
TEST_F(FrameTableTest, WithoutTimesHasNoTimeColumn) {
  std::vector<Frame> frames = kFrames;
  for (Frame& frame : frames) frame.seconds = -1;
  const FrameStore store = Store(frames);
  model_.SetFrames(&store);
  EXPECT_EQ(model_.columnCount(), 16);
  EXPECT_EQ(model_.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Solar Charge [mA]");
  model_.sort(2, Qt::AscendingOrder);  // Battery 1
  EXPECT_EQ(Numbers(model_), "5 6 3 1 4 2");
}

// Equal values keep frame order in either direction; values that are not numbers, frames
// without time and status bytes the raw text does not reach come last in either direction.
TEST_F(FrameTableTest, SortsEveryColumnKindStablyWithMissingValuesLast) {
  struct Case {
    int column;
    Qt::SortOrder order;
    const char* numbers;
  };
  // By time, frames 3 and 5 (100 s and 200 s) come first, then 1 and 4 (300 s) in frame order in
  // both directions, then 2 and 6, which have no time. Status 1 is 0x05 for frames 1, 2 and 4 and
  // 0x7F for frame 5, with 3 and 6 last. Raw compares byte by byte, a shorter prefix first, so
  // "aaaaaaaaaA…" comes before "aaaaaaaaaB", which comes before "aaaaaaaaaB000…".
  const Case cases[] = {
      {0, Qt::AscendingOrder, "1 2 3 4 5 6"},   {0, Qt::DescendingOrder, "6 5 4 3 2 1"},
      {1, Qt::AscendingOrder, "3 5 1 4 2 6"},   {1, Qt::DescendingOrder, "1 4 5 3 2 6"},
      {3, Qt::AscendingOrder, "5 6 3 1 4 2"},   {3, Qt::DescendingOrder, "1 4 3 5 6 2"},
      {13, Qt::AscendingOrder, "1 2 4 5 3 6"},  {13, Qt::DescendingOrder, "5 1 2 4 3 6"},
      {14, Qt::AscendingOrder, "2 5 1 4 3 6"},  {16, Qt::AscendingOrder, "2 6 1 4 3 5"},
      {16, Qt::DescendingOrder, "5 3 1 4 6 2"},
  };
  for (const Case& c : cases) {
    model_.sort(c.column, c.order);
    EXPECT_EQ(Numbers(model_).toStdString(), c.numbers)
        << "column " << c.column << (c.order == Qt::AscendingOrder ? " ascending" : " descending");
  }
}

// A filter text and the frames it shows.
struct FilterCase {
  const char* text;
  const char* numbers;
};

// Applies each text, read with the model's limits, and compares the frames shown.
void ExpectFramesShown(FrameTableModel& model, std::span<const FilterCase> cases, char separator) {
  for (const FilterCase& c : cases) {
    const FilterText read = ReadFilterText(c.text, separator, model.LimitsSet());
    ASSERT_EQ(read.error.kind, FilterTextError::Kind::None) << c.text;
    model.SetFilter(read.filter);
    EXPECT_EQ(Numbers(model).toStdString(), c.numbers) << c.text;
  }
}

// Channel names match regardless of case and with or without their unit, "≤" and "≥" stand for
// "<=" and ">=", and with ',' given, both "12,5" and "12.5" are read. Frame 2's NaN passes
// nothing, frame 6's -0 passes "> -1E-3", and "between" includes both ends, so "between 0 and 11"
// keeps frames 3, 5 and 6.
TEST(FilterTextTest, ReadsEachComparisonJoinedByAnd) {
  const FilterCase cases[] = {
      {"", "1 2 3 4 5 6"},
      {"Battery 1 < 12,5", "3 5 6"},
      {"battery 1 <= 11", "3 5 6"},
      {"Battery 1 \u2264 0", "5 6"},
      {"Battery 1 = 12.5", "1 4"},
      {"Battery 1 >= 11", "1 3 4"},
      {"Battery 1 \u2265 12,5", "1 4"},
      {"Battery 1 > -1E-3", "1 3 4 5 6"},
      {"Battery 1 between 0 and 11", "3 5 6"},
      {"Battery 1 between 12.5 and 12.5", "1 4"},
      {"Solar Charge [mA] > 150 and Battery 1 between 11 and 12.5", "3 4"},
      {"  Solar Charge>=200 AND Solar Charge<=400  and Battery 1 = 11 ", "3"},
  };
  const FrameStore store = Store(kFrames);
  FrameTableModel model;
  model.SetFrames(&store);
  ExpectFramesShown(model, cases, ',');
}

TEST(FilterTextTest, RefusesImpossibleTextsSayingWhereAndWhy) {
  using Kind = FilterTextError::Kind;
  struct Case {
    const char* text;
    Kind kind;
    std::size_t offset;
  };
  // offset is the byte where reading stopped: 10 at "~", 12 at the number, 20 at the "2" where
  // "and" was due, 24 at the smaller second bound, 14 at "or", 17 at the end after a final "and",
  // and 18 at the start of the comparison naming limits. "Battery 10" matches no channel. Without
  // the limits argument, any "out of limits" is NoLimits.
  const Case cases[] = {
      {"Battery 9 < 1", Kind::NoChannel, 0},
      {"Battery 1 ~ 1", Kind::NoComparison, 10},
      {"Battery 1 < x", Kind::NotANumber, 12},
      {"Battery 1 < 1,2,3", Kind::NotANumber, 12},
      {"Battery 1 < nan", Kind::NotANumber, 12},
      {"Battery 1 < 1e", Kind::NotANumber, 12},
      {"Battery 1 between 1 2", Kind::NoAnd, 20},
      {"Battery 1 between 5 and 1", Kind::ReversedBetween, 24},
      {"Battery 1 < 1 or Battery 2 > 1", Kind::Trailing, 14},
      {"Battery 1 < 1 and", Kind::NoChannel, 17},
      {"Battery 10 < 1", Kind::NoChannel, 0},
      {"out of limits", Kind::NoLimits, 0},
      {"Battery 1 < 1 and Battery 2 out of limits", Kind::NoLimits, 18},
  };
  for (const Case& c : cases) {
    const FilterText read = ReadFilterText(c.text, ',');
    EXPECT_EQ(read.error.kind, c.kind) << c.text;
    EXPECT_EQ(read.error.offset, c.offset) << c.text;
    EXPECT_TRUE(read.filter.Empty()) << c.text;
  }
}

// "out of limits" lets through the frames whose channel (any, or the one named) is yellow or
// red; the rows shown follow the limits as they change.
TEST_F(FrameTableTest, FiltersFramesOutOfLimitsAsTheLimitsChange) {
  // Battery 1 is yellow outside 5 to 12, so frames 1 and 4 (12.5) and frames 5 and 6 (0 and -0)
  // are out, but NaN frame 2 is not. Solar Charge is red above 250, which puts frames 3 to 6 out.
  // "Any channel" gives the union, 1 3 4 5 6.
  Limits limits{};
  limits[1][Bound::YellowLow] = 5;
  limits[1][Bound::YellowHigh] = 12;
  limits[0][Bound::RedHigh] = 250;
  model_.SetLimits(limits);
  ASSERT_TRUE(model_.LimitsSet());
  const FilterCase cases[] = {
      {"out of limits", "1 3 4 5 6"},
      {"Battery 1 out of limits", "1 4 5 6"},
      {"solar charge [mA]  OUT  of Limits", "3 4 5 6"},
      {"Battery 1 out of limits and Solar Charge out of limits", "4 5 6"},
      {"out of limits and Solar Charge < 350", "1 3"},
  };
  ExpectFramesShown(model_, cases, '.');
  // The last filter, out of limits and Solar Charge < 350, stays in force. Without limits it shows
  // no row; once only Battery 1's bounds are back, it keeps frame 1 alone.
  model_.SetLimits({});
  EXPECT_FALSE(model_.LimitsSet());
  EXPECT_EQ(model_.rowCount(), 0) << "without limits nothing is out of them";
  limits[0] = {};
  model_.SetLimits(limits);
  EXPECT_EQ(Numbers(model_), "1");
}

// A channel's cell out of limits is bold in the limit's colour, with an arrow of its own for
// each state, and tells its state in its tooltip and to a screen reader.
TEST_F(FrameTableTest, CellsOutOfLimitsShowTheirStateBesidesTheirColour) {
  // Because these frames have times, column 2 is Solar Charge and column 3 is Battery 1. Frame 5's
  // 500 is above the red 450 and its 0 is below the yellow 5, while frame 1's 12.5 is above the
  // yellow 12.
  Limits limits{};
  limits[0][Bound::RedHigh] = 450;
  limits[1][Bound::YellowLow] = 5;
  limits[1][Bound::YellowHigh] = 12;
  model_.SetLimits(limits);
  const struct {
    int row;
    int column;  // the frame, the time, then the channels
    QString state;
    QColor colour;
  } cells[] = {
      {0, 2, "", {}},
      {0, 3, "yellow limit, too high", YellowLimitColour()},
      {1, 3, "", {}},  // not a number
      {4, 2, "red limit, too high", RedLimitColour()},
      {4, 3, "yellow limit, too low", YellowLimitColour()},
  };
  std::set<qint64> arrows;
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.state.toStdString());
    const QModelIndex index = model_.index(cell.row, cell.column);
    EXPECT_EQ(model_.data(index, Qt::ToolTipRole).toString(), cell.state);
    EXPECT_EQ(model_.data(index, Qt::AccessibleDescriptionRole).toString(), cell.state);
    EXPECT_EQ(model_.data(index, Qt::ForegroundRole).value<QColor>(), cell.colour);
    EXPECT_EQ(model_.data(index, Qt::FontRole).value<QFont>().bold(), !cell.state.isEmpty());
    const QIcon arrow = model_.data(index, Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(arrow.isNull(), cell.state.isEmpty());
    if (!arrow.isNull()) arrows.insert(arrow.cacheKey());
  }
  EXPECT_EQ(arrows.size(), 3u);
  model_.SetLimits({});
  EXPECT_FALSE(model_.data(model_.index(4, 2), Qt::ForegroundRole).isValid());
}

// Frames a followed log gains take their places in the sort and the filter in force, and a
// last frame read again leaves its old place.
TEST_F(FrameTableTest, FollowedFramesKeepTheSortAndTheFilter) {
  // Battery 1 > 5 with the descending sort leaves 12.5, 12.5 and 11, which are frames 1, 4 and 3.
  model_.SetFilter(ReadFilterText("Battery 1 > 5", '.').filter);
  model_.sort(3, Qt::DescendingOrder);
  ASSERT_EQ(Numbers(model_), "1 4 3");
  // Frame 6, read again with Battery 1 at 12, now passes. Frame 7 (20) passes and goes first, and
  // frame 8 (1) is filtered out. FramesAdded is given 5, the store index of the replaced frame.
  store_.ReplaceLast(Record({600, 12, -1, "x"}));
  store_.Append(Record({700, 20, 50, "y"}));
  store_.Append(Record({800, 1, 60, "z"}));
  model_.FramesAdded(5);
  EXPECT_EQ(Numbers(model_), "7 1 4 6 3");
  EXPECT_EQ(model_.ShownCount(), 5u);
  EXPECT_EQ(model_.FrameCount(), 8u);
}

TEST_F(FrameTableTest, FollowedFramesWithoutSortOrFilterAreAddedRows) {
  // FramesAdded is given 6, the store index of the first new frame.
  store_.Append(Record({700, 20, 50, "y"}));
  model_.FramesAdded(6);
  EXPECT_EQ(Numbers(model_), "1 2 3 4 5 6 7");
}

TEST_F(FrameTableTest, RowsCopyAsTheExportWritesThem) {
  // Sorted by Battery 1 ascending, rows 0 and 5 are frames 5 and 2. The copy is the CSV header
  // followed by those frames in the order shown, each formatted by CsvRowFormatter with its frame
  // number; store_.Frame takes that number too.
  model_.sort(3, Qt::AscendingOrder);
  const std::string csv = model_.CsvOfRows({0, 5});
  CsvRowFormatter formatter;
  char row[CsvRowFormatter::kRowRoom];
  std::string expected = CsvHeader();
  expected.append(row, formatter.Format(row, 5, store_.Frame(5)));
  expected.append(row, formatter.Format(row, 2, store_.Frame(2)));
  EXPECT_EQ(csv, expected);
  // Frame 5 is at 200 s with Solar Charge 500 and Battery 1 at 0, and its row is preceded by a
  // CRLF.
  EXPECT_NE(csv.find("\r\n5,1970-01-01T00:03:20Z,500,0,"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
