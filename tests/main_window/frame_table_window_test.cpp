/*
 * Tests the Frame Table window opened from the main window. Its chosen row follows the main
 * window's frame and the other way round, and its filter field applies or refuses expressions.
 * Rows can be copied and exported as CSV, a followed log adds rows, a new log resets the view, and
 * limits enable the Out of Limits filters. Each test opens a numbered log through OpenTable, in
 * which frame k has a solar charge of k as the filters show, then works the window through Table,
 * Model, FilterField, FilterRefusal and ShownCount. The helpers read rows back as frame numbers
 * counted from one, so expected orders read as plain lists.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "chart/chart_explorer.h"
#include "chart/plot_explorer.h"
#include "colour_contrast.h"
#include "frame_table/frame_table_model.h"
#include "frame_table/frame_table_window.h"
#include "model/limits.h"
#include "ui/common/spoken_notice.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

class FrameTableWindowTest : public WindowTest {
 protected:
  // Opens a log with the given number of frames, then the table from its menu, and returns the
  // window the main window keeps.
  FrameTableWindow& OpenTable(std::size_t frames) {
    Open(WriteLog("pass.txt", NumberedLog(frames)));
    Action("MenuFrameTable")->trigger();
    FrameTableWindow* table = window_.FrameTable();
    EXPECT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    return *table;
  }
  // Finds a column by its header text. When none matches, the test is failed and column 0 is
  // returned, so the caller still has an index.
  static int ColumnNamed(FrameTableWindow& table, const QString& name) {
    const FrameTableModel& model = table.Model();
    for (int column = 0; column < model.columnCount(); ++column)
      if (model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == name)
        return column;
    ADD_FAILURE() << "no column " << name.toStdString();
    return 0;
  }
  // The frame numbers of the rows shown, in order.
  static QString Rows(FrameTableWindow& table) {
    QStringList numbers;
    for (int row = 0; row < table.Model().rowCount(); ++row)
      numbers.push_back(QString::number(table.Model().EntryOfRow(row) + 1));
    return numbers.join(' ');
  }
  static int SelectedRow(FrameTableWindow& table) {
    const QModelIndexList rows = table.Table().selectionModel()->selectedRows();
    // -1 when no row, or more than one row, is selected.
    return rows.size() == 1 ? rows.front().row() : -1;
  }
  static QString Spoken(FrameTableWindow& table) {
    return table.findChild<SpokenNotice*>()->Text();
  }
  static QString AccessibleName(QWidget& control) {
    return QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Name);
  }
  // The text is applied on Return, as a user would do it.
  void ApplyFilter(FrameTableWindow& table, const QString& text) {
    table.FilterField().setText(text);
    QTest::keyClick(&table.FilterField(), Qt::Key_Return);
  }
};

TEST_F(FrameTableWindowTest, ARowChosenIsTheMainWindowsFrameAndBack) {
  FrameTableWindow& table = OpenTable(12);
  EXPECT_EQ(Find<QAction>("MenuFrameTable")->text(), "&Frame Table");
  EXPECT_EQ(table.Model().rowCount(), 12);
  // The table opens with frame 1's row selected.
  EXPECT_EQ(SelectedRow(table), 0) << "the main window shows frame 1";
  EXPECT_EQ(table.ShownCount().text(), "12 of 12 frames");

  // Row 4 is frame 5, so the main window shows #5/12 and a solar charge of 5, and the chart marks
  // frame 5.
  table.Table().selectRow(4);
  EXPECT_EQ(Selector()->currentIndex(), 4);
  EXPECT_EQ(Text("Text2"), "#5/12");
  EXPECT_EQ(ValueBox(0), "5");
  EXPECT_EQ(window_.findChild<ChartExplorer*>()->MainChart().MarkedFrame(), 5u);

  table.Table().sortByColumn(0, Qt::DescendingOrder);
  // In descending order, frame 5 is at row 12 - 5 = 7, and frame 10, chosen in the main window, is
  // at row 2.
  EXPECT_EQ(SelectedRow(table), 7) << "the frame in hand stays selected after a sort";
  Selector()->setCurrentIndex(9);
  EXPECT_EQ(SelectedRow(table), 2);
  EXPECT_EQ(Selector()->currentIndex(), 9) << "the table's choice is not told back";

  ApplyFilter(table, "Solar Charge <= 6");
  // The filter keeps frames 6 down to 1. Frame 10 has no row, so nothing is selected, and frame 3
  // is at row 3.
  EXPECT_EQ(SelectedRow(table), -1) << "frame 10 is not shown";
  Selector()->setCurrentIndex(2);
  EXPECT_EQ(SelectedRow(table), 3);
}

TEST_F(FrameTableWindowTest, RowsWithoutTheFrameInHandAreShownFromTheTop) {
  FrameTableWindow& table = OpenTable(300);
  Selector()->setCurrentIndex(249);
  const QScrollBar& bar = *table.Table().verticalScrollBar();
  // Frame 250 of 300 needs the table scrolled; the filter hides it, so the view goes back to the
  // top.
  ASSERT_GT(bar.value(), 0);
  ApplyFilter(table, "Solar Charge < 200");
  EXPECT_EQ(bar.value(), 0);
}

TEST_F(FrameTableWindowTest, ImpossibleFilterTextIsRefusedBesideTheFieldAndNotApplied) {
  FrameTableWindow& table = OpenTable(12);
  // Frames with a solar charge over 3 and up to 8, which are frames 4 to 8.
  ApplyFilter(table, "Solar Charge > 3 and Solar Charge <= 8");
  EXPECT_EQ(Rows(table), "4 5 6 7 8");
  EXPECT_EQ(table.ShownCount().text(), "5 of 12 frames");
  EXPECT_TRUE(table.FilterRefusal().text().isEmpty());
  // The count is also spoken, and it is the label's accessible name.
  EXPECT_EQ(Spoken(table), "5 of 12 frames");
  EXPECT_EQ(AccessibleName(table.ShownCount()), "5 of 12 frames");

  // The refusal names the offending word in curly quotes and leaves the earlier filter in force.
  ApplyFilter(table, "Solar Charge > 3 and Battery 1 < twelve");
  EXPECT_EQ(table.FilterRefusal().text().toStdString(),
            "Not applied: a number is needed at \u201Ctwelve\u201D");
  // Spoken, read as the label's name and tied to the field.
  EXPECT_EQ(Spoken(table), table.FilterRefusal().text());
  EXPECT_EQ(AccessibleName(table.FilterRefusal()), table.FilterRefusal().text());
  EXPECT_EQ(table.FilterField().accessibleDescription(), table.FilterRefusal().text());
  EXPECT_EQ(Rows(table), "4 5 6 7 8") << "the filter in force stays";
  // A between whose bounds are reversed is refused as well.
  ApplyFilter(table, "Solar Charge between 8 and 2");
  EXPECT_FALSE(table.FilterRefusal().text().isEmpty());
  EXPECT_EQ(Rows(table), "4 5 6 7 8");

  // Empty text clears both the filter and the refusal, so all 12 frames show again.
  ApplyFilter(table, "");
  EXPECT_TRUE(table.FilterRefusal().text().isEmpty());
  EXPECT_EQ(table.Model().rowCount(), 12);
  EXPECT_FALSE(table.FilterField().accessibleDescription().startsWith("Not applied"));
}

// The rows chosen are copied in the table's order, whatever the order they were clicked in.
TEST_F(FrameTableWindowTest, CopyPutsTheSelectedRowsOnTheClipboardAsCsvInTableOrder) {
  FrameTableWindow& table = OpenTable(12);
  table.Table().sortByColumn(ColumnNamed(table, "Alkaline Battery [V]"), Qt::DescendingOrder);
  // Ties in the sorted column keep frame order, which the expected list relies on.
  ASSERT_EQ(Rows(table), "8 7 6 5 4 3 12 2 11 1 10 9") << "equal values keep frame order";
  table.activateWindow();
  table.Table().setFocus();
  // The Copy keys reach the table only while its window is active and the table has the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
  struct Click {
    int row;
    Qt::KeyboardModifiers modifiers;
  };
  const struct {
    const char* what;
    std::vector<Click> clicks;
    std::vector<int> rows;
  } cases[] = {
      {"a row, then Shift+click on the next", {{1, {}}, {2, Qt::ShiftModifier}}, {1, 2}},
      {"a row, then Ctrl+click on an earlier one", {{5, {}}, {2, Qt::ControlModifier}}, {2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Click& click : c.clicks) {
      const QRect cell = table.Table().visualRect(table.Model().index(click.row, 0));
      // The plain first click starts a new selection in each case, and the modified second click
      // extends it.
      QTest::mouseClick(table.Table().viewport(), Qt::LeftButton, click.modifiers, cell.center());
    }
    // Cleared so that text left from an earlier case cannot pass.
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(&table.Table(), QKeySequence::Copy);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdString(), table.Model().CsvOfRows(c.rows));
    const QStringList lines = copied.split("\r\n");
    // A header, two rows, and the empty piece that split leaves after the final CRLF.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("frame,"));
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      // c.rows holds view rows; EntryOfRow turns them into frame numbers.
      const QString frame = QString::number(table.Model().EntryOfRow(c.rows[k]) + 1);
      EXPECT_TRUE(lines[static_cast<int>(k) + 1].startsWith(frame + ",")) << k;
    }
  }
}

TEST_F(FrameTableWindowTest, ExportShownRowsWritesTheRowsInTheirOrder) {
  FrameTableWindow& table = OpenTable(12);
  table.Table().sortByColumn(0, Qt::DescendingOrder);
  // Descending and filtered to a solar charge below 4, which shows frames 3, 2 and 1.
  ApplyFilter(table, "Solar Charge < 4");
  script_->csvChoices.push_back(PathIn("shown.csv"));
  table.findChild<QPushButton*>("ExportShownRows")->click();
  // CsvOfRows takes view rows, so the file follows the order shown.
  EXPECT_EQ(ReadFile(PathIn("shown.csv")), table.Model().CsvOfRows({0, 1, 2}));
  EXPECT_EQ(Rows(table), "3 2 1");
  // The notice is spoken by the main window's own SpokenNotice, a direct child of it.
  EXPECT_EQ(window_.findChild<SpokenNotice*>(QString(), Qt::FindDirectChildrenOnly)->Text(),
            QStringLiteral("The CSV file \"%1\" was written: 3 rows.").arg(PathIn("shown.csv")));
}

// The file chooser, opened over the main window, gives the activation back to it as it closes:
// the focus still comes back to the Frame Table, where the command was given.
TEST_F(FrameTableWindowTest, AfterExportShownRowsTheFocusIsBackInTheFrameTable) {
  FrameTableWindow& table = OpenTable(3);
  table.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
  auto* button = table.findChild<QPushButton*>("ExportShownRows");
  button->setFocus();
  // Runs while the chooser is open and moves activation and focus to the main window.
  script_->whileChoosing = [](QWidget* parent) {
    parent->window()->activateWindow();
    parent->window()->setFocus();
  };
  script_->csvChoices.push_back(PathIn("shown.csv"));
  QTest::keyClick(button, Qt::Key_Space);
  ASSERT_EQ(ReadFile(PathIn("shown.csv")), table.Model().CsvOfRows({0, 1, 2}));
  // Activation and focus are back on the table's button, although the main window was active last.
  EXPECT_EQ(QApplication::activeWindow(), &table);
  EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(FrameTableWindowTest, FollowingAddsRowsInTheSortAndFilterAndAReopenResets) {
  FrameTableWindow& table = OpenTable(6);
  table.Table().sortByColumn(0, Qt::DescendingOrder);
  // Descending, with a solar charge of 3 or more, which shows frames 6 down to 3.
  ApplyFilter(table, "Solar Charge >= 3");
  ASSERT_EQ(Rows(table), "6 5 4 3");
  Action("FollowLog")->setChecked(true);
  QFile log(PathIn("pass.txt"));
  ASSERT_TRUE(log.open(QIODevice::Append));
  for (std::size_t k = 7; k <= 9; ++k)
    log.write(QByteArray::fromStdString(FrameLine(NumberedFrame(k))));
  log.close();
  // Waits until the three frames appended to the followed log reach the model.
  ASSERT_TRUE(QTest::qWaitFor([&] { return table.Model().FrameCount() == 9; }));
  // Frames 7 to 9 take their sorted places and pass the filter, so 7 of the 9 frames are shown.
  EXPECT_EQ(Rows(table), "9 8 7 6 5 4 3");
  EXPECT_EQ(table.ShownCount().text(), "7 of 9 frames");

  Action("FollowLog")->setChecked(false);
  Open(WriteLog("other.txt", NumberedLog(4)));
  // The new log clears the filter, returns to column 0 in ascending order and selects frame 1.
  EXPECT_EQ(Rows(table), "1 2 3 4");
  EXPECT_TRUE(table.FilterField().text().isEmpty());
  EXPECT_EQ(table.Table().horizontalHeader()->sortIndicatorSection(), 0);
  EXPECT_EQ(table.Table().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(SelectedRow(table), 0);
}

// A text of any length pasted into the field is quoted short, and the window keeps its size.
TEST_F(FrameTableWindowTest, ALongFilterTextIsQuotedShortAndTheWindowKeepsItsSize) {
  FrameTableWindow& table = OpenTable(12);
  table.resize(640, 400);
  const QSize size = table.size();
  ApplyFilter(table,
              QStringLiteral("Solar Charge > 3 and ") + QString(1'000'000, QLatin1Char('x')));
  // Only the first 40 characters are quoted, followed by an ellipsis.
  EXPECT_EQ(table.FilterRefusal().text(),
            QString::fromUtf8("Not applied: a channel's name is needed at \u201C") +
                QString(40, QLatin1Char('x')) + QString::fromUtf8("\u2026\u201D"));
  // Pending events are handled before the sizes are compared, so a late resize would show up.
  QApplication::processEvents();
  EXPECT_EQ(table.size(), size);
  ApplyFilter(table, QStringLiteral("Solar Charge > 3"));
  QApplication::processEvents();
  EXPECT_EQ(table.size(), size);
  EXPECT_EQ(Rows(table), "4 5 6 7 8 9 10 11 12");
}

// Offered while limits are set, from the button's menu or typed; refused beside the field while
// none are.
TEST_F(FrameTableWindowTest, OutOfLimitsIsOfferedWhileLimitsAreSet) {
  FrameTableWindow& table = OpenTable(12);
  // The button is disabled while no limits are set, and typing the words is refused.
  EXPECT_FALSE(table.OutOfLimitsButton().isEnabled());
  ApplyFilter(table, "Solar Charge out of limits");
  EXPECT_EQ(table.FilterRefusal().text().toStdString(),
            "Not applied: no limits are set for \u201Cout of limits\u201D at \u201CSolar Charge "
            "out of limits\u201D");
  EXPECT_EQ(table.Model().rowCount(), 12);

  Limits limits{};
  limits[0][Bound::YellowHigh] = 9;  // Solar Charge: frames 10 to 12
  limits[6][Bound::RedLow] = 2;      // internal Temp 3: frame 1
  table.SetLimits(limits);
  EXPECT_TRUE(table.OutOfLimitsButton().isEnabled());
  // Within a solar charge below 11, only frames 1 and 10 are out of limits.
  ApplyFilter(table, "Solar Charge < 11");
  const QList<QAction*> choices = table.OutOfLimitsButton().menu()->actions();
  // Any Channel comes first; internal Temp 3, the channel of limits[6], is at index 8, and
  // internal Temp 7 at index 12.
  ASSERT_EQ(choices.size(), 13);
  EXPECT_EQ(choices[0]->text(), "Any Channel");
  choices[0]->trigger();
  // A chosen entry is joined to the filter text with "and" and applied.
  EXPECT_EQ(table.FilterField().text(), "Solar Charge < 11 and out of limits");
  EXPECT_EQ(Rows(table), "1 10");
  EXPECT_EQ(choices[12]->text(), "internal Temp 7");
  choices[8]->trigger();
  EXPECT_EQ(table.FilterField().text(),
            "Solar Charge < 11 and out of limits and internal Temp 3 out of limits");
  // The added internal Temp 3 condition leaves only frame 1.
  EXPECT_EQ(Rows(table), "1");

  table.SetLimits({});
  EXPECT_FALSE(table.OutOfLimitsButton().isEnabled());
  // With the limits removed, a filter in force that uses them shows no rows and says why.
  EXPECT_EQ(table.Model().rowCount(), 0);
  EXPECT_EQ(table.FilterRefusal().text(), "No limits are set: no frame is out of limits");
  table.SetLimits(limits);
  // Setting the limits again applies that filter once more and clears the message.
  EXPECT_EQ(Rows(table), "1");
  EXPECT_TRUE(table.FilterRefusal().text().isEmpty());
}

// Named for screen readers; the table takes the focus, Tab goes round the filter's controls and
// back into the table, Alt+F goes to the filter, and Escape closes the window. It is told as a
// window, and the filter's hint is read as text is, at 4.5:1.
TEST_F(FrameTableWindowTest, ReachedByTheKeyboardAndNamedForScreenReaders) {
  FrameTableWindow& table = OpenTable(3);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&table)->role(), QAccessible::Window);
  const QPalette& filter = table.FilterField().palette();
  // The placeholder's contrast against the field's base colour meets 4.5:1.
  EXPECT_GE(ContrastRatio(filter.color(QPalette::PlaceholderText), filter.color(QPalette::Base)),
            4.5);
  EXPECT_EQ(table.Table().accessibleName(), "Frames");
  EXPECT_EQ(table.FilterField().accessibleName(), "Filter");
  EXPECT_EQ(AccessibleName(table.ShownCount()), "3 of 3 frames");
  EXPECT_EQ(table.OutOfLimitsButton().accessibleName(), "Out of Limits");
  EXPECT_EQ(QApplication::focusWidget(), &table.Table());
  const QStringList expected = {"FrameFilter", "ExportShownRows", "FrameRows"};
  for (const QString& name : expected) {
    // Tab goes from the table to the filter field, then the export button, and back to the table.
    // The Out of Limits button, disabled while no limits are set, is not in that round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
  }
  EXPECT_EQ(QApplication::focusWidget(), &table.Table());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), &table.FilterField());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // Waited on, because the window may only finish closing in a later event.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !table.isVisible(); }));
}

}  // namespace
}  // namespace tolvane::testing
