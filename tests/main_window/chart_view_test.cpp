/*
 * Tests ChartGrid as a shown widget driven by simulated mouse input: hovering and clicking over
 * its plot, dragging the view, and how the visible range holds through redraws, refills and added
 * rows. The fixture sizes and shows the grid, then fills ten rows with ten times the row and draws
 * them. Each test watches the grid's signals through QSignalSpy, and LastRow and LastRange read
 * the first argument of the last emission. Mouse positions come from the grid's own PositionOf, so
 * a test can aim at a fractional row.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_grid.h"

namespace tolvane {

// Lets gtest print a VisibleRange by its rows and values when an EXPECT_EQ on two ranges fails.
void PrintTo(const VisibleRange& range, std::ostream* out) {
  *out << "rows " << range.firstRow << " to " << range.lastRow << ", values " << range.lowValue
       << " to " << range.highValue;
}

namespace {

// A chart on the screen whose row r holds r times a step, drawn.
class ChartViewTest : public ::testing::Test {
 protected:
  ChartViewTest() {
    grid_.resize(617, 297);
    grid_.show();
    // Row r holds 10r, so the whole view spans rows 0.5 to 10.5, as the view test checks.
    Fill(10, 10);
  }

  // Leaves the chart undrawn, so a test can set a view between new rows and the redraw that shows
  // them.
  void FillWithoutDrawing(std::size_t rows, std::size_t step) {
    grid_.SetRowCount(rows);
    for (std::size_t row = 1; row <= rows; ++row) {
      grid_.SetCurrentRow(row);
      grid_.SetCurrentColumn(1);
      grid_.SetCellData(std::to_string(row * step));
    }
  }
  void Fill(std::size_t rows, std::size_t step) {
    FillWithoutDrawing(rows, step);
    grid_.Redraw();
  }

  // The plot takes the mouse; it fills the chart, so positions in either are the same.
  QWidget* Plot() { return grid_.childAt(grid_.rect().center()); }
  // The value 50 only gives a height inside the plot; the tests go by row alone.
  QPoint At(double row) const { return grid_.PositionOf(row, 50).toPoint(); }
  // A left-button drag, here from row 2 to row 6, moves the view to earlier rows and is not
  // counted as a click.
  void Drag(double fromRow, double toRow) {
    QTest::mousePress(Plot(), Qt::LeftButton, {}, At(fromRow));
    QTest::mouseMove(Plot(), At(toRow));
    QTest::mouseRelease(Plot(), Qt::LeftButton, {}, At(toRow));
  }

  ChartGrid grid_;
};

std::size_t LastRow(const QSignalSpy& spy) {
  // 0 when nothing was signalled, the same value the hover test expects for no row.
  return spy.isEmpty() ? 0 : spy.last().at(0).value<std::size_t>();
}

VisibleRange LastRange(const QSignalSpy& spy) {
  // A default range when nothing was told.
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
  // Six moves give five signals, because the move from 1 to 1.4 stays on row 1.
  EXPECT_EQ(hovered.count(), 5);  // once per change of row
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(Plot(), &leave);
  EXPECT_EQ(LastRow(hovered), 0u);

  // Only the left click at 7.2 counts: the right click, the click beside the rows and the drag
  // leave the click count at 1 and the row at 7.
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
  EXPECT_LT(dragged.firstRow, whole.firstRow);
  EXPECT_EQ(LastRange(told), dragged);
  // A redraw keeps a dragged view.
  grid_.Redraw();
  EXPECT_EQ(grid_.Visible(), dragged);

  // Rows 3 to 6 and values 0 to 200.
  const VisibleRange zoomed{3, 6, 0, 200};
  grid_.SetVisibleRange(zoomed);
  EXPECT_EQ(LastRange(told), zoomed);
  const qsizetype toldSoFar = told.count();
  grid_.Redraw();
  EXPECT_EQ(grid_.Visible(), zoomed);
  // Redrawing an unchanged view signals nothing.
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
  // With four rows the view ends half a row past row 4.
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
    grid_.AddRows(5);
    for (std::size_t row = 11; row <= 15; ++row) {
      grid_.SetCurrentRow(row);
      grid_.SetCellData(std::to_string(row * 10));
    }
    grid_.Redraw();
    const VisibleRange view = grid_.Visible();
    EXPECT_EQ(view.firstRow, c.after.firstRow) << c.what;
    EXPECT_EQ(view.lastRow, c.after.lastRow) << c.what;
    if (c.chosen) {
      EXPECT_EQ(view, c.after) << c.what;
    } else {
      EXPECT_GT(view.highValue, 150) << c.what << ": the values of every row in view";
    }
    // Zero signals only when the view is unchanged; an empty optional never equals a range, so the
    // every-row case expects one.
    EXPECT_EQ(told.count(), c.chosen == c.after ? 0 : 1) << c.what;
    EXPECT_EQ(grid_.CellValue(3), 30) << c.what;
    EXPECT_EQ(grid_.CellValue(15), 150) << c.what;
    // Added rows get the same numbered labels as the rows before them.
    EXPECT_EQ(grid_.RowLabel(15), " 15") << c.what;
  }
}

}  // namespace
}  // namespace tolvane
