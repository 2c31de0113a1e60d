#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <future>

#include "window_fixture.h"

namespace tolvane::testing {
namespace {

constexpr int kUsableWithin = 1000;  // ms from Cancel until the window takes input again

QProgressDialog* ShownProgressDialog(Form1& window) {
  QProgressDialog* dialog = nullptr;
  const bool shown = QTest::qWaitFor([&] {
    dialog = window.findChild<QProgressDialog*>();
    return dialog != nullptr && dialog->isVisible();
  });
  return shown ? dialog : nullptr;
}

// Opens `path` and, once the progress dialog shows, runs `whileShown` and then `cancel` on it.
// Should the scan still run a second after Cancel, `rescue` lets it end (so that the test
// fails instead of waiting for ever); `rescued` tells whether it had to.
class CancelTest : public WindowTest {
 protected:
  using CancelTest::WindowTest::WindowTest;

  void OpenAndCancel(const QString& path, const std::function<void(QProgressDialog&)>& cancel) {
    rescued_ = false;
    QTimer rescueTimer;
    rescueTimer.setSingleShot(true);
    QObject::connect(&rescueTimer, &QTimer::timeout, [this] {
      rescued_ = true;
      rescue_();
    });
    QTimer::singleShot(0, &window_, [&] {
      QProgressDialog* dialog = ShownProgressDialog(window_);
      ASSERT_NE(dialog, nullptr);
      if (whileShown_) whileShown_(*dialog);
      cancel(*dialog);
      rescueTimer.start(kUsableWithin);
    });
    Open(path);
  }

  std::function<void(QProgressDialog&)> whileShown_;
  std::function<void()> rescue_;
  bool rescued_ = false;
};

class NamedPipeTest : public CancelTest {
 protected:
  NamedPipeTest() {
    window_.SetProgressDelay(std::chrono::milliseconds(0));
    rescue_ = [this] {
      // A writer that comes and leaves ends a wait in open() or read().
      ::close(::open(QFile::encodeName(pipe_).constData(), O_WRONLY | O_NONBLOCK));
      if (writer_ >= 0) ::close(writer_);
      writer_ = -1;
    };
  }
  ~NamedPipeTest() override {
    if (writer_ >= 0) ::close(writer_);
  }

  QString MakePipe() {
    pipe_ = PathIn("pass.txt");
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe_).constData(), 0600), 0);
    return pipe_;
  }

  // A writer that gives `bytes` and then stalls, keeping the pipe open.
  void StalledWriter(const std::string& bytes) {
    writer_ = ::open(QFile::encodeName(pipe_).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  QString pipe_;
  int writer_ = -1;
};

TEST_F(NamedPipeTest, CancelEndsTheScanOfAPipeThatGivesNothingAndTheWindowGoesOn) {
  const struct {
    const char* what;
    std::string written;  // by a writer that then stalls; empty: no writer at all
    std::function<void(QProgressDialog&)> cancel;
    const char* message;
  } cases[] = {
      {"no writer, the Cancel button", "",
       [](QProgressDialog& dialog) {
         QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
       },
       "scan cancelled after 0 frames: %1"},
      {"a stalled writer, the Escape key", FrameLine(FrameFields{}),
       [](QProgressDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
       "scan cancelled after 1 frame: %1"},
      {"no writer, the dialog closed", "", [](QProgressDialog& dialog) { dialog.close(); },
       "scan cancelled after 0 frames: %1"},
  };
  const QString pipe = MakePipe();
  // A pipe's size is unknown: the dialog shows that it is busy, not how far it is.
  bool busyBar = false;
  whileShown_ = [&busyBar](QProgressDialog& dialog) {
    busyBar = QTest::qWaitFor([&] { return dialog.minimum() == 0 && dialog.maximum() == 0; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.written.empty()) StalledWriter(c.written);

    OpenAndCancel(pipe, c.cancel);

    EXPECT_FALSE(rescued_) << "the scan did not end within " << kUsableWithin << " ms of Cancel";
    EXPECT_TRUE(busyBar);
    EXPECT_EQ(Text("Text3_1"), pipe);
    ASSERT_FALSE(script_->cancelNotes.empty());
    EXPECT_EQ(script_->cancelNotes.back().section(u'\n', 0, 0),
              QString::fromLatin1(c.message).arg(pipe));
    EXPECT_EQ(window_.findChild<QProgressDialog*>(), nullptr);
    rescue_();
  }

  Open(WriteLog("next.txt", FrameLine(FrameFields{})));
  EXPECT_EQ(Text("Text2"), "#1/1");
  EXPECT_TRUE(window_.close());
}

// A scan held inside the system (a stalled network file) that no Cancel reaches: it waits
// until the test lets it go.
struct HeldScan {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
};

class StalledScanTest : public HeldScan, public CancelTest {
 protected:
  StalledScanTest()
      : CancelTest([released = released](const std::string&, FrameStore&, const ScanOptions&) {
          released.wait();
          return ScanResult{};
        }) {
    window_.SetProgressDelay(std::chrono::milliseconds(0));
    rescue_ = [this] { Release(); };
  }
  ~StalledScanTest() override { Release(); }

  void Release() {
    if (!isReleased_) release.set_value();
    isReleased_ = true;
  }
  bool isReleased_ = false;
};

TEST_F(StalledScanTest, IsLeftBehindAfterCancelAndTheWindowGoesOn) {
  const QString path = PathIn("stalled.txt");

  OpenAndCancel(path, [](QProgressDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
  });

  EXPECT_FALSE(rescued_) << "the window waited for the scan";
  EXPECT_EQ(
      script_->logWarnings,
      QStringList{QStringLiteral("Scan cancelled: the log \"%1\" stopped answering").arg(path)});
  EXPECT_TRUE(Text("Text3_1").isEmpty());  // no log's frames are held
  EXPECT_EQ(Selector()->count(), 0);
  EXPECT_EQ(window_.findChild<QProgressDialog*>(), nullptr);
  EXPECT_TRUE(window_.close());
}

}  // namespace
}  // namespace tolvane::testing
