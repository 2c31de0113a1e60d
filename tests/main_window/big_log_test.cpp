/*
 * These tests check three things about the main window when it opens logs through the real scan.
 * While a scan runs, the window shows a wait cursor and ignores input. A cancelled scan keeps the
 * frames read so far and writes a TLM report that matches them. A 200000-frame log loads with
 * little spare memory and pages correctly by keyboard. ScanInterruptTest wraps the scan's progress
 * callback so that the first progress report hands `duringScan_` to the window's thread and waits
 * for it. Each test must therefore set `duringScan_` before calling Open.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "model/text_forms.h"
#include "scan/tlm_report.h"
#include "tests/support/same_bytes.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Opens logs through the real scan; when the scan first reports progress, it waits while the
// window thread does what a user would do meanwhile (`duringScan_`).
class ScanInterruptTest : public WindowTest {
 protected:
  ScanInterruptTest()
      : WindowTest([this](const std::string& path, FrameStore& store, const ScanOptions& options) {
          ScanOptions watched = options;
          // The callback captures `options` by reference, which holds only while ScanLog runs
          // inside this lambda.
          watched.progress = [this, &options](std::uint64_t bytesRead, std::uint64_t fileSize) {
            if (!interrupted_) {
              interrupted_ = true;
              // The blocking connection holds the scan here until `duringScan_` has finished, so
              // whatever it checks or does happens in the middle of the scan.
              QMetaObject::invokeMethod(&window_, duringScan_, Qt::BlockingQueuedConnection);
            }
            // The window's own callback still receives every report, the first one included, so a
            // cancel made inside `duringScan_` reaches the scan through its return value.
            return options.progress(bytesRead, fileSize);
          };
          return ScanLog(path, store, watched);
        }) {}

  std::function<void()> duringScan_;
  bool interrupted_ = false;
};

TEST_F(ScanInterruptTest, TheWindowIsBusyAndTakesNoInputWhileTheScanRuns) {
  // An hour-long delay keeps the progress dialog from appearing, so only the cursor and the
  // blocked input are tested.
  window_.SetProgressDelay(std::chrono::hours(1));
  window_.show();
  duringScan_ = [this] {
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::mouseClick(Find<QRadioButton>("Option1_5"), Qt::LeftButton);
    EXPECT_FALSE(window_.close());  // the scan writes into this window's frame store
  };

  QSignalSpy channel5Toggles(Find<QRadioButton>("Option1_5"), &QRadioButton::toggled);

  Open(WriteLog("season.txt", NumberedLog(40000)));

  ASSERT_TRUE(interrupted_);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A click that got through would toggle channel 5, and the spy would count it.
  EXPECT_EQ(channel5Toggles.count(), 0);
  EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
  EXPECT_EQ(Selector()->count(), 40000);
}

using CancelledScanTest = ScanInterruptTest;

// Cancel by the mouse, by Space on the Cancel button, or by Escape anywhere in the dialog.
TEST_F(CancelledScanTest, KeepsTheFramesReadSoFarAndAValidReport) {
  window_.SetProgressDelay(std::chrono::milliseconds(0));
  window_.show();
  const std::function<void(QProgressDialog&)> ways[] = {
      [](QProgressDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
      },
      [](QProgressDialog& dialog) {
        QTest::keyClick(dialog.findChild<QPushButton*>(), Qt::Key_Space);
      },
      [](QProgressDialog& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      },
  };
  constexpr std::size_t kFrames = 40000;  // several blocks of the scan's reading
  const QString path = WriteLog("season.txt", NumberedLog(kFrames));
  for (const auto& cancel : ways) {
    // The pointer difference gives the way's index, 0 to 2, in failure messages.
    SCOPED_TRACE(&cancel - ways);
    // `interrupted_` fires only once per scan, and `cancelNotes` accumulates, so both are reset
    // for each way.
    interrupted_ = false;
    script_->cancelNotes.clear();
    duringScan_ = [this, &cancel] {
      QProgressDialog* dialog = nullptr;
      // The dialog may appear after the first report, so this polls until it is visible.
      ASSERT_TRUE(QTest::qWaitFor([this, &dialog] {
        dialog = window_.findChild<QProgressDialog*>();
        return dialog != nullptr && dialog->isVisible();
      }));
      cancel(*dialog);
    };

    Open(path);

    const std::size_t kept = window_.Frames().FrameCount();
    ASSERT_TRUE(interrupted_);
    ASSERT_GT(kept, 0u);
    // A count strictly between 0 and 40000 shows the scan stopped partway through the file.
    ASSERT_LT(kept, kFrames);
    EXPECT_EQ(Text("Text3_1"), path);
    EXPECT_EQ(script_->cancelNotes,
              QStringList{QStringLiteral("scan cancelled after %1 frames: %2\nThe TLM report "
                                         "\"%3\" holds %1 frames.")
                              .arg(kept)
                              .arg(path, PathIn("season.tlm"))});
    EXPECT_EQ(Selector()->count(), static_cast<int>(kept));
    EXPECT_EQ(Text("Text2"), QStringLiteral("#1/%1").arg(kept));
    EXPECT_EQ(Chart()->RowCount(), kept);
    EXPECT_EQ(window_.findChild<QProgressDialog*>(), nullptr);

    // The report is rebuilt as the header followed by one '.'-separated block for each kept frame,
    // in frame order.
    std::string expected = TlmHeader();
    char block[kTlmBlockMax];
    for (std::size_t k = 1; k <= kept; ++k) {
      expected.append(block, FormatTlmBlock(block, window_.Frames().Frame(k), '.'));
    }
    EXPECT_TRUE(SameBytes(expected, ReadFile(PathIn("season.tlm"))));
  }
}

class BigLogTest : public WindowTest {};

TEST_F(BigLogTest, PagesThroughTwoHundredThousandFramesByKeyboard) {
  constexpr int kFrames = 200000;
  Action("WriteTLMFile")->trigger();
  Open(WriteLog("season.txt", NumberedLog(kFrames)));
  ASSERT_EQ(Selector()->count(), kFrames);
  ASSERT_EQ(Chart()->RowCount(), static_cast<std::size_t>(kFrames));
  // The open log holds its frames' bytes, no room for frames to come.
  constexpr std::size_t kPage = 4096;
  // For example, 200000 frames take 200000 × kFrameBytes bytes, plus at most one 4096-byte page of
  // slack.
  EXPECT_LE(window_.Frames().CapacityBytes(), kFrames * FrameStore::kFrameBytes + kPage);
  // Every row of a chart this big holds its own frame's value and entry.
  for (std::size_t row = 1; row <= kFrames; ++row) {
    if (Chart()->CellValue(row) != window_.Frames().Value(row, 0) ||
        Chart()->RowLabel(row) != QString::fromStdString(FrameNumberText(row))) {
      FAIL() << "chart row " << row;
    }
  }

  // Each page is a tenth of the frames, 20000. From 200000, PageUp reaches 180000. Home goes to 1,
  // PageDown to 20001, and Down to 20002.
  const struct {
    Qt::Key key;
    int entry;
  } presses[] = {{Qt::Key_End, kFrames},
                 {Qt::Key_PageUp, kFrames - kFrames / 10},
                 {Qt::Key_Home, 1},
                 {Qt::Key_PageDown, 1 + kFrames / 10},
                 {Qt::Key_Down, 2 + kFrames / 10}};
  for (const auto& press : presses) {
    QTest::keyClick(Selector(), press.key);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/%2").arg(press.entry).arg(kFrames));
    const FrameFields fields = NumberedFrame(static_cast<std::size_t>(press.entry));
    EXPECT_EQ(ValueBox(0), QString::number(fields.solarCharge));
    EXPECT_EQ(ValueBox(6), QString::number(fields.temperatures[2]));
  }
}

}  // namespace
}  // namespace tolvane::testing
