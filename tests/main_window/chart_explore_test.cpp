#include <qcustomplot.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <vector>

#include "chart/chart_explorer.h"
#include "chart/chart_window.h"
#include "chart/plot_explorer.h"
#include "chart/value_statistics.h"
#include "chart_mouse.h"
#include "model/text_forms.h"
#include "user_limits.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// What the statistics of frames `first` to `last` of a channel are, worked out here from the
// decoded frames.
struct Reference {
  std::size_t finite = 0;
  std::size_t notFinite = 0;
  float minimum = kInfinity;
  float maximum = -kInfinity;
  std::size_t minimumFrame = 0;
  std::size_t maximumFrame = 0;
  double sum = 0;
};

Reference Measure(const FrameStore& frames, std::size_t first, std::size_t last,
                  std::size_t channel = 0) {
  Reference reference;
  for (std::size_t frame = first; frame <= last; ++frame) {
    const float value = frames.Value(frame, channel);
    if (!std::isfinite(value)) {
      ++reference.notFinite;
      continue;
    }
    ++reference.finite;
    reference.sum += value;
    if (value < reference.minimum) {
      reference.minimum = value;
      reference.minimumFrame = frame;
    }
    if (value > reference.maximum) {
      reference.maximum = value;
      reference.maximumFrame = frame;
    }
  }
  return reference;
}

void ExpectSame(const ValueStatistics& measured, const Reference& reference, const char* what) {
  EXPECT_EQ(measured.finiteCount, reference.finite) << what;
  EXPECT_EQ(measured.notFiniteCount, reference.notFinite) << what;
  EXPECT_EQ(measured.minimum, reference.minimum) << what;
  EXPECT_EQ(measured.maximum, reference.maximum) << what;
  EXPECT_EQ(measured.minimumRow, reference.minimumFrame) << what;
  EXPECT_EQ(measured.maximumRow, reference.maximumFrame) << what;
  EXPECT_NEAR(measured.Mean(), reference.sum / static_cast<double>(reference.finite), 1e-9) << what;
}

// A frame as the worked example, with Solar Charge (channel 0) set to `solarCharge`.
FrameRecord FrameWithSolarCharge(float solarCharge) {
  FrameRecord frame = DecodeFrame(FrameText(FrameFields{}));
  frame.Values[0] = solarCharge;
  return frame;
}

// The main window on the screen, with logs read from files or, when frames are planted, a scan
// that yields those frames (values no log can hold, such as infinities).
class ChartExploreTest : public WindowTest {
 protected:
  ChartExploreTest()
      : WindowTest([this](const std::string& path, FrameStore& store, const ScanOptions& options) {
          if (planted_.empty()) return ScanLog(path, store, options);
          FrameStore frames;
          for (const FrameRecord& frame : planted_) frames.Append(frame);
          store = std::move(frames);
          ScanResult result;
          result.frameCount = store.FrameCount();
          return result;
        }) {
    Action("WriteTLMFile")->trigger();
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  void OpenNumberedLog(std::size_t frames) {
    Open(WriteLog(QStringLiteral("pass%1.txt").arg(++opened_), NumberedLog(frames)));
    Chart()->Redraw();
  }
  void OpenPlanted(std::vector<FrameRecord> frames) {
    planted_ = std::move(frames);
    Open(PathIn(QStringLiteral("planted%1.txt").arg(++opened_)));
    Chart()->Redraw();
  }

  ChartExplorer& Explorer() { return *window_.findChild<ChartExplorer*>(); }
  PlotExplorer& MainChart() { return Explorer().MainChart(); }
  QCustomPlot& ChartPlot() { return Chart()->Plot(); }
  // Where frame `frame` stands along the chart, halfway up the values in view.
  QPoint AtFrame(double frame) {
    const VisibleRange view = Chart()->Visible();
    return Chart()->PositionOf(frame, (view.lowValue + view.highValue) / 2).toPoint();
  }
  // The frame a readout or a click at `position` names: the one drawn nearest along the rows.
  std::size_t FrameNearest(QCustomPlot& plot, QPoint position) {
    const double rows = static_cast<double>(window_.Frames().FrameCount());
    return static_cast<std::size_t>(
        std::clamp(std::round(plot.xAxis->pixelToCoord(position.x())), 1.0, rows));
  }
  void Zoom(double firstFrame, double lastFrame) {
    const VisibleRange view = Chart()->Visible();
    Chart()->SetVisibleRange({firstFrame, lastFrame, view.lowValue, view.highValue});
  }
  // Right-clicks the plot and chooses `action` from the context menu that pops up.
  void ChooseFromMenu(QCustomPlot& plot, const QString& action) {
    QTest::mouseClick(&plot, Qt::RightButton, {}, plot.axisRect()->rect().center());
    auto* menu = plot.findChild<QMenu*>(QStringLiteral("ChartMenu"));
    ASSERT_TRUE(menu != nullptr && menu->isVisible()) << "no context menu";
    QAction* chosen = nullptr;
    for (QAction* item : menu->actions()) {
      if (item->objectName() == action) chosen = item;
    }
    ASSERT_NE(chosen, nullptr) << action.toStdString();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the menu is gone
    chosen->trigger();
  }
  QString ValueText(float value, char separator = '.') {
    return QString::fromStdString(tolvane::ValueText(value, separator));
  }

  std::vector<FrameRecord> planted_;
  int opened_ = 0;
};

TEST(ValueStatisticsTest, CountsTheFiniteValuesAndLeavesTheOthersOut) {
  const std::vector<float> values = {4, kNaN, -1, 7, -1, kInfinity, 7, -kInfinity, 2};
  const struct {
    std::size_t first;
    std::size_t last;
    std::size_t finite;
    float minimum;
    float maximum;
    std::size_t minimumRow;  // the first row holding it
    std::size_t maximumRow;
    double mean;
  } cases[] = {
      {1, 9, 6, -1, 7, 3, 4, 18.0 / 6},
      {4, 9, 4, -1, 7, 5, 4, 15.0 / 4},
      {2, 2, 0, 0, 0, 0, 0, NAN},
      {6, 8, 1, 7, 7, 7, 7, 7},
  };
  for (const auto& c : cases) {
    const ValueStatistics measured = MeasureRows(values, c.first, c.last);
    EXPECT_EQ(measured.RowCount(), c.last - c.first + 1);
    EXPECT_EQ(measured.finiteCount, c.finite) << c.first;
    EXPECT_EQ(measured.notFiniteCount, measured.RowCount() - c.finite) << c.first;
    EXPECT_EQ(measured.minimum, c.minimum) << c.first;
    EXPECT_EQ(measured.maximum, c.maximum) << c.first;
    EXPECT_EQ(measured.minimumRow, c.minimumRow) << c.first;
    EXPECT_EQ(measured.maximumRow, c.maximumRow) << c.first;
    if (std::isnan(c.mean)) {
      EXPECT_TRUE(std::isnan(measured.Mean()));
    } else {
      EXPECT_DOUBLE_EQ(measured.Mean(), c.mean) << c.first;
    }
  }
  EXPECT_EQ(MeasureRows(values, 1, 10).RowCount(), 0u);  // beyond the rows: nothing measured
  EXPECT_EQ(MeasureRows(std::vector<float>{}, 1, 0).RowCount(), 0u);
}

// Rows a followed log gained are measured alone and joined to what was measured before: the
// result is that of measuring every row, and an extreme only equalled later stays where it first
// stood. Rows that changed are measured anew.
TEST(ValueStatisticsTest, GrownRowsMeasureAsEveryRowDoes) {
  const std::vector<float> grown = {4,          kNaN, -1, 7, -1, kInfinity, 7,
                                    -kInfinity, 2,    -5, 7, 2,  kNaN,      -5};
  const struct {
    std::size_t measuredBefore;
    std::size_t keptRows;  // rows after these were added or changed
  } cases[] = {{9, 9}, {6, 6}, {2, 2}, {13, 13}, {14, 14}, {9, 5}, {3, 0}, {0, 0}};
  const ValueStatistics every = MeasureRows(grown, 1, grown.size());
  for (const auto& c : cases) {
    std::vector<float> before(grown.begin(), grown.begin() + c.measuredBefore);
    for (std::size_t i = c.keptRows; i < before.size(); ++i) before[i] = 100;  // since changed
    const ValueStatistics measured =
        MeasureGrownRows(grown, MeasureRows(before, 1, before.size()), c.keptRows);
    const std::string what = std::to_string(c.measuredBefore) + "/" + std::to_string(c.keptRows);
    EXPECT_EQ(measured.RowCount(), grown.size()) << what;
    EXPECT_EQ(measured.finiteCount, every.finiteCount) << what;
    EXPECT_EQ(measured.notFiniteCount, every.notFiniteCount) << what;
    EXPECT_EQ(measured.minimum, -5) << what;
    EXPECT_EQ(measured.minimumRow, 10u) << what;
    EXPECT_EQ(measured.maximum, 7) << what;
    EXPECT_EQ(measured.maximumRow, 4u) << what;
    EXPECT_DOUBLE_EQ(measured.sum, every.sum) << what;
  }
}

// Along the rows, whether every row is drawn or a pixel column stands for many, the readout
// gives the nearest frame and that frame's own value.
TEST_F(ChartExploreTest, TheReadoutShowsTheNearestFrameAndItsOwnValue) {
  const struct {
    std::size_t frames;
    int channel;
    char separator;
    double where;  // along the plotted area, from 0 (left) to 1 (right)
  } cases[] = {
      {36, 0, '.', 0.0},    {36, 0, '.', 0.31},    {36, 0, '.', 0.5},    {36, 0, '.', 1.0},
      {36, 1, ',', 0.12},   {36, 6, '.', 0.77},    {50000, 0, '.', 0.1}, {50000, 0, '.', 0.37},
      {50000, 1, ',', 0.5}, {50000, 0, '.', 0.93},
  };
  const char* const units[] = {"mA",
                               "V",
                               "V",
                               "V",
                               "\xB0"
                               "C",
                               "\xB0"
                               "C",
                               "\xB0"
                               "C"};
  for (const auto& c : cases) {
    window_.SetDecimalSeparator(c.separator);
    if (window_.Frames().FrameCount() != c.frames) OpenNumberedLog(c.frames);
    ClickChannel(c.channel);
    Chart()->Redraw();
    const QRect area = ChartPlot().axisRect()->rect();
    const QPoint at(area.left() + static_cast<int>(c.where * (area.width() - 1)),
                    area.center().y());
    MovePointer(&ChartPlot(), at);

    const std::size_t frame = FrameNearest(ChartPlot(), at);
    const float value = window_.Frames().Value(frame, static_cast<std::size_t>(c.channel));
    const std::optional<PlotExplorer::Readout>& readout = MainChart().CurrentReadout();
    ASSERT_TRUE(readout.has_value()) << c.frames << " " << c.where;
    EXPECT_EQ(readout->frame, frame) << c.frames << " " << c.where;
    EXPECT_EQ(readout->text, QStringLiteral("frame %1, 2026-12-01 10:00:00\n%2 %3")
                                 .arg(frame)
                                 .arg(ValueText(value, c.separator))
                                 .arg(QString::fromLatin1(units[c.channel])));
  }
  // Only inside the plotted area; the chart's tooltip stays as it was.
  MovePointer(&ChartPlot(), QPoint(1, 1));
  EXPECT_FALSE(MainChart().CurrentReadout().has_value());
  EXPECT_EQ(Chart()->toolTip(), QStringLiteral("graphical value"));
}

TEST_F(ChartExploreTest, AClickChoosesTheNearestFrameAsTheSelectorWouldAndTheLineMarksIt) {
  OpenNumberedLog(36);
  EXPECT_EQ(MainChart().MarkedFrame(), 1u);
  for (const double frame : {5.0, 17.3, 35.8, 1.0}) {
    QTest::mouseClick(&ChartPlot(), Qt::LeftButton, {}, AtFrame(frame));
    const auto chosen = static_cast<int>(std::lround(frame));
    const FrameFields fields = NumberedFrame(static_cast<std::size_t>(chosen));
    EXPECT_EQ(Selector()->currentIndex(), chosen - 1) << frame;
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/36").arg(chosen));
    EXPECT_EQ(ValueBox(0), QString::number(fields.solarCharge));
    EXPECT_EQ(ValueBox(1), ValueText(static_cast<float>(fields.battery1 / 10.0)));
    EXPECT_EQ(ValueBox(6), QString::number(fields.temperatures[2]));
    EXPECT_EQ(Text("Text3_0").left(26), QString::fromStdString(FrameText(fields)).left(26));
    EXPECT_EQ(Text("Text3_2"), QStringLiteral("41 5 FF"));
    EXPECT_EQ(MainChart().MarkedFrame(), static_cast<std::size_t>(chosen));
  }
  // The line follows the selector, whoever moves it.
  Selector()->setCurrentIndex(20);
  EXPECT_EQ(MainChart().MarkedFrame(), 21u);
}

// A double click shows every frame again and leaves the frame shown as it was, though its first
// click chose a frame; a click alone still chooses one. So on the main chart and in the window.
TEST_F(ChartExploreTest, ADoubleClickShowsEveryFrameAndKeepsTheFrameShown) {
  OpenNumberedLog(36);
  Action("MenuChartWindow")->trigger();
  ChartWindow& chartWindow = *Explorer().Window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chartWindow));
  for (QCustomPlot* plot : {&ChartPlot(), &chartWindow.Plot()}) {
    SCOPED_TRACE(plot == &ChartPlot() ? "main chart" : "chart window");
    Selector()->setCurrentIndex(0);
    plot->xAxis->setRange(10, 20);
    plot->replot();
    const QPoint at(static_cast<int>(plot->xAxis->coordToPixel(16)),
                    plot->axisRect()->rect().center().y());
    QWidget* window = plot->window();
    const QPoint inWindow = plot->mapTo(window, at);

    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_EQ(Text("Text2"), "#1/36");
    EXPECT_EQ(Explorer().MainChart().MarkedFrame(), 1u);
    EXPECT_EQ(plot->xAxis->range(), QCPRange(0.5, 36.5));

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/36").arg(FrameNearest(*plot, at)));
  }
}

// A value longer than its box shows its start, the sign and first digits, and its tooltip the
// whole value; a readout too wide for its side of the plot is moved to show its start.
TEST_F(ChartExploreTest, LongValuesShowTheirStart) {
  FrameRecord frame = DecodeFrame(FrameText(NumberedFrame(1)));
  frame.Values.fill(-8.999999e9f);
  OpenPlanted({frame, frame, frame});
  auto* box = Find<QLineEdit>("Text1_0");
  EXPECT_EQ(box->text(), "-8.999999E+09");
  EXPECT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width());  // it is cut
  EXPECT_EQ(box->cursorPosition(), 0);  // where the view of the text begins
  EXPECT_EQ(box->toolTip(), box->text());

  Action("MenuChartWindow")->trigger();
  ChartWindow& chartWindow = *Explorer().Window();
  for (const std::size_t channel : {1, 2, 6}) chartWindow.ShowChannel(channel, true);
  chartWindow.resize(480, 500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chartWindow));
  QCustomPlot& plot = chartWindow.Plot();
  plot.replot();
  for (const double row : {1.0, 3.0}) {
    SCOPED_TRACE(row);
    MovePointer(&plot, QPoint(static_cast<int>(plot.xAxis->coordToPixel(row)),
                              plot.axisRect()->rect().center().y()));
    QCPItemText* readout = nullptr;
    for (int i = 0; i < plot.itemCount(); ++i) {
      auto* text = qobject_cast<QCPItemText*>(plot.item(i));
      if (text != nullptr && text->visible() && text->text().startsWith("frame ")) readout = text;
    }
    ASSERT_NE(readout, nullptr);
    EXPECT_GE(readout->topLeft->pixelPosition().x(), 0);
  }
}

// The chart window's legend stands outside the plotted area, where it covers neither the lines
// nor the readout: in the window and in a saved picture.
TEST_F(ChartExploreTest, TheChartWindowsLegendCoversNothingOfThePlottedArea) {
  OpenNumberedLog(36);
  Action("MenuChartWindow")->trigger();
  ChartWindow& chartWindow = *Explorer().Window();
  for (const std::size_t channel : {1, 2, 6}) chartWindow.ShowChannel(channel, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chartWindow));
  QCustomPlot& plot = chartWindow.Plot();
  ASSERT_EQ(plot.legend->itemCount(), 4);
  for (const QSize size : {plot.size(), QSize(1600, 900)}) {
    SCOPED_TRACE(size.width());
    plot.toPixmap(size.width(), size.height());  // lays the plot out at that size
    const QRect legend = plot.legend->outerRect();
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(legend));
    EXPECT_FALSE(legend.intersects(plot.axisRect()->rect()));
    EXPECT_GT(plot.axisRect()->rect().height(), size.height() / 2);
  }
}

// With several channels, their limits' counts and the times in view, each statistic is read
// whole at the chart window's first size: a row too wide for the plot goes on below.
TEST_F(ChartExploreTest, TheChartWindowsStatisticsAreWholeWithThreeChannels) {
  std::string log;
  for (int i = 0; i < 3000; ++i) {
    const QString time = QStringLiteral("2026-11-28 %1:%2:%3")
                             .arg(8 + i / 3600, 2, 10, QChar('0'))
                             .arg(i / 60 % 60, 2, 10, QChar('0'))
                             .arg(i % 60, 2, 10, QChar('0'));
    log += SolarLine(time.toStdString(), 1000 + i % 977);
  }
  Open(WriteLog("long.txt", log));
  Limits limits{};
  for (const std::size_t channel : {0u, 1u, 6u}) limits[channel] = {{0.5f, 1.0f, 1100.0f, 1500.0f}};
  window_.SharedLimits().Set(limits);
  Action("MenuChartWindow")->trigger();
  ChartWindow& chartWindow = *Explorer().Window();
  for (const std::size_t channel : {1, 6}) chartWindow.ShowChannel(channel, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chartWindow));
  QCustomPlot& plot = chartWindow.Plot();
  plot.xAxis->setRange(100, 2000);  // the frames in view have times
  plot.replot();
  ASSERT_TRUE(chartWindow.Explorer().StatisticsText().contains("red "));
  int cells = 0;
  for (QCPLayoutElement* element : plot.plotLayout()->elements(true)) {
    auto* text = qobject_cast<QCPTextElement*>(element);
    if (text == nullptr || text->text().isEmpty() || !text->visible()) continue;
    SCOPED_TRACE(text->text().toStdString());
    ++cells;
    EXPECT_GE(text->outerRect().width(), element->minimumOuterSizeHint().width());
    EXPECT_LE(text->outerRect().right(), plot.viewport().right());
  }
  EXPECT_GE(cells, 6 * 3);
}

TEST_F(ChartExploreTest, StatisticsOverEveryFrameAndTheFramesInViewLeaveOutValuesNotFinite) {
  std::vector<FrameRecord> frames;
  for (int k = 1; k <= 60; ++k)
    frames.push_back(FrameWithSolarCharge(static_cast<float>((k * 37) % 23) - 4.5f));
  frames[6] = FrameWithSolarCharge(kNaN);
  frames[29] = FrameWithSolarCharge(kInfinity);
  frames[44] = FrameWithSolarCharge(-kInfinity);
  OpenPlanted(std::move(frames));

  ExpectSame(MainChart().AllFrames(0), Measure(window_.Frames(), 1, 60), "all frames");
  ExpectSame(MainChart().FramesInView(0), Measure(window_.Frames(), 1, 60), "all in view");

  // A box drawn by the user over about frames 25 to 47.
  QTest::mousePress(&ChartPlot(), Qt::LeftButton, {}, AtFrame(25.2));
  QTest::mouseMove(&ChartPlot(), AtFrame(36));
  QTest::mouseRelease(&ChartPlot(), Qt::LeftButton, {}, AtFrame(46.8));
  ChartPlot().replot();
  const VisibleRange view = Chart()->Visible();
  const auto first = static_cast<std::size_t>(std::ceil(view.firstRow));
  const auto last = static_cast<std::size_t>(std::floor(view.lastRow));
  ASSERT_EQ(first, 26u);
  ASSERT_EQ(last, 46u);
  const Reference inView = Measure(window_.Frames(), first, last);
  ExpectSame(MainChart().FramesInView(0), inView, "in view");
  ExpectSame(MainChart().AllFrames(0), Measure(window_.Frames(), 1, 60), "all frames, zoomed");

  const QString shown = MainChart().StatisticsText();
  const QStringList rows = shown.split('\n');
  ASSERT_EQ(rows.size(), 2) << shown.toStdString();
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("all 60 frames  min ") +
                                 ValueText(MainChart().AllFrames(0).minimum) + " mA"))
      << rows[0].toStdString();
  EXPECT_TRUE(rows[0].endsWith(QStringLiteral("3 not finite, left out")));
  EXPECT_EQ(
      rows[1],
      QStringLiteral("in view 26 to 46 (21)  min %1 mA  max %2 mA  mean %3 mA  "
                     "2 not finite, left out")
          .arg(ValueText(inView.minimum), ValueText(inView.maximum),
               ValueText(static_cast<float>(inView.sum / static_cast<double>(inView.finite)))));

  // The statistics stand above the plotted area, and leave it when the user hides them.
  const int plotHeight = ChartPlot().axisRect()->rect().height();
  ChooseFromMenu(ChartPlot(), QStringLiteral("ChartShowStatistics"));
  EXPECT_EQ(ChartPlot().plotLayout()->rowCount(), 1);
  EXPECT_GT(ChartPlot().axisRect()->rect().height(), plotHeight);
}

TEST_F(ChartExploreTest, JumpsToTheFirstFrameOfTheMinimumAndOfTheMaximum) {
  std::vector<FrameRecord> frames;
  for (int k = 1; k <= 80; ++k) frames.push_back(FrameWithSolarCharge(50));
  frames[11] = frames[39] = FrameWithSolarCharge(-3);  // frames 12 and 40
  frames[49] = frames[54] = FrameWithSolarCharge(90);  // frames 50 and 55
  frames[5] = FrameWithSolarCharge(-kInfinity);        // not a minimum: not finite
  OpenPlanted(std::move(frames));
  Zoom(20, 30);

  const struct {
    const char* action;
    int frame;
  } jumps[] = {{"ChartJumpToMinimum", 12}, {"ChartJumpToMaximum", 50}};
  for (const auto& jump : jumps) {
    ChooseFromMenu(ChartPlot(), QString::fromLatin1(jump.action));
    EXPECT_EQ(Selector()->currentIndex(), jump.frame - 1) << jump.action;
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/80").arg(jump.frame));
    EXPECT_EQ(MainChart().MarkedFrame(), static_cast<std::size_t>(jump.frame));
    // The frame is brought into view; the view keeps its width.
    const VisibleRange view = Chart()->Visible();
    EXPECT_LE(view.firstRow, jump.frame) << jump.action;
    EXPECT_GE(view.lastRow, jump.frame) << jump.action;
    EXPECT_NEAR(view.lastRow - view.firstRow, 10, 1e-9);
  }
}

TEST_F(ChartExploreTest, AChannelSwitchKeepsTheFramesInViewAndANewLogShowsThemAll) {
  OpenNumberedLog(100);
  Zoom(20.5, 40.5);
  ClickChannel(3);
  const VisibleRange view = Chart()->Visible();
  EXPECT_EQ(view.firstRow, 20.5);
  EXPECT_EQ(view.lastRow, 40.5);
  EXPECT_EQ(Chart()->CellValue(30), window_.Frames().Value(30, 3));
  // The values in view are those of the channel now shown.
  for (std::size_t frame = 21; frame <= 40; ++frame) {
    const float value = window_.Frames().Value(frame, 3);
    EXPECT_GT(value, view.lowValue);
    EXPECT_LT(value, view.highValue);
  }
  EXPECT_EQ(MainChart().FramesInView(0).RowCount(), 20u);

  OpenNumberedLog(100);  // other frames, as many
  EXPECT_EQ(Chart()->Visible().firstRow, 0.5);
  EXPECT_EQ(Chart()->Visible().lastRow, 100.5);
}

TEST_F(ChartExploreTest, SavesThePictureAsPngSvgAndPdfAtTheSizeShownOrAnother) {
  OpenNumberedLog(36);
  Zoom(10.5, 20.5);
  const QSize shown = ChartPlot().size();
  const struct {
    const char* name;
    std::optional<QSize> chosenSize;  // none: saved at the size shown
  } pictures[] = {{"chart.png", std::nullopt},
                  {"large.png", QSize(1200, 700)},
                  {"chart.svg", std::nullopt},
                  {"chart.pdf", QSize(800, 500)}};
  for (const auto& picture : pictures) {
    const QString path = PathIn(QString::fromLatin1(picture.name));
    script_->pictureChoices.push_back(path);
    if (picture.chosenSize) script_->pictureSizes.push_back(picture.chosenSize);
    ChooseFromMenu(ChartPlot(), picture.chosenSize ? QStringLiteral("ChartSavePictureAtSize")
                                                   : QStringLiteral("ChartSavePicture"));
    ASSERT_TRUE(QFile::exists(path)) << picture.name;
  }
  EXPECT_TRUE(script_->pictureWarnings.empty());

  EXPECT_EQ(QImage(PathIn("chart.png")).size(), shown);
  EXPECT_EQ(QImage(PathIn("large.png")).size(), QSize(1200, 700));
  // The picture holds the caption and the axes of the frames in view.
  const std::string svg = ReadFile(PathIn("chart.svg"));
  QXmlStreamReader reader(QByteArray::fromStdString(svg));
  ASSERT_TRUE(reader.readNextStartElement());
  EXPECT_EQ(reader.name(), QStringLiteral("svg"));
  EXPECT_NE(svg.find("Solar Charge"), std::string::npos);
  EXPECT_NE(svg.find("> 12<"), std::string::npos);  // the rows' labels: frame-number texts
  EXPECT_EQ(svg.find("> 30<"), std::string::npos);
  EXPECT_EQ(ReadFile(PathIn("chart.pdf")).substr(0, 5), "%PDF-");
  // The plot is back as it was.
  EXPECT_EQ(ChartPlot().size(), shown);
  EXPECT_EQ(Chart()->Visible().firstRow, 10.5);

  // Cancelled dialogs save nothing; a folder that is not there is said, with the file's name.
  script_->pictureSizes.push_back(std::nullopt);
  script_->pictureChoices.push_back(PathIn("never.png"));
  ChooseFromMenu(ChartPlot(), QStringLiteral("ChartSavePictureAtSize"));
  EXPECT_EQ(script_->pictureChoices.size(), 1u);  // the file was not asked for
  script_->pictureChoices.clear();
  const QString missing = PathIn("missing/chart.png");
  script_->pictureChoices.push_back(missing);
  ChooseFromMenu(ChartPlot(), QStringLiteral("ChartSavePicture"));
  ASSERT_EQ(script_->pictureWarnings.size(), 1u);
  EXPECT_TRUE(script_->pictureWarnings[0].contains(missing));
  EXPECT_FALSE(QFile::exists(missing));
}

// The chart window, however it is opened, is one window.
TEST_F(ChartExploreTest, TheChartWindowOpensFromTheViewMenuTheContextMenuAndTheCaption) {
  OpenNumberedLog(36);
  auto* frame1 = Find<QGroupBox>("Frame1");
  const std::function<void()> ways[] = {
      [this] { Action("MenuChartWindow")->trigger(); },
      [this] { ChooseFromMenu(ChartPlot(), QStringLiteral("ChartOpenWindow")); },
      [frame1] { QTest::mouseDClick(frame1, Qt::LeftButton, {}, QPoint(40, 6)); },
  };
  for (const auto& open : ways) {
    open();
    ChartWindow* opened = Explorer().Window();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    open();
    EXPECT_EQ(Explorer().Window(), opened);
    opened->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Explorer().Window() == nullptr; }));
  }
  QTest::mouseRelease(frame1, Qt::LeftButton);
  // A double click on the chart itself shows every frame, not the window.
  QTest::mouseDClick(&ChartPlot(), Qt::LeftButton, {}, AtFrame(5));
  QTest::mouseRelease(&ChartPlot(), Qt::LeftButton, {}, AtFrame(5));
  EXPECT_EQ(Explorer().Window(), nullptr);
  // The View menu stands between Settings and Info.
  QStringList menus;
  for (QAction* menu : window_.menuBar()->actions()) menus << Shown(menu->text());
  EXPECT_EQ(menus, (QStringList{"File", "Settings", "View", "Info"}));
}

TEST_F(ChartExploreTest, TheChartWindowFollowsTheMainWindowAndShowsEachUnitOnItsOwnAxis) {
  OpenNumberedLog(36);
  Action("MenuChartWindow")->trigger();
  ChartWindow& chartWindow = *Explorer().Window();
  QCustomPlot& plot = chartWindow.Plot();
  EXPECT_EQ(chartWindow.ShownChannels(), (std::vector<std::size_t>{0}));

  // The user ticks Battery 2 and internal Temp 3 in the window's list.
  auto* list = chartWindow.findChild<QListWidget*>(QStringLiteral("ChartChannels"));
  list->item(2)->setCheckState(Qt::Checked);
  list->item(6)->setCheckState(Qt::Checked);
  ClickChannel(1);
  Selector()->setCurrentIndex(8);
  EXPECT_EQ(chartWindow.ShownChannels(), (std::vector<std::size_t>{1, 2, 6}));
  EXPECT_EQ(chartWindow.Explorer().MarkedFrame(), 9u);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  list->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked) << "the main window's channel stays ticked";
  EXPECT_EQ(chartWindow.ShownChannels(), (std::vector<std::size_t>{1, 2, 6}));

  ASSERT_EQ(plot.plottableCount(), 3);
  ASSERT_EQ(plot.legend->itemCount(), 3);
  QStringList names;
  QStringList axes;
  for (int i = 0; i < plot.plottableCount(); ++i) {
    names << plot.plottable(i)->name();
    axes << plot.plottable(i)->valueAxis()->label();
  }
  EXPECT_EQ(names, (QStringList{"Battery 1 [V]", "Battery 2 [V]",
                                QString::fromUtf8("internal Temp 3 [\u00B0C]")}));
  EXPECT_EQ(axes, (QStringList{"[V]", "[V]", QString::fromUtf8("[\u00B0C]")}));
  EXPECT_EQ(plot.plottable(0)->valueAxis(), plot.yAxis);
  EXPECT_EQ(plot.plottable(2)->valueAxis(), plot.yAxis2);

  // The readout names each line; a click chooses the frame in the main window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chartWindow));
  plot.replot();
  const QPoint at(static_cast<int>(plot.xAxis->coordToPixel(20)),
                  plot.axisRect()->rect().center().y());
  MovePointer(&plot, at);
  const FrameFields fields = NumberedFrame(20);
  ASSERT_TRUE(chartWindow.Explorer().CurrentReadout().has_value());
  EXPECT_EQ(chartWindow.Explorer().CurrentReadout()->text,
            QStringLiteral("frame 20, 2026-12-01 10:00:00\nBattery 1: %1 V\nBattery 2: %2 "
                           "V\ninternal Temp 3: %3 \u00B0C")
                .arg(ValueText(static_cast<float>(fields.battery1 / 10.0)),
                     ValueText(static_cast<float>(fields.battery2 / 10.0)))
                .arg(fields.temperatures[2]));
  QTest::mouseClick(&plot, Qt::LeftButton, {}, at);
  EXPECT_EQ(Selector()->currentIndex(), 19);

  // Zoom in the window is its own; Ctrl + wheel zooms every value axis.
  const QCPRange volts = plot.yAxis->range();
  const QCPRange degrees = plot.yAxis2->range();
  TurnWheel(&plot, at, 3);
  TurnWheel(&plot, at, 1, Qt::ControlModifier);
  EXPECT_NEAR(plot.xAxis->range().size(), 36 * std::pow(0.85, 3), 1e-9);
  EXPECT_NEAR(plot.yAxis->range().size(), volts.size() * 0.85, 1e-9);
  EXPECT_NEAR(plot.yAxis2->range().size(), degrees.size() * 0.85, 1e-9);
  EXPECT_EQ(Chart()->Visible().lastRow, 36.5);

  // A third unit gets a third axis; one unit less is one axis less. The main window's channel
  // comes first, on the left.
  const struct {
    int mainChannel;
    int untick;  // -1: none
    std::vector<std::size_t> shown;
    QStringList axes;  // left, then right from the plot outwards
  } changes[] = {
      {0, -1, {0, 2, 6}, {"[mA]", "[V]", "[\u00B0C]"}},
      {2, -1, {2, 6}, {"[V]", "[\u00B0C]"}},  // ticked here before it was chosen there
      {0, 2, {0, 6}, {"[mA]", "[\u00B0C]"}},
      {4, 6, {4}, {"[\u00B0C]"}},
  };
  for (const auto& change : changes) {
    ClickChannel(change.mainChannel);
    if (change.untick >= 0) list->item(change.untick)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(chartWindow.ShownChannels(), change.shown);
    EXPECT_EQ(plot.legend->itemCount(), static_cast<int>(change.shown.size()));
    QStringList labels;
    for (QCPAxis* axis : plot.axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
      if (axis->visible()) labels << axis->label();
    }
    EXPECT_EQ(labels, change.axes);
  }
}

// While the log is followed, the statistics and the chart window take in the frames it gains.
TEST_F(ChartExploreTest, FollowingALogKeepsTheStatisticsAndTheChartWindowUpToDate) {
  const QString log = WriteLog(QStringLiteral("pass.txt"), NumberedLog(30));
  Open(log);
  Action("MenuChartWindow")->trigger();
  ChartWindow& chartWindow = *Explorer().Window();
  chartWindow.ShowChannel(1, true);
  Action("FollowLog")->setChecked(true);

  std::string gained;
  for (std::size_t k = 31; k <= 45; ++k) gained += ChatterLine(k) + FrameLine(NumberedFrame(k));
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(gained.data(), static_cast<qint64>(gained.size()));
  file.close();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Selector()->count() == 45; }));

  ExpectSame(MainChart().AllFrames(0), Measure(window_.Frames(), 1, 45), "main chart");
  ExpectSame(chartWindow.Explorer().AllFrames(0), Measure(window_.Frames(), 1, 45, 0),
             "chart window, Solar Charge");
  ExpectSame(chartWindow.Explorer().AllFrames(1), Measure(window_.Frames(), 1, 45, 1),
             "chart window, Battery 1");
  // The window showed every frame, and still does.
  EXPECT_EQ(chartWindow.Plot().xAxis->range(), QCPRange(0.5, 45.5));
}

// The main chart and the chart window follow added frames by one rule: a view of the last
// frames moves along with the frames added, a view of others stays.
TEST_F(ChartExploreTest, ChartsZoomedToTheirEndMoveAlongAndOthersStay) {
  const struct {
    const char* log;
    double first, last;            // the view of 30 frames
    double firstAfter, lastAfter;  // after 5 frames were added
  } cases[] = {{"end.txt", 20.5, 30.5, 25.5, 35.5}, {"middle.txt", 5.5, 15.5, 5.5, 15.5}};
  std::string gained;
  for (std::size_t k = 31; k <= 35; ++k) gained += ChatterLine(k) + FrameLine(NumberedFrame(k));
  for (const auto& c : cases) {
    const QString log = WriteLog(QString::fromLatin1(c.log), NumberedLog(30));
    Open(log);
    Action("MenuChartWindow")->trigger();
    ChartWindow& chartWindow = *Explorer().Window();
    Zoom(c.first, c.last);
    chartWindow.Plot().xAxis->setRange(c.first, c.last);
    Action("FollowLog")->setChecked(true);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(gained.data(), static_cast<qint64>(gained.size()));
    file.close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Selector()->count() == 35; }));
    Action("FollowLog")->setChecked(false);
    EXPECT_EQ(Chart()->Visible().firstRow, c.firstAfter) << c.log;
    EXPECT_EQ(Chart()->Visible().lastRow, c.lastAfter) << c.log;
    EXPECT_EQ(chartWindow.Plot().xAxis->range(), QCPRange(c.firstAfter, c.lastAfter)) << c.log;
  }
}

}  // namespace
}  // namespace tolvane::testing
