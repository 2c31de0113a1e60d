#include "chart/chart_grid.h"
#include "chart/frame_number_texts.h"
#include "chart/short_text.h"
#include "model/result_memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace tolvane {
namespace {

TEST(ChartGridTest, StartsWithoutRowsAndDrawsAnEmptyPlot) {
  ChartGrid grid;
  EXPECT_EQ(grid.RowCount(), 0u);
  grid.SetCellData("5");
  grid.Redraw();
  EXPECT_TRUE(grid.DrawnLine().empty());
}

TEST(ChartGridTest, ReadsEachCellTextWithTheGridsDecimalSeparator) {
  const struct {
    char separator;
    const char* text;
    float value;  // NaN: the cell has no data
  } cases[] = {
      {'.', "12.3", 12.3f}, {',', "12,3", 12.3f}, {',', "12.3", NAN},          {'.', "12,3", NAN},
      {'.', "-4", -4.0f},   {'.', "1E+07", 1e7f}, {',', "-2,5E-05", -2.5e-5f}, {'.', "0", 0.0f},
      {'.', "", NAN},       {'.', "12.3 ", NAN},  {'.', "abc", NAN},
  };
  for (const auto& c : cases) {
    ChartGrid grid;
    grid.SetDecimalSeparator(c.separator);
    grid.SetRowCount(1);
    grid.SetCurrentRow(1);
    grid.SetCurrentColumn(1);
    grid.SetCellData(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(grid.CellValue(1))) << c.text;
    } else {
      EXPECT_EQ(grid.CellValue(1), c.value) << c.text;
    }
  }
}

TEST(ChartGridTest, KeepsOneDataColumnAndLabelsEveryRow) {
  ChartGrid grid;
  grid.SetRowCount(3);
  for (std::size_t row = 1; row <= 3; ++row) {
    grid.SetCurrentRow(row);
    grid.SetCurrentColumn(1);
    grid.SetCellData(std::to_string(row * 10));
  }
  grid.SetCurrentRow(2);
  grid.SetRowLabel(" 2");
  grid.SetCurrentRow(3);
  grid.SetRowLabel("last");
  grid.SetCurrentColumn(2);
  grid.SetCellData("99");  // no second column: nothing changes
  grid.SetCurrentRow(4);
  grid.SetCurrentColumn(1);
  grid.SetCellData("99");  // no such row

  EXPECT_EQ(grid.CellValue(3), 30.0f);
  EXPECT_EQ(grid.RowLabel(1), " 1");
  EXPECT_EQ(grid.RowLabel(2), " 2");
  EXPECT_EQ(grid.RowLabel(3), "last");
  grid.Redraw();
  EXPECT_EQ(grid.DrawnLine(), (std::vector<QPointF>{{1, 10}, {2, 20}, {3, 30}}));

  grid.SetRowCount(2);  // a new row count starts the grid afresh
  EXPECT_TRUE(std::isnan(grid.CellValue(1)));
  EXPECT_EQ(grid.RowLabel(2), " 2");
}

TEST(ChartGridTest, ThinsManyRowsToThePixelsButKeepsEveryExtreme) {
  constexpr std::size_t kRows = 100000;
  ChartGrid grid;
  grid.resize(617, 297);
  grid.SetRowCount(kRows);
  grid.SetCurrentColumn(1);
  for (std::size_t row = 1; row <= kRows; ++row) {
    grid.SetCurrentRow(row);
    const char* text = "1";
    switch (row) {
      case 123:
        text = "x";
        break;
      case 5000:
        text = "9";
        break;
      case 60000:
        text = "inf";
        break;
      case 60001:
        text = "-inf";
        break;
      case 77777:
        text = "-3";
        break;
      case kRows:  // the last row of the last pixel column
        text = "12";
        break;
    }
    grid.SetCellData(text);
  }
  grid.Redraw();

  const std::vector<QPointF>& line = grid.DrawnLine();
  EXPECT_LE(line.size(), 4u * 617);
  const auto drawn = [&line](double value) {
    return std::any_of(line.begin(), line.end(), [value](QPointF p) { return p.y() == value; });
  };
  EXPECT_TRUE(drawn(9));
  EXPECT_TRUE(drawn(-3));
  EXPECT_TRUE(drawn(12));
  EXPECT_TRUE(drawn(1));
  EXPECT_TRUE(std::isinf(grid.CellValue(60000)));  // a cell can hold one, the line must not
  EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](QPointF p) { return !std::isinf(p.y()); }));
}

// Own labels are counted up row by row, and counting starts afresh for a row labelled out of
// turn. A few rows show what that must not lose: a label that names another row, in turn; a row
// labelled out of turn with the text that would come next in turn; a row given its own label
// again after another.
TEST(ChartGridTest, KeepsALabelNamingAnotherRowInTurnAndOutOfTurn) {
  const char* const inTurn[] = {" 1", " 3", " 3", "other", " 5"};  // row 2 names row 3
  const struct {
    std::size_t row;
    const char* label;
  } outOfTurn[] = {
      {2, " 6"},  // " 6" would come next in turn after row 5
      {3, " 4"},  // in turn after row 2 again, with the next row's text
      {4, " 4"},  // its own label again, after "other"
  };
  ChartGrid grid;
  grid.SetRowCount(5);
  for (std::size_t row = 1; row <= 5; ++row) {
    grid.SetCurrentRow(row);
    grid.SetRowLabel(inTurn[row - 1]);
  }
  for (const auto& relabel : outOfTurn) {
    grid.SetCurrentRow(relabel.row);
    grid.SetRowLabel(relabel.label);
  }
  const char* const expected[] = {" 1", " 6", " 4", " 4", " 5"};
  for (std::size_t row = 1; row <= 5; ++row) {
    EXPECT_EQ(grid.RowLabel(row), expected[row - 1]) << "row " << row;
  }
}

// The same over many rows, at every length of frame-number text up to six digits.
TEST(ChartGridTest, KeepsEveryLabelThatIsNotTheRowsOwn) {
  constexpr std::size_t kRows = 300000;
  ChartGrid grid;
  grid.SetRowCount(kRows);
  std::unordered_map<std::size_t, std::string> outOfTurn;
  const auto labelOf = [&outOfTurn](std::size_t row) {
    if (const auto label = outOfTurn.find(row); label != outOfTurn.end()) return label->second;
    if (row % 40000 == 7) return std::string("other");
    return FrameNumberText(row % 1000 == 500 ? row + 1 : row);
  };
  for (std::size_t row = 1; row <= kRows; ++row) {
    grid.SetCurrentRow(row);
    grid.SetCurrentColumn(1);
    grid.SetCellData(std::to_string(row % 1000));
    grid.SetRowLabel(labelOf(row));
    if (row % 99991 == 0) {
      outOfTurn[row - 5000] = FrameNumberText(row + 1);
      grid.SetCurrentRow(row - 5000);
      grid.SetRowLabel(labelOf(row - 5000));
    }
  }
  for (std::size_t row = 1; row <= kRows; ++row) {
    if (grid.CellValue(row) != static_cast<float>(row % 1000) ||
        grid.RowLabel(row) != QString::fromStdString(labelOf(row))) {
      FAIL() << "row " << row;
    }
  }
}

// Every key in one slot: each must still find its own result, the first half-table of keys
// computed once, the rest every time.
TEST(ResultMemoTest, KeepsClashingKeysApartAndComputesTheRestEachTime) {
  struct OneSlot {
    std::uint64_t operator()(int) const { return 0; }
  };
  ResultMemo<int, int, OneSlot, 8> memo;
  std::vector<int> computed(10, 0);
  for (int round = 0; round < 3; ++round) {
    for (int key = 0; key < 10; ++key) {
      const int result = memo.Get(key, [&](int k) {
        ++computed[k];
        return k * 100;
      });
      EXPECT_EQ(result, key * 100);
    }
  }
  EXPECT_EQ(computed, (std::vector<int>{1, 1, 1, 1, 3, 3, 3, 3, 3, 3}));
}

TEST(SameShortTextTest, TellsTextsApartByAnyByteAndByLength) {
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string text(length, '7');
    EXPECT_TRUE(SameShortText(text, std::string(text)));
    EXPECT_FALSE(SameShortText(text, text + "7"));
    for (std::size_t i = 0; i < length; ++i) {
      std::string other = text;
      other[i] = '8';
      EXPECT_FALSE(SameShortText(text, other)) << length << " " << i;
    }
  }
}

// Entry k of the frame list is the frame-number text of k + 1.
TEST(FrameNumberTextsTest, CountsAsTheFrameListReads) {
  FrameNumberTexts texts;
  for (std::uint64_t number = 1; number <= 123456; ++number) {
    const std::string_view text = texts.Next();
    if (text != FrameNumberText(number)) FAIL() << number << ": '" << text << "'";
  }
  // Starting at any entry, as the grid does for a row labelled out of turn: into a new digit,
  // and up to the largest number.
  for (const std::uint64_t entry :
       {std::uint64_t{1}, std::uint64_t{9}, std::uint64_t{99}, std::uint64_t{4711},
        std::uint64_t{999999}, std::uint64_t{9999999}, std::uint64_t{99999999},
        std::uint64_t{123456789999999}, std::uint64_t{1234567899999999},
        std::uint64_t{18446744073709551613u}}) {
    FrameNumberTexts from(entry);
    EXPECT_EQ(from.Next(), FrameNumberText(entry + 1));
    EXPECT_EQ(from.Next(), FrameNumberText(entry + 2));
  }
}

}  // namespace
}  // namespace tolvane
