#include <QFile>
#include <QPixmap>

#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Not a check: renders the window with the sample log open for the README.
// Run: main_window_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
class ScreenshotTest : public WindowTest {};

TEST_F(ScreenshotTest, DISABLED_SaveScreenshotOfTheSampleLog) {
  const QString sample = PathIn("pass-sample.txt");
  ASSERT_TRUE(QFile::copy(QT_TESTCASE_SOURCEDIR "/../../samples/pass-sample.txt", sample));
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
