#include <qcustomplot.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <tuple>

#include "chart/chart_window.h"
#include "chart/row_series.h"
#include "frame_table/frame_table_window.h"
#include "ui/common/spoken_notice.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// What assistive technology is told of a widget.
struct Told {
  QString name;
  QString description;
  QAccessible::Role role = QAccessible::NoRole;
};

// Walks the accessible tree down from `node`, as a screen reader does, and keeps what each widget
// tells, under its object name or else under its accessible name.
void Walk(QAccessibleInterface* node, QHash<QString, Told>& told) {
  if (node == nullptr) return;
  const Told own{node->text(QAccessible::Name), node->text(QAccessible::Description), node->role()};
  if (const QObject* object = node->object(); object != nullptr)
    told.insert(object->objectName().isEmpty() ? own.name : object->objectName(), own);
  for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), told);
}

class AccessibilityTest : public WindowTest {
 protected:
  QHash<QString, Told> WalkWindow() {
    QHash<QString, Told> told;
    Walk(QAccessible::queryAccessibleInterface(&window_), told);
    return told;
  }
  QString Notice() {
    auto* notice = window_.findChild<SpokenNotice*>();
    return notice == nullptr ? QString() : notice->Text();
  }
};

TEST_F(AccessibilityTest, EveryControlIsNamedAndDescribedByWhatItShows) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  // The statistics are measured when the chart is drawn.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Chart()->Plot().accessibleDescription().contains("all 3 frames"); }));
  const QHash<QString, Told> told = WalkWindow();
  const FrameFields frame1 = NumberedFrame(1);
  const struct {
    const char* control;
    QString name;
    QString description;
  } expected[] = {
      {"Combo1", "Frame",
       QStringLiteral("frame 1, 1 of 3, Solar Charge %1 mA").arg(frame1.solarCharge)},
      {"Text2", "Position", "#1/3"},
      {"Text3_1", "Log file", PathIn("pass.txt")},
      {"Text3_0", "Raw frame", Text("Text3_0")},
      {"Text3_2", "Status bytes", Text("Text3_2")},
      {"Image1", "Satellite picture", "A photograph of the satellite"},
      {"Option1_0", "Solar Charge", QStringLiteral("%1 mA, plotted").arg(frame1.solarCharge)},
      {"Text1_0", "Solar Charge in mA", QStringLiteral("%1 mA, plotted").arg(frame1.solarCharge)},
      {"Option1_6", "internal Temp 3", QStringLiteral("%1 °C").arg(frame1.temperatures[2])},
      {"Text1_6", "internal Temp 3 in °C", QStringLiteral("%1 °C").arg(frame1.temperatures[2])},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(told.contains(e.control)) << e.control << " is not in the accessible tree";
    EXPECT_EQ(told[e.control].name, e.name) << e.control;
    EXPECT_EQ(told[e.control].description, e.description) << e.control;
  }
  for (int channel = 0; channel <= 10; ++channel) {
    for (const QString& control : {QStringLiteral("Option1_%1"), QStringLiteral("Text1_%1")}) {
      const Told& box = told[control.arg(channel)];
      EXPECT_FALSE(box.name.isEmpty() || box.description.isEmpty())
          << control.arg(channel).toStdString();
    }
  }
  EXPECT_EQ(Selector()->accessibleName(), "Frame");
  const QString chart = QStringLiteral("Chart of Solar Charge [mA]");
  ASSERT_TRUE(told.contains(chart));
  EXPECT_EQ(told[chart].role, QAccessible::Chart);
  EXPECT_TRUE(told[chart].description.startsWith(
      QStringLiteral("frame 1 marked: %1 mA; all 3 frames  min ").arg(frame1.solarCharge)))
      << told[chart].description.toStdString();
}

TEST_F(AccessibilityTest, FrameAndChannelChangesAreToldWithTheNewValues) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  Selector()->setCurrentIndex(1);
  const FrameFields frame2 = NumberedFrame(2);
  EXPECT_EQ(WalkWindow()["Combo1"].description,
            QStringLiteral("frame 2, 2 of 3, Solar Charge %1 mA").arg(frame2.solarCharge));
  Told box = WalkWindow()["Text1_6"];
  EXPECT_EQ(box.description, QStringLiteral("%1 °C").arg(frame2.temperatures[2]));

  ClickChannel(6);
  box = WalkWindow()["Text1_6"];
  EXPECT_EQ(box.description, QStringLiteral("%1 °C, plotted").arg(frame2.temperatures[2]));
  EXPECT_EQ(Chart()->Plot().accessibleName(), "Chart of internal Temp 3 [°C]");
  Selector()->setCurrentIndex(2);
  EXPECT_EQ(WalkWindow()["Combo1"].description,
            QStringLiteral("frame 3, 3 of 3, internal Temp 3 %1 °C")
                .arg(NumberedFrame(3).temperatures[2]));
}

// A screen reader that does not speak a focused control's changed description still hears
// every frame shown: a notification named by the frame's text is shown anew.
TEST_F(AccessibilityTest, EachFrameShownIsSpokenAsANotice) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  Selector()->setCurrentIndex(2);
  auto* notice = window_.findChild<SpokenNotice*>();
  ASSERT_NE(notice, nullptr);
  QAccessibleInterface* told = QAccessible::queryAccessibleInterface(notice);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->role(), QAccessible::Notification);
  EXPECT_EQ(
      told->text(QAccessible::Name),
      QStringLiteral("frame 3, 3 of 3, Solar Charge %1 mA").arg(NumberedFrame(3).solarCharge));
}

// The frame table, once closed, follows the frames without a word: a table view tells every
// change of its current row to screen readers as the focus moving there, hidden or not, so the
// focus would seem to go into the closed table. Shown again, its row is the frame's.
TEST_F(AccessibilityTest, AClosedFrameTableTellsNothingOfTheFramesShown) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  Action("MenuFrameTable")->trigger();
  FrameTableWindow* table = window_.FrameTable();
  ASSERT_NE(table, nullptr);
  table->close();
  QSignalSpy currentRows(table->Table().selectionModel(), &QItemSelectionModel::currentChanged);
  Selector()->setCurrentIndex(1);
  script_->fieldAnswers.push_back("3");
  Action("MenuGoToFrame")->trigger();
  EXPECT_EQ(currentRows.count(), 0);
  EXPECT_EQ(
      Notice(),
      QStringLiteral("frame 3, 3 of 3, Solar Charge %1 mA").arg(NumberedFrame(3).solarCharge));

  Action("MenuFrameTable")->trigger();
  EXPECT_EQ(table->Table().currentIndex().row(), 2);
}

// Names that stay: the frame selector is "Frame" with its entry as its value and text, a value box
// is named by its channel and unit (its padded label does not name it) and reached by Tab without
// its text selected, which a screen reader would speak again in part; the dialogs' fields are
// named by their prompts.
TEST_F(AccessibilityTest, ControlsKeepTheirNamesAndAreReadOnce) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  Selector()->setCurrentIndex(1);
  QAccessibleInterface* selector = QAccessible::queryAccessibleInterface(Selector());
  EXPECT_EQ(selector->role(), QAccessible::ComboBox);
  EXPECT_EQ(selector->text(QAccessible::Name), "Frame");
  EXPECT_EQ(selector->text(QAccessible::Value), " 2");
  QAccessibleTextInterface* entry = selector->textInterface();  // where Orca reads the value
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(0, entry->characterCount()), " 2");

  auto* box = Find<QLineEdit>("Text1_0");
  QAccessibleInterface* boxTold = QAccessible::queryAccessibleInterface(box);
  EXPECT_EQ(boxTold->text(QAccessible::Name), "Solar Charge in mA");
  for (const auto& [label, relation] : boxTold->relations(QAccessible::Label))
    EXPECT_EQ(qobject_cast<QLabel*>(label->object()), nullptr) << "a label names the box";
  window_.show();
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  box->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->selectedText(), "");

  DesktopDialogs dialogs;
  QStringList names;
  for (const auto& [title, prompt, fieldName] :
       {std::tuple{"Go to Frame", "Frame number, 1 to 3:", "FrameNumber"},
        std::tuple{"Go to Time",
                   "Date and time, or time of day, of the frame to go to:", "FrameTime"}}) {
    QTimer::singleShot(0, &window_, [&names, fieldName = QString(fieldName)] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      names << dialog->findChild<QLineEdit*>(fieldName)->accessibleName();
      dialog->reject();
    });
    dialogs.AskInField(&window_, {title, prompt, "1", "Dialog", fieldName},
                       [](const QString&) { return QString(); });
  }
  EXPECT_EQ(names, (QStringList{"Frame number, 1 to 3",
                                "Date and time, or time of day, of the frame to go to"}));
}

// The chart window is told as a window; its channel list is named by its label and tells each
// channel ticked or not, the main window's channel as well.
TEST_F(AccessibilityTest, TheChartWindowsChannelListTellsEachTick) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  ClickChannel(1);
  Action("MenuChartWindow")->trigger();
  auto* chartWindow = Find<ChartWindow>("ChartWindow");
  ASSERT_NE(chartWindow, nullptr);
  auto* list = chartWindow->findChild<QListWidget*>(QStringLiteral("ChartChannels"));
  list->item(2)->setCheckState(Qt::Checked);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chartWindow)->role(), QAccessible::Window);
  QAccessibleInterface* told = QAccessible::queryAccessibleInterface(list);
  EXPECT_EQ(told->text(QAccessible::Name), "Channels");
  QAccessibleInterface* label = nullptr;
  for (QLabel* candidate : chartWindow->findChildren<QLabel*>())
    if (candidate->text() == "Channels") label = QAccessible::queryAccessibleInterface(candidate);
  ASSERT_NE(label, nullptr);
  const auto labelled = label->relations(QAccessible::Labelled);
  ASSERT_EQ(labelled.size(), 1);
  EXPECT_EQ(labelled.front().first->object(), list);
  QStringList ticks;
  for (int i = 0; i < told->childCount(); ++i) {
    const QAccessible::State state = told->child(i)->state();
    EXPECT_TRUE(state.checkable) << told->child(i)->text(QAccessible::Name).toStdString();
    if (state.checked) ticks << told->child(i)->text(QAccessible::Name);
  }
  EXPECT_EQ(ticks, (QStringList{"Battery 1 [V]", "Battery 2 [V]"}));
}

// The main window is named by its caption without the spaces it starts with.
TEST_F(AccessibilityTest, TheWindowsNameIsItsCaptionTrimmed) {
  EXPECT_EQ(window_.windowTitle(), "  Tolvane-1 Telemetry Decoder");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&window_)->text(QAccessible::Name),
            "Tolvane-1 Telemetry Decoder");
}

// A log that was read is told with its frame count, then the frame shown.
TEST_F(AccessibilityTest, ALogReadIsSpokenWithItsFrameCount) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  EXPECT_EQ(Notice(), QStringLiteral("pass.txt: 3 frames; frame 1, 1 of 3, Solar Charge %1 mA")
                          .arg(NumberedFrame(1).solarCharge));
  Open(WriteLog("quiet.txt", ChatterLine(1)));
  EXPECT_EQ(Notice(), "quiet.txt: 0 frames");
}

// The light-yellow fill differs little from white: the chosen box's text is bold as well.
TEST_F(AccessibilityTest, TheChosenValueBoxIsMarkedByMoreThanItsFill) {
  Open(WriteLog("pass.txt", NumberedLog(3)));
  ClickChannel(4);
  for (int channel = 0; channel <= 10; ++channel) {
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("Text1_%1").arg(channel))->font().bold(), channel == 4)
        << channel;
  }
  EXPECT_EQ(ValueBoxColour(4), QColor(255, 255, 192));
}

// WCAG's relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ChartColours, EveryLineStandsAtLeastThreeToOneAgainstThePlot) {
  EXPECT_NEAR(Contrast(QColor(230, 110, 170), Qt::white), 2.93, 0.01);  // the measure itself
  ChartGrid chart;
  const QColor background = Qt::white;  // the plots are drawn on white
  EXPECT_GE(Contrast(chart.Series().pen().color(), background), 3.0);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    EXPECT_GE(Contrast(ChannelColour(channel), background), 3.0) << "channel " << channel;
}

}  // namespace
}  // namespace tolvane::testing
