#include <qcustomplot.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>
#include <set>

#include "chart/chart_explorer.h"
#include "chart/chart_window.h"
#include "chart/limit_overlay.h"
#include "chart/plot_explorer.h"
#include "frame_table/frame_table_window.h"
#include "limit_mark.h"
#include "log_document.h"
#include "scan/limits_file.h"
#include "ui/common/spoken_notice.h"
#include "user_limits.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// The program's configuration folder is a test's own, so that the limits one test saves are
// read at start by its own windows only.
class OwnConfigurationFolder {
 protected:
  OwnConfigurationFolder() : before_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
  }
  ~OwnConfigurationFolder() { qputenv("XDG_CONFIG_HOME", before_); }
  QString UserFile() const { return home_.filePath("tolvane-decoder/limits.toml"); }

 private:
  QTemporaryDir home_;
  QByteArray before_;
};

// Battery 1's bounds in a limits file, and ten frames of Battery 1 values (in tenths of a volt)
// with a run of each kind: red low at the first frame, yellow high rising to red and back,
// yellow low then straight to yellow high, and red high at the last frame.
constexpr std::size_t kBattery1 = 1;
const char kBattery1Limits[] =
    "[channel.\"Battery 1\"]\nred_low = 10\nyellow_low = 11\nyellow_high = 13\nred_high = 14\n";
const std::vector<int> kBattery1Tenths = {95, 120, 135, 145, 135, 120, 105, 135, 120, 145};

std::string Battery1Log(const std::vector<int>& tenths) {
  std::string log;
  for (std::size_t k = 0; k < tenths.size(); ++k) {
    FrameFields fields;
    fields.battery1 = tenths[k];
    log += ChatterLine(k) + FrameLine(fields);
  }
  return log;
}

class LimitsWindowTest : public OwnConfigurationFolder, public WindowTest {
 protected:
  LimitsWindowTest() { window_.show(); }

  // Opens the ten frames and puts Battery 1's bounds in force through the dialog's Open….
  void OpenBattery1Log() {
    Open(WriteLog("pass.txt", Battery1Log(kBattery1Tenths)));
    script_->limitsFileChoices.push_back(Native(WriteLimits("battery.toml", kBattery1Limits)));
    EditLimits([](LimitsDialog& dialog) {
      Button(dialog, "LimitsOpen")->click();
      dialog.accept();
      return dialog.result() == QDialog::Accepted;
    });
  }
  QString WriteLimits(const QString& name, const std::string& text) { return WriteLog(name, text); }
  void EditLimits(std::function<bool(LimitsDialog&)> edit) {
    script_->editLimits = std::move(edit);
    Action("MenuLimits")->trigger();
  }
  static QPushButton* Button(LimitsDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  const Limits& InForce() { return window_.SharedLimits().Current(); }
  LimitState BoxMark(std::size_t channel) {
    return Find<LimitMark>(QStringLiteral("LimitMark_Text1_%1").arg(channel))->Shown();
  }
  void ShowFrame(std::size_t frame) { Selector()->setCurrentIndex(static_cast<int>(frame) - 1); }
  std::size_t ShownFrame() { return static_cast<std::size_t>(Selector()->currentIndex()) + 1; }
  // The frames that pressing `key` again and again stops at, until it stops no more.
  std::vector<std::size_t> Stops(const QKeySequence& key) {
    std::vector<std::size_t> frames;
    for (std::size_t before = 0; before != ShownFrame();) {
      before = ShownFrame();
      PressKeys(key);
      if (ShownFrame() != before) frames.push_back(ShownFrame());
    }
    return frames;
  }
  QString Spoken() { return window_.findChild<SpokenNotice*>()->Text(); }
  PlotExplorer& MainChart() { return window_.findChild<ChartExplorer*>()->MainChart(); }
  LimitOverlay& Overlay(QCustomPlot& plot) { return *plot.findChild<LimitOverlay*>(); }

  static ChannelLimits Battery1Bounds() { return {{10.0f, 11.0f, 13.0f, 14.0f}}; }
};

TEST_F(LimitsWindowTest, TheDialogsLimitsApplySaveAndAreReadAtTheNextStart) {
  EditLimits([](LimitsDialog& dialog) {
    dialog.Field(kBattery1, Bound::RedLow)->setText("10");
    dialog.Field(kBattery1, Bound::YellowLow)->setText(" 11.0 ");
    dialog.Field(kBattery1, Bound::YellowHigh)->setText("13");
    dialog.Field(kBattery1, Bound::RedHigh)->setText("1.4e1");
    dialog.Field(6, Bound::RedHigh)->setText("45");
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  Limits expected{};
  expected[kBattery1] = Battery1Bounds();
  expected[6][Bound::RedHigh] = 45.0f;
  EXPECT_EQ(InForce(), expected);
  const LimitsFileResult saved = ReadLimitsFile(UserFile().toStdString());
  ASSERT_FALSE(saved.error) << saved.error->line;
  EXPECT_EQ(saved.limits, expected);

  Form1 next(std::make_unique<ScriptedDialogs>(script_));
  EXPECT_EQ(next.SharedLimits().Current(), expected);

  // The dialog shows the limits in force, and Clear then OK takes them all away.
  EditLimits([](LimitsDialog& dialog) {
    EXPECT_EQ(dialog.Field(kBattery1, Bound::RedHigh)->text(), "14");
    Button(dialog, "LimitsClear")->click();
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  EXPECT_EQ(InForce(), Limits{});
  EXPECT_EQ(Form1(std::make_unique<ScriptedDialogs>(script_)).SharedLimits().Current(), Limits{});
  EXPECT_TRUE(script_->limitsWarnings.isEmpty());
}

// Limits that cannot be saved still apply, and the user is told; no file is left half-written.
TEST_F(LimitsWindowTest, LimitsThatCannotBeSavedStillApplyAndAreTold) {
  const QString notAFolder = WriteLog("not-a-folder", "");
  qputenv("XDG_CONFIG_HOME", notAFolder.toLocal8Bit());
  EditLimits([](LimitsDialog& dialog) {
    dialog.Field(kBattery1, Bound::RedLow)->setText("10");
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  EXPECT_EQ(InForce()[kBattery1][Bound::RedLow], 10.0f);
  ASSERT_EQ(script_->limitsWarnings.size(), 1);
  EXPECT_TRUE(script_->limitsWarnings[0].startsWith("The limits were not saved: the folder \"" +
                                                    notAFolder + "/tolvane-decoder\""))
      << script_->limitsWarnings[0].toStdString();
}

// A field that is not a number or bounds out of order keep the dialog open and name the field;
// nothing changes.
TEST_F(LimitsWindowTest, RefusedValuesKeepTheDialogOpenAndChangeNothing) {
  const struct {
    Bound bound;
    const char* typed;
    const char* told;
  } cases[] = {
      {Bound::RedLow, "ten",
       "Battery 1 [V], Red low: \"ten\" is not a number between -3.4e38 and 3.4e38."},
      {Bound::YellowHigh, "6,5",
       "Battery 1 [V], Yellow high: \"6,5\" is not a number between -3.4e38 and 3.4e38."},
      {Bound::RedLow, "-inf",
       "Battery 1 [V], Red low: \"-inf\" is not a number between -3.4e38 and 3.4e38."},
      {Bound::RedHigh, "1e39",
       "Battery 1 [V], Red high: \"1e39\" is not a number between -3.4e38 and 3.4e38."},
      {Bound::RedHigh, "12",
       "Battery 1 [V]: Red high is below yellow high; the bounds go from red low to yellow low, "
       "yellow high and red high."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EditLimits([&](LimitsDialog& dialog) {
      dialog.Field(kBattery1, Bound::YellowHigh)->setText("13");
      dialog.Field(kBattery1, c.bound)->setText(c.typed);
      dialog.accept();
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.findChild<QLabel*>("LimitsProblem")->text(), c.told);
      EXPECT_EQ(dialog.Field(kBattery1, c.bound)->selectedText(), c.typed);  // to type anew
      // Spoken at once, and tied to the field blamed alone.
      EXPECT_EQ(dialog.findChild<SpokenNotice*>()->Text(), c.told);
      for (Bound bound : {Bound::RedLow, Bound::YellowHigh, Bound::RedHigh}) {
        EXPECT_EQ(dialog.Field(kBattery1, bound)->accessibleDescription(),
                  bound == c.bound ? c.told : "");
      }
      return false;
    });
    EXPECT_EQ(InForce(), Limits{});
    EXPECT_FALSE(QFile::exists(UserFile()));
  }
}

// A number too small for a double is 0, as a limits file reads it, not an infinity.
TEST_F(LimitsWindowTest, ABoundTooSmallForADoubleIsZeroAsInAFile) {
  EditLimits([](LimitsDialog& dialog) {
    dialog.Field(kBattery1, Bound::YellowLow)->setText("1e-400");
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  EXPECT_EQ(InForce()[kBattery1][Bound::YellowLow], 0.0f);
  EXPECT_EQ(ReadLimitsFile(UserFile().toStdString()).limits, InForce());
}

TEST_F(LimitsWindowTest, OpenFillsTheFieldsAndARefusedFileIsToldWithItsLineAndKey) {
  const QString refused = WriteLimits("refused.toml", "[channel.1]\nred_low = 6\nred_lo = 7\n");
  const QString deep = WriteLimits(
      "deep.toml", "[channel.1]\n" + QString("a.").repeated(50000).toStdString() + "a = 1\n");
  script_->limitsFileChoices = {Native(refused), Native(deep),
                                Native(WriteLimits("good.toml", kBattery1Limits))};
  EditLimits([&](LimitsDialog& dialog) {
    dialog.Field(0, Bound::RedHigh)->setText("480");
    Button(dialog, "LimitsOpen")->click();  // refused: the fields stay
    Button(dialog, "LimitsOpen")->click();
    EXPECT_EQ(dialog.Field(0, Bound::RedHigh)->text(), "480");
    Button(dialog, "LimitsOpen")->click();
    EXPECT_EQ(dialog.Field(0, Bound::RedHigh)->text(), "");
    EXPECT_EQ(dialog.Field(kBattery1, Bound::YellowLow)->text(), "11");
    return false;  // cancelled: nothing applies
  });
  ASSERT_EQ(script_->limitsWarnings.size(), 2);
  EXPECT_EQ(script_->limitsWarnings[0],
            "Refused the limits file \"" + refused +
                "\", line 3, key channel.1.red_lo: unknown key; the bounds are red_low, "
                "yellow_low, yellow_high and red_high in [channel.N] tables; none of it was "
                "applied");
  EXPECT_EQ(script_->limitsWarnings[1],
            "Refused the limits file \"" + deep +
                "\", line 2, key channel.1.a.a.a.a.a.a.a...: keys are nested deeper than 8 parts; "
                "a limits file needs three, as in channel.1.red_low; none of it was applied");
  EXPECT_EQ(InForce(), Limits{});
}

// The limits file is chosen over the Limits dialog, and the focus comes back to its Open… button
// when the chooser lost it.
TEST_F(LimitsWindowTest, OpenAsksOverTheDialogAndGivesTheFocusBack) {
  script_->limitsFileChoices.push_back(Native(WriteLimits("good.toml", kBattery1Limits)));
  QWidget* chooserOver = nullptr;
  script_->whileChoosing = [&chooserOver](QWidget* parent) {
    chooserOver = parent;
    QApplication::focusWidget()->clearFocus();
  };
  EditLimits([&](LimitsDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QPushButton* open = Button(dialog, "LimitsOpen");
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Space);
    EXPECT_EQ(chooserOver, &dialog);
    EXPECT_EQ(dialog.Field(kBattery1, Bound::YellowLow)->text(), "11");
    EXPECT_EQ(QApplication::focusWidget(), open);
    return false;
  });
}

// Whatever stands at the user's limits file, the window appears: a refused file is told, with its
// line and key, and so is one that cannot be read; none of it applies.
TEST_F(LimitsWindowTest, ARefusedUserFileIsToldAtStartAndNoneOfItApplies) {
  QDir().mkpath(QFileInfo(UserFile()).path());
  const QString refused = "Refused the limits file \"" + UserFile();
  const QString applied = "; none of it was applied";
  const struct {
    const char* what;
    std::function<void()> make;
    QString told;
  } cases[] = {
      {"bounds out of order",
       [&] { WriteFile(UserFile(), "[channel.1]\nred_low = 6\nyellow_low = 5\n"); },
       refused +
           "\", line 3, key channel.1.yellow_low: the bound is below channel.1.red_low; bounds go "
           "red_low <= yellow_low <= yellow_high <= red_high" +
           applied},
      {"a key 50,000 parts deep",
       [&] { WriteFile(UserFile(), QString("a.").repeated(50000).toStdString() + "a = 1\n"); },
       refused +
           "\", line 1, key a.a.a.a.a.a.a.a.a...: keys are nested deeper than 8 parts; a limits "
           "file needs three, as in channel.1.red_low" +
           applied},
      {"a named pipe", [&] { ::mkfifo(QFile::encodeName(UserFile()).constData(), 0600); },
       refused + "\": it is not a plain file" + applied},
      {"a folder", [&] { QDir().mkpath(UserFile()); },
       "Cannot read the limits file \"" + UserFile() + "\": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(UserFile());
    QDir(UserFile()).removeRecursively();
    c.make();
    auto script = std::make_shared<DialogScript>();
    Form1 started(std::make_unique<ScriptedDialogs>(script));
    ASSERT_EVENTUALLY_EQ(script->limitsWarnings.size(), 1);
    EXPECT_EQ(script->limitsWarnings[0], c.told);
    EXPECT_EQ(started.SharedLimits().Current(), Limits{});
  }
}

// The value box of a channel out of limits is framed red or yellow; the plotted channel's box
// keeps its fill and bold text, and a screen reader hears the limit.
TEST_F(LimitsWindowTest, ValueBoxesAreMarkedRedOrYellowBesideThePlottedChannelsColour) {
  OpenBattery1Log();
  ClickChannel(static_cast<int>(kBattery1));
  const struct {
    std::size_t frame;
    LimitState mark;
    const char* told;
  } frames[] = {{1, LimitState::RedLow, ", red limit, too low"},
                {2, LimitState::Within, ""},
                {3, LimitState::YellowHigh, ", yellow limit, too high"},
                {4, LimitState::RedHigh, ", red limit, too high"},
                {7, LimitState::YellowLow, ", yellow limit, too low"}};
  auto* box = Find<QLineEdit>("Text1_1");
  for (const auto& f : frames) {
    SCOPED_TRACE(f.frame);
    ShowFrame(f.frame);
    EXPECT_EQ(BoxMark(kBattery1), f.mark);
    EXPECT_EQ(box->accessibleDescription(), box->text() + " V, plotted" + f.told);
    EXPECT_TRUE(Selector()->accessibleDescription().endsWith(box->text() + " V" + f.told));
    EXPECT_EQ(ValueBoxColour(1), QColor(255, 255, 192));
    EXPECT_TRUE(box->font().bold());
    EXPECT_EQ(BoxMark(0), LimitState::Within);  // no limits
  }
  // New limits mark the frame shown at once.
  window_.SharedLimits().Set(Limits{});
  EXPECT_EQ(BoxMark(kBattery1), LimitState::Within);
  EXPECT_EQ(window_.Document().FrameLimits().FrameCount(), 0u);  // no bound: no state held
}

// F3 and Shift+F3 stop where a tool's row begins, and where a run rises from yellow to red.
TEST_F(LimitsWindowTest, NextAndPreviousOutOfLimitsAgreeWithTheToolsRows) {
  OpenBattery1Log();
  ClickChannel(static_cast<int>(kBattery1));
  QProcess tool;
  tool.start(QStringLiteral(TOLVANE_TLM),
             {"--no-report", "--limits", PathIn("battery.toml"), PathIn("pass.txt")});
  ASSERT_TRUE(tool.waitForFinished());
  EXPECT_EQ(tool.exitCode(), 3);  // red frames
  std::set<std::size_t> rowStarts;
  const QStringList rows = QString::fromUtf8(tool.readAllStandardOutput()).split("\r\n");
  for (const QString& row : rows.mid(1, rows.size() - 2)) {
    const QStringList fields = row.split(',');
    if (fields[1] == "Battery 1 [V]") rowStarts.insert(fields[4].toULong());
  }
  EXPECT_EQ(rowStarts, (std::set<std::size_t>{1, 3, 7, 8, 10}));

  ShowFrame(1);
  EXPECT_EQ(Stops(QKeySequence(Qt::Key_F3)), (std::vector<std::size_t>{3, 4, 7, 8, 10}));
  EXPECT_EQ(QToolTip::text(), "Battery 1: no frame after frame 10 goes out of limits");
  EXPECT_EQ(window_.findChild<SpokenNotice*>()->Text(), QToolTip::text());
  EXPECT_EQ(Stops(QKeySequence(Qt::SHIFT | Qt::Key_F3)), (std::vector<std::size_t>{8, 7, 4, 3, 1}));
  EXPECT_EQ(QToolTip::text(), "Battery 1: no frame before frame 1 goes out of limits");
  ClickChannel(0);
  PressKeys(QKeySequence(Qt::Key_F3));
  EXPECT_EQ(ShownFrame(), 1u);
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Solar Charge has no limits (Settings > Limits…)"));
}

// Ctrl+F3 and Ctrl+Shift+F3 stop where any channel goes out of limits, whichever is plotted, and
// each frame's notice tells the other channels out of limits.
TEST_F(LimitsWindowTest, AnyChannelOutOfLimitsIsFoundAndTold) {
  OpenBattery1Log();  // Solar Charge is plotted, without limits
  ShowFrame(2);
  ShowFrame(1);
  EXPECT_TRUE(Spoken().endsWith(" mA; Battery 1 red, too low")) << Spoken().toStdString();
  EXPECT_EQ(Stops(QKeySequence(Qt::CTRL | Qt::Key_F3)), (std::vector<std::size_t>{3, 4, 7, 8, 10}));
  EXPECT_EQ(QToolTip::text(), "Any channel: no frame after frame 10 goes out of limits");
  EXPECT_EQ(Stops(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3)),
            (std::vector<std::size_t>{8, 7, 4, 3, 1}));
  ShowFrame(7);
  EXPECT_TRUE(Spoken().endsWith(" mA; Battery 1 yellow, too low")) << Spoken().toStdString();
  ClickChannel(static_cast<int>(kBattery1));
  ShowFrame(6);
  ShowFrame(7);
  EXPECT_TRUE(Spoken().endsWith(" V, yellow limit, too low")) << Spoken().toStdString();

  window_.SharedLimits().Set(Limits{});
  PressKeys(QKeySequence(Qt::CTRL | Qt::Key_F3));
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("No channel has limits (Settings > Limits…)"));
}

// The chart draws the plotted channel's bounds and marks its values out of limits, and the
// statistics count the red and yellow frames over all frames and in view.
TEST_F(LimitsWindowTest, TheChartDrawsBoundsMarksValuesAndCountsThem) {
  OpenBattery1Log();
  ClickChannel(static_cast<int>(kBattery1));
  Chart()->Redraw();
  QCustomPlot& plot = Chart()->Plot();
  EXPECT_EQ(Overlay(plot).BoundNames(),
            (QStringList{"red low", "yellow low", "yellow high", "red high"}));
  ASSERT_EQ(Overlay(plot).Marks().size(), 1u);
  std::vector<std::pair<double, LimitState>> marked;
  for (const OutOfLimitPoints::Mark& mark : Overlay(plot).Marks()[0]->Drawn())
    marked.emplace_back(mark.at.x(), mark.state);
  EXPECT_EQ(marked, (std::vector<std::pair<double, LimitState>>{{1, LimitState::RedLow},
                                                                {3, LimitState::YellowHigh},
                                                                {4, LimitState::RedHigh},
                                                                {5, LimitState::YellowHigh},
                                                                {7, LimitState::YellowLow},
                                                                {8, LimitState::YellowHigh},
                                                                {10, LimitState::RedHigh}}));
  EXPECT_TRUE(MainChart().StatisticsText().split('\n')[0].endsWith("red 3, yellow 4"));
  Chart()->SetVisibleRange({5.5, 8.5, 9, 15});
  Chart()->Redraw();
  EXPECT_TRUE(MainChart().StatisticsText().split('\n')[1].endsWith("red 0, yellow 2"))
      << MainChart().StatisticsText().toStdString();

  // Solar Charge has no limits: nothing drawn, nothing counted.
  ClickChannel(0);
  Chart()->Redraw();
  EXPECT_TRUE(Overlay(plot).BoundNames().isEmpty());
  EXPECT_FALSE(MainChart().StatisticsText().contains("red"));
}

// One red frame among many thinned into pixel columns is marked red; the chart window marks
// each channel it shows and names whose bounds its lines are.
TEST_F(LimitsWindowTest, OneRedFrameAmongThousandsStillShowsInEveryChart) {
  std::vector<int> tenths(20000, 120);
  tenths[12345] = 145;
  Open(WriteLog("long.txt", Battery1Log(tenths)));
  Limits limits{};
  limits[kBattery1] = Battery1Bounds();
  limits[0][Bound::RedHigh] = 99.0f;  // Solar Charge is 100 in every frame: every frame red
  window_.SharedLimits().Set(limits);
  ClickChannel(static_cast<int>(kBattery1));
  Chart()->Redraw();
  const std::vector<OutOfLimitPoints::Mark>& drawn = Overlay(Chart()->Plot()).Marks()[0]->Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].state, LimitState::RedHigh);
  EXPECT_FLOAT_EQ(static_cast<float>(drawn[0].at.y()), 14.5f);
  EXPECT_NEAR(drawn[0].at.x(), 12346, 20000.0 / Chart()->Plot().axisRect()->width());

  Action("MenuChartWindow")->trigger();
  auto* chartWindow = Find<ChartWindow>("ChartWindow");
  chartWindow->ShowChannel(0, true);
  chartWindow->Plot().replot();
  LimitOverlay& overlay = Overlay(chartWindow->Plot());
  EXPECT_TRUE(overlay.BoundNames().contains("Battery 1 red high"));
  EXPECT_TRUE(overlay.BoundNames().contains("Solar Charge red high"));
  ASSERT_EQ(overlay.Marks().size(), 2u);
  EXPECT_EQ(overlay.Marks()[0]->Drawn().size(), 1u);
  EXPECT_GT(overlay.Marks()[1]->Drawn().size(), 100u);  // a red mark on every pixel column
}

// Frames a followed log gains are marked and counted as they come.
TEST_F(LimitsWindowTest, FollowingKeepsMarksAndCountsUpToDate) {
  OpenBattery1Log();
  ClickChannel(static_cast<int>(kBattery1));
  ShowFrame(10);
  Action("FollowLog")->setChecked(true);
  QFile log(PathIn("pass.txt"));
  ASSERT_TRUE(log.open(QIODevice::Append));
  log.write(QByteArray::fromStdString(Battery1Log({105, 95})));
  log.close();
  ASSERT_EVENTUALLY_EQ(Selector()->count(), 12);
  EXPECT_EQ(ShownFrame(), 12u);
  EXPECT_EQ(BoxMark(kBattery1), LimitState::RedLow);
  Chart()->Redraw();
  EXPECT_TRUE(MainChart().StatisticsText().split('\n')[0].endsWith("red 4, yellow 5"));
  ShowFrame(10);
  PressKeys(QKeySequence(Qt::Key_F3));
  EXPECT_EQ(ShownFrame(), 11u);
}

// The frame table offers "out of limits" while limits are in force.
TEST_F(LimitsWindowTest, TheFrameTableTakesTheLimitsInForce) {
  Open(WriteLog("pass.txt", Battery1Log(kBattery1Tenths)));
  Action("MenuFrameTable")->trigger();
  auto* outOfLimits = window_.FrameTable()->findChild<QPushButton*>("OutOfLimits");
  EXPECT_FALSE(outOfLimits->isEnabled());
  Limits limits{};
  limits[kBattery1] = Battery1Bounds();
  window_.SharedLimits().Set(limits);
  EXPECT_TRUE(outOfLimits->isEnabled());
}

}  // namespace
}  // namespace tolvane::testing
