/*
 * Tests what the main window Form1 shows and does: its fixed layout at start, the frame shown
 * after a log opens, the frame selector by mouse and keys, and the channel buttons that choose the
 * plotted channel. It also covers the decimal separator and how cancelled, empty, unreadable and
 * conflicting logs and reports are answered. Most tests open TwelveFrameLog through the fixture
 * and compare the value boxes, path box, indicator and chart against FieldsOfFrame. Warnings are
 * gathered in script_ rather than shown, so each test checks the exact messages.
 */
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>

#include "model/text_forms.h"
#include "scan/tlm_report.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// The plain box colour; kLightYellow marks the box of the plotted channel.
const QColor kWhite(255, 255, 255);
const QColor kLightYellow(255, 255, 192);
constexpr std::size_t kFrames = 12;

// Frame 1 is the worked example of the frame format; the others differ from frame to frame.
std::string TwelveFrameLog() {
  // Frame 1 uses the default FrameFields and frames 2 to 12 use NumberedFrame(k), each after a
  // chatter line, so the chart's 12 rows map one to one onto frames.
  std::string log = ChatterLine(0) + FrameLine(FrameFields{});
  for (std::size_t k = 2; k <= kFrames; ++k) log += ChatterLine(k) + FrameLine(NumberedFrame(k));
  return log;
}

// Follows the same rule as TwelveFrameLog, so the expected fields of frame k match the ones
// written.
FrameFields FieldsOfFrame(std::size_t k) {
  return k == 1 ? FrameFields{} : NumberedFrame(k);
}

class Form1Test : public WindowTest {
 protected:
  QString OpenTwelveFrames() {
    const QString path = WriteLog("pass.txt", TwelveFrameLog());
    Open(path);
    return path;
  }
  int YellowBoxes() {
    int count = 0;
    // Counts the highlighted boxes among all 11, so a second yellow box is caught as well as a
    // missing one.
    for (int i = 0; i < 11; ++i) count += ValueBoxColour(i) == kLightYellow ? 1 : 0;
    return count;
  }
  // Checks a sample of the boxes: box 0 as an integer, boxes 1 and 3 divided by ten, box 6 as
  // temperatures[2], and the first 27 characters of the raw frame text.
  void ExpectFrameShown(std::size_t k) {
    const FrameFields f = FieldsOfFrame(k);
    EXPECT_EQ(ValueBox(0), QString::number(f.solarCharge));
    EXPECT_EQ(ValueBox(1), QString::number(f.battery1 / 10.0));
    EXPECT_EQ(ValueBox(3), QString::number(f.alkaline / 10.0));
    EXPECT_EQ(ValueBox(6), QString::number(f.temperatures[2]));
    EXPECT_EQ(Text("Text3_0").left(27), QString::fromStdString(FrameText(f).substr(0, 27)));
  }
};

TEST_F(Form1Test, StartsWithTheChannelPanelAndNothingElse) {
  EXPECT_EQ(window_.windowTitle(), "  Tolvane-1 Telemetry Decoder");
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
  EXPECT_EQ(Find<QLabel>("Label1_0")->text(), "Solar Charge       ");
  EXPECT_EQ(Find<QLabel>("Label1_10")->text(), "internal Temp 7    ");
  EXPECT_EQ(Find<QLabel>("Label2_3")->text(), "V");
  EXPECT_EQ(Find<QLabel>("Label2_4")->text(), QString::fromUtf8("°C"));
  EXPECT_EQ(Find<QGroupBox>("Frame2")->title(), "Telemetry");
  // With no log open, every value box is empty and white, and no channel button is checked.
  for (int i = 0; i < 11; ++i) {
    EXPECT_TRUE(ValueBox(i).isEmpty());
    EXPECT_EQ(ValueBoxColour(i), kWhite);
    EXPECT_FALSE(Find<QRadioButton>(QStringLiteral("Option1_%1").arg(i))->isChecked());
  }
  for (const char* box : {"Text3_0", "Text3_1", "Text3_2", "Text2"})
    EXPECT_TRUE(Text(box).isEmpty());
  EXPECT_EQ(Selector()->count(), 0);
  EXPECT_EQ(Chart()->RowCount(), 0u);
  EXPECT_TRUE(Action("WriteTLMFile")->isCheckable());
  EXPECT_TRUE(Action("WriteTLMFile")->isChecked());
  EXPECT_EQ(Shown(Find<QMenu>("MnuFile")->title()), "File");
  EXPECT_EQ(Shown(Find<QMenu>("MnuSettings")->title()), "Settings");
  EXPECT_EQ(Shown(Action("MenuTextFileOpen")->text()), "Open Text File");
  EXPECT_EQ(Shown(Action("MenuFileExit")->text()), "Exit");
  EXPECT_EQ(Shown(Action("MnuInfo")->text()), "Info");
  EXPECT_EQ(Chart()->toolTip(), "graphical value");
}

TEST_F(Form1Test, ControlsStandWhereTheLayoutPutsThem) {
  // QWidget::geometry is in the parent's coordinates, so controls inside a group box are placed
  // from that box's corner.
  const struct {
    const char* name;
    QRect geometry;
  } places[] = {
      {"Text3_0", {8, 8, 209, 19}},      {"Text3_1", {224, 8, 313, 19}},
      {"Combo1", {544, 8, 57, 21}},      {"Text2", {608, 8, 33, 19}},
      {"Frame2", {8, 40, 633, 153}},     {"Text3_2", {64, 160, 121, 19}},
      {"Frame1", {8, 200, 633, 321}},    {"MSChart1", {8, 16, 617, 297}},
      {"Image1", {432, 16, 190, 126}},   {"Label3", {8, 120, 41, 17}},
      {"Option1_0", {8, 24, 17, 17}},    {"Label1_0", {32, 24, 97, 17}},
      {"Text1_3", {128, 72, 49, 19}},    {"Label2_3", {184, 72, 25, 17}},
      {"Option1_4", {224, 24, 17, 17}},  {"Text1_10", {344, 120, 49, 19}},
      {"Label2_10", {400, 120, 25, 17}},
  };
  for (const auto& place : places) {
    EXPECT_EQ(Find<QWidget>(place.name)->geometry(), place.geometry) << place.name;
  }
}

TEST_F(Form1Test, OpeningALogShowsFrameOneAndPlotsSolarCharge) {
  const QString path = OpenTwelveFrames();

  EXPECT_EQ(Text("Text3_1"), path);
  EXPECT_EQ(Selector()->count(), 12);
  // Each item reads as the frame number with a leading space.
  EXPECT_EQ(Selector()->itemText(11), " 12");
  EXPECT_EQ(Text("Text2"), "#1/12");
  // Frame 1 comes from the default fields: battery and alkaline values are shown divided by ten,
  // and the temperatures as whole numbers.
  const QStringList expected = {"100", "12.3", "12.5", "3.5", "20", "21",
                                "22",  "23",   "24",   "25",  "26"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(ValueBox(i), expected[i]) << "channel " << i;
  EXPECT_EQ(Text("Text3_0"), QString::fromUtf8("10012312520212223242526X35A\u2405\u00FF"));
  EXPECT_EQ(Text("Text3_2"), "41 5 FF");

  EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
  // After an open, channel 0 is the plotted channel, and its box alone is yellow.
  EXPECT_EQ(ValueBoxColour(0), kLightYellow);
  EXPECT_EQ(YellowBoxes(), 1);
  EXPECT_EQ(ChartCaption(), " Solar Charge       [mA]");
  ASSERT_EQ(Chart()->RowCount(), kFrames);
  for (std::size_t row = 1; row <= kFrames; ++row) {
    EXPECT_EQ(Chart()->CellValue(row), static_cast<float>(FieldsOfFrame(row).solarCharge));
    // Each row is labelled with FrameNumberText of its frame.
    EXPECT_EQ(Chart()->RowLabel(row), QString::fromStdString(FrameNumberText(row)));
  }
  Chart()->Redraw();
  // After a redraw, the drawn line has one point per frame: 12.
  EXPECT_EQ(Chart()->DrawnLine().size(), kFrames);

  // The .tlm report beside the log begins with the decoder's title.
  EXPECT_EQ(ReadFile(PathIn("pass.tlm")).rfind("Tolvane-1 Telemetry Decoder", 0), 0u);
  EXPECT_TRUE(script_->reportWarnings.empty());
}

// Every way of opening a log ends in OpenLog; it needs no dialog.
TEST_F(Form1Test, OpenLogOpensALogAsTheOpenCommandDoes) {
  const QString path = WriteLog("pass.txt", TwelveFrameLog());

  // Called directly, with no dialog choice queued in script_.
  window_.OpenLog(Native(path));

  EXPECT_EQ(Text("Text3_1"), path);
  EXPECT_EQ(Selector()->count(), 12);
  EXPECT_EQ(Text("Text2"), "#1/12");
  ExpectFrameShown(1);
  EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
  EXPECT_EQ(ChartCaption(), " Solar Charge       [mA]");
  EXPECT_EQ(Chart()->RowCount(), kFrames);
  EXPECT_EQ(ReadFile(PathIn("pass.tlm")).rfind("Tolvane-1 Telemetry Decoder", 0), 0u);
}

TEST_F(Form1Test, TheSelectorShowsTheChosenFrameByMouseAndKeyboard) {
  OpenTwelveFrames();

  // Index 2 is frame 3, because the indicator counts from one.
  Selector()->setCurrentIndex(2);
  EXPECT_EQ(Text("Text2"), "#3/12");
  ExpectFrameShown(3);
  EXPECT_EQ(Text("Text3_2"), "41 5 FF");

  Selector()->showPopup();
  auto* popup = qobject_cast<QListView*>(Selector()->view());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->uniformItemSizes());
  const QModelIndex sixth = popup->model()->index(5, 0);
  popup->scrollTo(sixth);
  // Clicks the centre of the sixth item after scrolling it into view, which chooses frame 6.
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(sixth).center());
  EXPECT_EQ(Text("Text2"), "#6/12");
  ExpectFrameShown(6);

  const struct {
    Qt::Key key;
    const char* indicator;
    std::size_t frame;
  } presses[] = {{Qt::Key_Down, "#7/12", 7},     {Qt::Key_End, "#12/12", 12},
                 {Qt::Key_Up, "#11/12", 11},     {Qt::Key_Home, "#1/12", 1},
                 {Qt::Key_PageDown, "#2/12", 2}, {Qt::Key_PageUp, "#1/12", 1}};
  // Each key acts on the frame the previous key left: Down from 6 gives 7, End gives 12, Up 11,
  // Home 1, and PageDown and PageUp move one frame each here.
  for (const auto& press : presses) {
    QTest::keyClick(Selector(), press.key);
    EXPECT_EQ(Text("Text2"), press.indicator);
    ExpectFrameShown(press.frame);
  }
}

TEST_F(Form1Test, AChannelButtonMarksItsBoxAndPlotsItsValues) {
  OpenTwelveFrames();

  ClickChannel(3);
  EXPECT_EQ(ChartCaption(), " Alkaline Battery   [V]");
  EXPECT_EQ(ValueBoxColour(3), kLightYellow);
  EXPECT_EQ(ValueBoxColour(0), kWhite);
  EXPECT_EQ(YellowBoxes(), 1);
  ASSERT_EQ(Chart()->RowCount(), kFrames);
  for (std::size_t row = 1; row <= kFrames; ++row) {
    // Alkaline values are plotted divided by ten, as in the value box.
    EXPECT_EQ(Chart()->CellValue(row), static_cast<float>(FieldsOfFrame(row).alkaline / 10.0));
    EXPECT_EQ(Chart()->RowLabel(row), QString::fromStdString(FrameNumberText(row)));
  }

  ClickChannel(6);
  EXPECT_EQ(ChartCaption(), QString::fromUtf8(" internal Temp 3    [°C]"));
  EXPECT_EQ(ValueBoxColour(3), kWhite);
  EXPECT_EQ(YellowBoxes(), 1);
  // Channel 6 plots temperatures[2]; row 4 is checked as a sample.
  EXPECT_EQ(Chart()->CellValue(4), static_cast<float>(FieldsOfFrame(4).temperatures[2]));
}

// Whatever channel the user chose before, an open ends with channel 0 selected and plotted from
// the log just opened, also when the log before had the same number of frames and channel 0 was
// already plotted.
TEST_F(Form1Test, EveryOpenSelectsChannelZeroAndPlotsTheNewLog) {
  // Log 0 gives frame k a solar charge of k, and log 1 gives it 100 + k (3 and 103 for frame 3),
  // so the chart shows which log was plotted.
  const auto solarCharge = [](int log, std::size_t k) { return 100 * log + static_cast<int>(k); };
  QString paths[2];
  for (int log = 0; log < 2; ++log) {
    std::string text;
    for (std::size_t k = 1; k <= kFrames; ++k) {
      FrameFields fields = NumberedFrame(k);
      fields.solarCharge = solarCharge(log, k);
      text += FrameLine(fields);
    }
    paths[log] = WriteLog(QStringLiteral("log%1.txt").arg(log), text);
  }
  const auto expectChannelZeroOf = [&](int log) {
    SCOPED_TRACE(paths[log].toStdString());
    EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
    for (int i = 0; i < 11; ++i) {
      const QColor expected = i == 0 ? kLightYellow : kWhite;
      // Colours are compared by name, so a failure prints readable values.
      EXPECT_EQ(ValueBoxColour(i).name().toStdString(), expected.name().toStdString())
          << "box " << i;
    }
    EXPECT_EQ(ChartCaption(), " Solar Charge       [mA]");
    ASSERT_EQ(Chart()->RowCount(), kFrames);
    for (std::size_t row = 1; row <= kFrames; ++row) {
      EXPECT_EQ(Chart()->CellValue(row), static_cast<float>(solarCharge(log, row)))
          << "row " << row;
    }
  };

  Open(paths[0]);
  // Channel 3 is chosen before the second open, so the open must switch back. Reopening log 0 then
  // covers a log with the same frame count while channel 0 is already plotted.
  ClickChannel(3);
  Open(paths[1]);
  expectChannelZeroOf(1);
  Open(paths[0]);
  expectChannelZeroOf(0);
}

TEST_F(Form1Test, ACommaLocaleWritesValuesWithAComma) {
  // Set before the open, because the boxes, the chart text and the report are written as the log
  // opens.
  window_.SetDecimalSeparator(',');
  OpenTwelveFrames();

  EXPECT_EQ(ValueBox(1), "12,3");
  ClickChannel(1);
  // The stored value stays numeric; only its text uses the comma.
  EXPECT_EQ(Chart()->CellValue(1), 12.3f);
  EXPECT_EQ(Chart()->CellText(1), "12,3");  // the cell as the window writes the value
  // The report written on open uses the same separator.
  EXPECT_NE(ReadFile(PathIn("pass.tlm")).find("Battery 1          12,3V\r\n"), std::string::npos);
}

TEST_F(Form1Test, ACancelledDialogEmptiesOnlyThePathAndTheFirstTwoValueBoxes) {
  OpenTwelveFrames();
  Selector()->setCurrentIndex(2);

  // An empty path from the dialog empties the path box and boxes 0 and 1 only; the selector, frame
  // 3's other values and the chart all stay.
  Open(QString());

  EXPECT_TRUE(Text("Text3_1").isEmpty());
  EXPECT_TRUE(ValueBox(0).isEmpty());
  EXPECT_TRUE(ValueBox(1).isEmpty());
  EXPECT_EQ(ValueBox(3), QString::number(FieldsOfFrame(3).alkaline / 10.0));
  EXPECT_EQ(Text("Text3_2"), "41 5 FF");
  EXPECT_EQ(Selector()->count(), 12);
  EXPECT_EQ(Selector()->currentIndex(), 2);
  EXPECT_EQ(Text("Text2"), "#3/12");
  EXPECT_EQ(Chart()->RowCount(), kFrames);
}

TEST_F(Form1Test, ALogWithoutFramesSaysSoAndKeepsTheRestOfTheView) {
  OpenTwelveFrames();
  Selector()->setCurrentIndex(2);
  const QString raw = Text("Text3_0");
  // Chatter lines and a "Telemetry data:" line holding frame text, but no frame line, make a log
  // without frames.
  const QString chatter = WriteLog(
      "quiet.txt", ChatterLine(1) + ChatterLine(2) + "Telemetry data:" + FrameText({}) + "\r\n");

  Open(chatter);

  EXPECT_EQ(Text("Text3_1"), "no Tolvane frames found");
  // The selector is emptied, but the indicator, raw text, box 3 and channel button keep the
  // earlier log's state, and the report holds only its header.
  EXPECT_EQ(Selector()->count(), 0);
  EXPECT_EQ(Text("Text2"), "#3/12");
  EXPECT_TRUE(ValueBox(0).isEmpty());
  EXPECT_TRUE(ValueBox(1).isEmpty());
  EXPECT_EQ(ValueBox(3), QString::number(FieldsOfFrame(3).alkaline / 10.0));
  EXPECT_EQ(Text("Text3_0"), raw);
  EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
  EXPECT_EQ(ReadFile(PathIn("quiet.tlm")), TlmHeader());
}

TEST_F(Form1Test, AnUnreadableLogIsNamedAndThePreviousLogStaysInView) {
  const QString previous = OpenTwelveFrames();
  Selector()->setCurrentIndex(4);
  const QString missing = PathIn("missing.txt");

  Open(missing);

  // The warning carries the system's error text for the missing file.
  EXPECT_EQ(
      script_->logWarnings,
      QStringList{
          QStringLiteral("Cannot read the log \"%1\": No such file or directory").arg(missing)});
  EXPECT_EQ(Text("Text3_1"), previous);
  EXPECT_EQ(Selector()->count(), 12);
  EXPECT_EQ(Text("Text2"), "#5/12");
  ExpectFrameShown(5);
  EXPECT_EQ(Chart()->RowCount(), kFrames);
  // No report is made for a log that cannot be read.
  EXPECT_FALSE(QFileInfo::exists(PathIn("missing.tlm")));
}

TEST_F(Form1Test, AReportThatCannotBeWrittenIsToldAndTheFramesStillShown) {
  const std::string log = TwelveFrameLog();
  const QString precious = WriteLog("precious.txt", "the user's own");
  TlmReport otherScan('.');
  const struct {
    const char* what;
    QString logName;
    std::function<void(const QString& report)> make;
    const char* warning;
  } cases[] = {
      {"a log named like its report", "own.tlm", [](const QString&) {},
       "No report written: \"%1\" is the log itself, and the log is never replaced"},
      {"a folder at the report's name", "busy.txt",
       [](const QString& report) { QDir().mkdir(report); },
       "No report written: \"%1\" is a folder, not a plain file"},
      {"a link at the report's name", "linked.txt",
       [&](const QString& report) { QFile::link(precious, report); },
       "No report written: \"%1\" is a symbolic link, not a plain file"},
      {"a report another scan writes", "shared.txt",
       [&](const QString& report) {
         // otherScan lives through the whole loop, so the report it began stays open while the
         // window's open tries to write the same file.
         ASSERT_TRUE(otherScan.BeginTlmReport(QFile::encodeName(report).toStdString()));
       },
       "No report written: \"%1\" is being written by another scan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = WriteLog(c.logName, log);
    // QFileInfo::baseName stops at the first dot, so own.tlm is its own report name, and busy.txt
    // maps to busy.tlm.
    const QString report = QFileInfo(path).dir().filePath(QFileInfo(path).baseName() + ".tlm");
    c.make(report);
    // Cleared for each case, so each case's single warning is checked on its own.
    script_->reportWarnings.clear();

    Open(path);

    ASSERT_EQ(script_->reportWarnings.size(), 1u);
    EXPECT_EQ(script_->reportWarnings[0], QString::fromLatin1(c.warning).arg(report));
    EXPECT_EQ(Selector()->count(), 12);
    // A report that fails does not stop the frames from being shown.
    EXPECT_EQ(Text("Text2"), "#1/12");
  }
  // After all the cases, the log named own.tlm still holds the log, the link's target is
  // unchanged, and the shared report holds only the header the other scan began.
  EXPECT_EQ(ReadFile(PathIn("own.tlm")), log);
  EXPECT_EQ(ReadFile(precious), "the user's own");
  EXPECT_EQ(ReadFile(PathIn("shared.tlm")), TlmHeader());
}

TEST_F(Form1Test, ALogThatCannotBeReadIsNamedAndItsOlderReportKept) {
  const QString previous = OpenTwelveFrames();
  // This process's memory opens as a file but fails on its first read.
  const QString log = PathIn("memory.txt");
  // Only possible on Linux. The read fails before a report is begun, so the older report stays and
  // no report warning is given.
  ASSERT_TRUE(QFile::link("/proc/self/mem", log));
  WriteFile(PathIn("memory.tlm"), "an older report");
  script_->reportWarnings.clear();

  Open(log);

  EXPECT_EQ(script_->logWarnings,
            QStringList{QStringLiteral("Cannot read the log \"%1\": Input/output error").arg(log)});
  EXPECT_TRUE(script_->reportWarnings.empty());
  EXPECT_EQ(ReadFile(PathIn("memory.tlm")), "an older report");
  EXPECT_EQ(Text("Text3_1"), previous);
  EXPECT_EQ(Selector()->count(), 12);
}

TEST_F(Form1Test, WithTheTlmOptionOffAnExistingReportIsLeftAlone) {
  WriteFile(PathIn("pass.tlm"), "an earlier report\r\n");
  // Triggering the checkable action toggles it off.
  Action("WriteTLMFile")->trigger();
  EXPECT_FALSE(Action("WriteTLMFile")->isChecked());

  OpenTwelveFrames();

  EXPECT_EQ(ReadFile(PathIn("pass.tlm")), "an earlier report\r\n");
  EXPECT_EQ(Selector()->count(), 12);
  // Toggled back, so the action ends checked again.
  Action("WriteTLMFile")->trigger();
  EXPECT_TRUE(Action("WriteTLMFile")->isChecked());
}

TEST_F(Form1Test, ControlBytesOfARawFrameStayVisibleOnItsOneLine) {
  FrameFields fields;
  // Three bytes: a newline, a zero and 0x05. The explicit length keeps the zero byte, which would
  // otherwise end the string.
  fields.statusBytes = std::string("\n\0\x05", 3);
  Open(WriteLog("odd.txt", FrameLine(fields)));

  const QString raw = Text("Text3_0");
  // Each control byte shows as its Unicode control picture, so the raw text stays on one line.
  EXPECT_EQ(raw.right(3), QString::fromUtf8("\u240A\u2400\u2405"));
  for (const QChar ch : raw) EXPECT_NE(ch.category(), QChar::Other_Control);
  // The same bytes in hexadecimal without leading zeros: 0x0A, 0x00 and 0x05 read "A 0 5".
  EXPECT_EQ(Text("Text3_2"), "A 0 5");
}

TEST_F(Form1Test, ExitClosesEveryWindow) {
  window_.show();
  QWidget other;  // stands for an open Info window
  other.show();
  // Exit closes every top-level window, not only the main one.
  Action("MenuFileExit")->trigger();
  EXPECT_FALSE(window_.isVisible());
  EXPECT_FALSE(other.isVisible());
}

TEST_F(Form1Test, TheInfoMenuAsksForTheInfoWindow) {
  QSignalSpy requests(&window_, &Form1::infoRequested);
  // Only the signal is checked: one trigger emits it once.
  Action("MnuInfo")->trigger();
  EXPECT_EQ(requests.count(), 1);
}

}  // namespace
}  // namespace tolvane::testing
