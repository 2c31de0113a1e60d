#include <QRadioButton>
#include <algorithm>

#include "window_fixture.h"

namespace tolvane::testing {
namespace {

using ReloadTest = ScanRecordingTest;

TEST_F(ReloadTest, F5OpensTheShownLogAgainWithWhatItHoldsNow) {
  EXPECT_EQ(Shown(Action("MenuFileReload")->text()), "Reload");
  EXPECT_FALSE(Action("MenuFileReload")->isEnabled());
  const QString path = WriteLog("pass.txt", NumberedLog(12));
  Open(path);
  EXPECT_TRUE(Action("MenuFileReload")->isEnabled());
  Selector()->setCurrentIndex(5);
  WriteFile(path, NumberedLog(20));

  PressKeys(Qt::Key_F5);

  EXPECT_EQ(scannedLogs_, (std::vector<QString>{path, path}));
  EXPECT_EQ(Text("Text3_1"), path);
  EXPECT_EQ(Selector()->count(), 20);
  EXPECT_EQ(Text("Text2"), "#6/20");  // the log grew: the frame shown stays
  EXPECT_EQ(Chart()->RowCount(), 20u);
  const std::string report = ReadFile(PathIn("pass.tlm"));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\r'), 3 + 20 * 14);  // written again
}

// The same log grown, its first frames unchanged, keeps the frame shown, the channel and the
// view the user chose; any other log opens as a new one does, at frame 1 and channel 0, whole.
TEST_F(ReloadTest, F5KeepsThePlaceOnlyWhenTheLogHasGrown) {
  const struct {
    const char* what;
    std::string nowHolds;
    bool keepsPlace;
  } logs[] = {
      {"grown", NumberedLog(20), true},
      {"unchanged", NumberedLog(12), true},
      {"first frame changed", FrameLine(NumberedFrame(50)) + NumberedLog(19), false},
      {"shorter", NumberedLog(8), false},
  };
  const QString path = WriteLog("pass.txt", NumberedLog(12));
  for (const auto& log : logs) {
    SCOPED_TRACE(log.what);
    WriteFile(path, NumberedLog(12));
    Open(path);
    Selector()->setCurrentIndex(5);
    ClickChannel(3);
    const VisibleRange view = Chart()->Visible();
    const VisibleRange zoomed{3.5, 9.5, view.lowValue, view.highValue};
    Chart()->SetVisibleRange(zoomed);
    WriteFile(path, log.nowHolds);

    Action("MenuFileReload")->trigger();
    Chart()->Redraw();

    const auto frames = static_cast<int>(window_.Frames().FrameCount());
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/%2").arg(log.keepsPlace ? 6 : 1).arg(frames));
    EXPECT_EQ(ChartCaption(),
              log.keepsPlace ? " Alkaline Battery   [V]" : " Solar Charge       [mA]");
    EXPECT_EQ(Find<QRadioButton>(log.keepsPlace ? "Option1_3" : "Option1_0")->isChecked(), true);
    EXPECT_EQ(Chart()->Visible().firstRow, log.keepsPlace ? 3.5 : 0.5);
    EXPECT_EQ(Chart()->Visible().lastRow, log.keepsPlace ? 9.5 : frames + 0.5);
  }
}

// A log that could not be read leaves the frames of the log before on view: Reload opens that
// log, the one whose frames are shown.
TEST_F(ReloadTest, AfterALogThatCannotBeReadReloadOpensTheLogShown) {
  const QString path = WriteLog("pass.txt", NumberedLog(12));
  Open(path);
  Open(PathIn("missing.txt"));

  PressKeys(Qt::Key_F5);

  EXPECT_EQ(scannedLogs_.back(), path);
  EXPECT_EQ(Text("Text3_1"), path);
}

}  // namespace
}  // namespace tolvane::testing
