#include <QFileInfo>
#include <QPixmap>

#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Not a check: renders the window with the sample log open for the README.
// Run: main_window_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
class ScreenshotTest : public WindowTest {};

TEST_F(ScreenshotTest, DISABLED_SaveScreenshotOfTheSampleLog) {
  const QString sample =
      QFileInfo(QT_TESTCASE_SOURCEDIR "/../../samples/pass-sample.txt").canonicalFilePath();
  ASSERT_FALSE(sample.isEmpty());
  Action("WriteTLMFile")->trigger();  // no report in the source tree
  window_.show();
  Open(sample);
  Selector()->setCurrentIndex(6);
  ClickChannel(4);
  Chart()->Redraw();
  const QString target = qEnvironmentVariable("TOLVANE_SCREENSHOT",
                                              QT_TESTCASE_SOURCEDIR "/../../docs/screenshot.png");
  EXPECT_TRUE(window_.grab().save(target));
}

}  // namespace
}  // namespace tolvane::testing
