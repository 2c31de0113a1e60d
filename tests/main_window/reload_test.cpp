#include <algorithm>

#include "window_fixture.h"

namespace tolvane::testing {
namespace {

using ReloadTest = ScanRecordingTest;

TEST_F(ReloadTest, F5OpensTheShownLogAgainWithWhatItHoldsNow) {
  EXPECT_EQ(Action("MenuFileReload")->text(), "Reload");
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
  EXPECT_EQ(Text("Text2"), "#1/20");
  EXPECT_EQ(Chart()->RowCount(), 20u);
  const std::string report = ReadFile(PathIn("pass.tlm"));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\r'), 3 + 20 * 14);  // written again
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
