#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "chart/chart_grid.h"
#include "chart_mouse.h"
#include "test_logs.h"

namespace tolvane {

void PrintTo(const VisibleRange& range, std::ostream* out) {
  *out << "rows " << range.firstRow << " to " << range.lastRow << ", values " << range.lowValue
       << " to " << range.highValue;
}

namespace {

using testing::AppendValues;
using testing::StoreOfValues;
using testing::TurnWheel;

// A chart on the screen whose row r holds r times a step, drawn.
class ChartViewTest : public ::testing::Test {
 protected:
  ChartViewTest() {
    grid_.resize(617, 297);
    grid_.show();
    Fill(10, 10);
  }

  // Rows 1 to `rows` hold the values `step`, 2 * `step`, ...
  static std::vector<float> Steps(std::size_t first, std::size_t last, std::size_t step) {
    std::vector<float> values;
    for (std::size_t row = first; row <= last; ++row)
      values.push_back(static_cast<float>(row * step));
    return values;
  }
  void FillWithoutDrawing(std::size_t rows, std::size_t step) {
    store_ = StoreOfValues(Steps(1, rows, step));
    grid_.SetColumn(ChannelValues(store_, 0), FrameKeys(store_));
  }
  void Fill(std::size_t rows, std::size_t step) {
    FillWithoutDrawing(rows, step);
    grid_.Redraw();
  }

  // The plot takes the mouse; it fills the chart, so positions in either are the same.
  QWidget* Plot() { return &grid_.Plot(); }
  QPoint At(double row, double value = 50) const { return grid_.PositionOf(row, value).toPoint(); }
  void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(Plot(), button, modifiers, from);
    QTest::mouseMove(Plot(), (from + to) / 2);
    QTest::mouseMove(Plot(), to);
    QTest::mouseRelease(Plot(), button, modifiers, to);
  }
  void Drag(double fromRow, double toRow) { Drag(At(fromRow), At(toRow)); }
  // How far one pixel reaches along the rows and along the values.
  double RowsPerPixel() const {
    return std::abs(grid_.Plot().xAxis->pixelToCoord(1) - grid_.Plot().xAxis->pixelToCoord(0));
  }
  double ValuesPerPixel() const {
    return std::abs(grid_.Plot().yAxis->pixelToCoord(1) - grid_.Plot().yAxis->pixelToCoord(0));
  }

  std::shared_ptr<FrameStore> store_;
  ChartGrid grid_;
};

std::size_t LastRow(const QSignalSpy& spy) {
  return spy.isEmpty() ? 0 : spy.last().at(0).value<std::size_t>();
}

VisibleRange LastRange(const QSignalSpy& spy) {
  return spy.isEmpty() ? VisibleRange{} : spy.last().at(0).value<VisibleRange>();
}

TEST_F(ChartViewTest, TellsTheRowUnderTheMouseAndTheRowClicked) {
  QSignalSpy hovered(&grid_, &ChartGrid::rowHovered);
  QSignalSpy clicked(&grid_, &ChartGrid::rowClicked);

  const struct {
    double row;
    std::size_t hovered;  // 0: none
  } moves[] = {{1, 1}, {1.4, 1}, {4.6, 5}, {10.45, 10}, {-5, 0}, {3, 3}};
  for (const auto& move : moves) {
    QTest::mouseMove(Plot(), move.row < 0 ? QPoint(1, 1) : At(move.row));
    EXPECT_EQ(LastRow(hovered), move.hovered) << move.row;
  }
  EXPECT_EQ(hovered.count(), 5);  // once per change of row
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(Plot(), &leave);
  EXPECT_EQ(LastRow(hovered), 0u);

  QTest::mouseClick(Plot(), Qt::LeftButton, {}, At(7.2));
  QTest::mouseClick(Plot(), Qt::RightButton, {}, At(8));
  QTest::mouseClick(Plot(), Qt::LeftButton, {}, QPoint(1, 1));  // beside the rows
  Drag(2, 6);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(LastRow(clicked), 7u);
}

TEST_F(ChartViewTest, KeepsTheViewTheUserOrTheCodeChoseUntilTheRowsChange) {
  const VisibleRange whole = grid_.Visible();
  EXPECT_EQ(whole.firstRow, 0.5);
  EXPECT_EQ(whole.lastRow, 10.5);
  QSignalSpy told(&grid_, &ChartGrid::visibleRangeChanged);

  Drag(2, 6);
  const VisibleRange dragged = grid_.Visible();
  EXPECT_NEAR(dragged.firstRow, 2, RowsPerPixel());
  EXPECT_EQ(LastRange(told), dragged);
  grid_.Redraw();
  EXPECT_EQ(grid_.Visible(), dragged);

  const VisibleRange zoomed{3, 6, 0, 200};
  grid_.SetVisibleRange(zoomed);
  EXPECT_EQ(LastRange(told), zoomed);
  const qsizetype toldSoFar = told.count();
  grid_.Redraw();
  EXPECT_EQ(grid_.Visible(), zoomed);
  EXPECT_EQ(told.count(), toldSoFar);
  EXPECT_EQ(grid_.DrawnLine(), (std::vector<QPointF>{{3, 30}, {4, 40}, {5, 50}, {6, 60}}));

  // New values and a new row count are shown whole, and told once.
  Fill(10, 20);
  EXPECT_EQ(grid_.Visible().firstRow, 0.5);
  EXPECT_EQ(grid_.Visible().lastRow, 10.5);
  EXPECT_LT(grid_.Visible().lowValue, 20);
  EXPECT_GT(grid_.Visible().highValue, 200);
  EXPECT_EQ(told.count(), toldSoFar + 1);
  EXPECT_EQ(LastRange(told), grid_.Visible());
  Fill(4, 10);
  EXPECT_EQ(grid_.Visible().lastRow, 4.5);

  // A view set after new rows and before they are drawn is the one they are drawn in.
  FillWithoutDrawing(8, 10);
  grid_.SetVisibleRange(zoomed);
  grid_.Redraw();
  EXPECT_EQ(grid_.Visible(), zoomed);
}

TEST_F(ChartViewTest, AddedRowsKeepAChosenViewUnlessItShowedTheLastRow) {
  const struct {
    const char* what;
    std::optional<VisibleRange> chosen;  // none: every row shown
    VisibleRange after;                  // adding 5 rows to 10
  } cases[] = {
      {"every row", std::nullopt, {0.5, 15.5, 0, 0}},
      {"rows in the middle", VisibleRange{3, 6, 0, 200}, {3, 6, 0, 200}},
      {"the last rows", VisibleRange{6, 10.5, 0, 200}, {11, 15.5, 0, 200}},
  };
  for (const auto& c : cases) {
    Fill(10, 10);
    if (c.chosen) grid_.SetVisibleRange(*c.chosen);
    QSignalSpy told(&grid_, &ChartGrid::visibleRangeChanged);
    AppendValues(*store_, Steps(11, 15, 10));
    grid_.GrowColumn(ChannelValues(store_, 0), FrameKeys(store_));
    grid_.Redraw();
    const VisibleRange view = grid_.Visible();
    EXPECT_EQ(view.firstRow, c.after.firstRow) << c.what;
    EXPECT_EQ(view.lastRow, c.after.lastRow) << c.what;
    if (c.chosen) {
      EXPECT_EQ(view, c.after) << c.what;
    } else {
      EXPECT_GT(view.highValue, 150) << c.what << ": the values of every row in view";
    }
    EXPECT_EQ(told.count(), c.chosen == c.after ? 0 : 1) << c.what;
    EXPECT_EQ(grid_.CellValue(3), 30) << c.what;
    EXPECT_EQ(grid_.CellValue(15), 150) << c.what;
    EXPECT_EQ(grid_.RowLabel(15), " 15") << c.what;
  }
}

// The whole view of the fixture's rows: every row, and the values 10 to 100 with a margin of a
// twentieth of their span.
const VisibleRange kWhole{0.5, 10.5, 5.5, 104.5};

TEST_F(ChartViewTest, TheWheelZoomsTheRowsAroundTheCursorAndWithCtrlTheValues) {
  const QPoint cursor = At(3, 40);
  const double rowAtCursor = grid_.Plot().xAxis->pixelToCoord(cursor.x());
  const double valueAtCursor = grid_.Plot().yAxis->pixelToCoord(cursor.y());
  const struct {
    int steps;
    Qt::KeyboardModifiers modifiers;
    double rows;    // how many rows are in view afterwards
    double values;  // the span of the values in view afterwards
  } turns[] = {
      {2, {}, 10 * 0.85 * 0.85, 99},
      {1, {}, 10 * 0.85 * 0.85 * 0.85, 99},
      {1, Qt::ControlModifier, 10 * 0.85 * 0.85 * 0.85, 99 * 0.85},
      {-2, Qt::ControlModifier, 10 * 0.85 * 0.85 * 0.85, 99 / 0.85},
      {-1, {}, 10 * 0.85 * 0.85, 99 / 0.85},
  };
  for (const auto& turn : turns) {
    TurnWheel(Plot(), cursor, turn.steps, turn.modifiers);
    const VisibleRange view = grid_.Visible();
    EXPECT_NEAR(view.lastRow - view.firstRow, turn.rows, 1e-9) << turn.steps;
    EXPECT_NEAR(view.highValue - view.lowValue, turn.values, 1e-9) << turn.steps;
    // What stood under the cursor still does.
    EXPECT_NEAR(grid_.Plot().xAxis->pixelToCoord(cursor.x()), rowAtCursor, 1e-9);
    EXPECT_NEAR(grid_.Plot().yAxis->pixelToCoord(cursor.y()), valueAtCursor, 1e-9);
  }

  // The rows never go beyond every row nor below two.
  TurnWheel(Plot(), cursor, -20);
  EXPECT_EQ(grid_.Visible().firstRow, 0.5);
  EXPECT_EQ(grid_.Visible().lastRow, 10.5);
  TurnWheel(Plot(), cursor, 40);
  EXPECT_NEAR(grid_.Visible().lastRow - grid_.Visible().firstRow, 2, 1e-9);
}

TEST_F(ChartViewTest, ALeftDragZoomsToItsBox) {
  const double rowPixel = RowsPerPixel();
  const double valuePixel = ValuesPerPixel();
  Drag(At(3, 80), At(6, 20));
  VisibleRange view = grid_.Visible();
  EXPECT_NEAR(view.firstRow, 3, rowPixel);
  EXPECT_NEAR(view.lastRow, 6, rowPixel);
  EXPECT_NEAR(view.lowValue, 20, valuePixel);
  EXPECT_NEAR(view.highValue, 80, valuePixel);

  // A box of hardly any height zooms the rows alone.
  const VisibleRange before = grid_.Visible();
  Drag(At(3.5, 50), At(5.5, 50) + QPoint(0, 2));
  view = grid_.Visible();
  EXPECT_NEAR(view.firstRow, 3.5, RowsPerPixel());
  EXPECT_NEAR(view.lastRow, 5.5, RowsPerPixel());
  EXPECT_EQ(view.lowValue, before.lowValue);
  EXPECT_EQ(view.highValue, before.highValue);
}

TEST_F(ChartViewTest, ARightOrMiddleOrShiftLeftDragMovesTheView) {
  const struct {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  } drags[] = {{Qt::RightButton, {}}, {Qt::MiddleButton, {}}, {Qt::LeftButton, Qt::ShiftModifier}};
  for (const auto& drag : drags) {
    grid_.SetVisibleRange({3, 6, 20, 80});
    // The point at row 5, value 40 is dragged to where row 4, value 50 was (to the pixel).
    Drag(At(5, 40), At(4, 50), drag.button, drag.modifiers);
    const VisibleRange view = grid_.Visible();
    EXPECT_NEAR(view.firstRow, 4, RowsPerPixel()) << drag.button;
    EXPECT_NEAR(view.lastRow - view.firstRow, 3, 1e-9) << drag.button;
    EXPECT_NEAR(view.lowValue, 10, ValuesPerPixel()) << drag.button;
    EXPECT_NEAR(view.highValue - view.lowValue, 60, 1e-9) << drag.button;
  }

  // Beyond the last row the view stops.
  Drag(At(5), At(1), Qt::RightButton);
  EXPECT_EQ(grid_.Visible().lastRow, 10.5);
  EXPECT_NEAR(grid_.Visible().firstRow, 7.5, 1e-9);
}

TEST_F(ChartViewTest, ADoubleClickOrHomeShowsEveryRowAndEveryValue) {
  grid_.SetVisibleRange({3, 6, 20, 80});
  QTest::mouseDClick(Plot(), Qt::LeftButton, {}, At(4));
  QTest::mouseRelease(Plot(), Qt::LeftButton, {}, At(4));
  EXPECT_EQ(grid_.Visible(), kWhole);

  grid_.SetVisibleRange({3, 6, 20, 80});
  QTest::keyClick(Plot(), Qt::Key_Home);
  EXPECT_EQ(grid_.Visible(), kWhole);
}

// Zoomed in, the line is thinned over the rows in view: a thousand of a hundred thousand rows
// are drawn every one.
TEST_F(ChartViewTest, DrawsEveryRowOfAThousandInViewOfManyMore) {
  Fill(100000, 3);
  EXPECT_LT(grid_.DrawnLine().size(), 4u * 617);
  grid_.SetVisibleRange({50000.5, 51000.5, 0, 300000});
  const std::vector<QPointF>& line = grid_.DrawnLine();
  ASSERT_GE(line.size(), 1000u);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const double row = line[0].x() + static_cast<double>(i);
    ASSERT_EQ(line[i], QPointF(row, 3 * row)) << i;
  }
  EXPECT_LE(line.front().x(), 50001);
  EXPECT_GE(line.back().x(), 51000);
}

}  // namespace
}  // namespace tolvane
