#include "chart/chart_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/result_memo.h"
#include "test_logs.h"

namespace tolvane {
namespace {

using testing::StoreOfValues;

void Show(ChartGrid& grid, const std::shared_ptr<FrameStore>& store) {
  grid.SetColumn(ChannelValues(store, 0), FrameKeys(store));
}

TEST(ChartGridTest, StartsWithoutRowsAndDrawsAnEmptyPlot) {
  ChartGrid grid;
  EXPECT_EQ(grid.RowCount(), 0u);
  grid.Redraw();
  EXPECT_TRUE(grid.DrawnLine().empty());
}

// A cell is the value's text as the main window writes it, made from the column when asked; a
// row's label is its frame's number.
TEST(ChartGridTest, ReadsEachCellAsTheValuesTextWithTheGridsSeparator) {
  const struct {
    char separator;
    float value;
    const char* text;
  } cases[] = {
      {'.', 12.3f, "12.3"}, {',', 12.3f, "12,3"},        {'.', -4.0f, "-4"},
      {',', 1e7f, "1E+07"}, {',', -2.5e-5f, "-2,5E-05"},
  };
  for (const auto& c : cases) {
    const auto store = StoreOfValues({7, c.value});
    ChartGrid grid;
    grid.SetDecimalSeparator(c.separator);
    Show(grid, store);
    EXPECT_EQ(grid.RowCount(), 2u);
    EXPECT_EQ(grid.CellValue(2), c.value) << c.text;
    EXPECT_EQ(grid.CellText(2), c.text);
    EXPECT_EQ(grid.RowLabel(2), " 2");
  }
}

// Many rows over several of the store's chunks, so that pixel columns straddle the chunks' ends.
TEST(ChartGridTest, ThinsManyRowsToThePixelsButKeepsEveryExtreme) {
  constexpr std::size_t kRows = 100000;
  std::vector<float> values(kRows, 1.0f);
  values[123 - 1] = std::numeric_limits<float>::quiet_NaN();
  values[5000 - 1] = 9;
  values[60000 - 1] = std::numeric_limits<float>::infinity();
  values[60001 - 1] = -std::numeric_limits<float>::infinity();
  values[77777 - 1] = -3;
  values[kRows - 1] = 12;  // the last row of the last pixel column
  const auto store = StoreOfValues(values);
  ChartGrid grid;
  grid.resize(617, 297);
  Show(grid, store);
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
  EXPECT_EQ(grid.RowLabel(kRows), " 100000");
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

}  // namespace
}  // namespace tolvane
