#include "scan_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace tolvane {
namespace {

constexpr int kProgressSteps = 1000;
constexpr std::chrono::milliseconds kProgressRefresh{100};

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Swallows user input everywhere except in the progress dialog, while it is installed.
class InputBlocker : public QObject {
 public:
  InputBlocker() { qApp->installEventFilter(this); }
  ~InputBlocker() override { qApp->removeEventFilter(this); }
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;

  void Allow(QWidget* dialog) { allowed_ = dialog; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr) {
      // Window-level input is passed on to a widget, where it is judged; shortcuts are not.
      return event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride;
    }
    return allowed_ == nullptr || (widget != allowed_ && !allowed_->isAncestorOf(widget));
  }

 private:
  QPointer<QWidget> allowed_;
};

int ProgressStep(std::uint64_t bytesRead, std::uint64_t fileSize) {
  if (fileSize == 0 || bytesRead >= fileSize) return kProgressSteps;
  return static_cast<int>(bytesRead * kProgressSteps / fileSize);
}

ScanResult LogFailed(ScanError error) {
  ScanResult result;
  result.outcome = ScanResult::Outcome::LogFailed;
  result.logError = std::move(error);
  return result;
}

}  // namespace

ScanRunner::ScanRunner(QWidget* window, LogScanner scanner)
    : window_(window), scanner_(std::move(scanner)) {}

ScanResult ScanRunner::Run(const std::string& logPath, FrameStore& store, ScanOptions options,
                           const QString& logName) {
  std::atomic<bool> cancelRequested{false};
  std::atomic<int> progressStep{0};
  options.progress = [&](std::uint64_t bytesRead, std::uint64_t fileSize) {
    progressStep.store(ProgressStep(bytesRead, fileSize), std::memory_order_relaxed);
    return !cancelRequested.load(std::memory_order_relaxed);
  };

  InputBlocker blocker;
  QProgressDialog* dialog = nullptr;
  QTimer showProgress;
  showProgress.setSingleShot(true);
  QObject::connect(&showProgress, &QTimer::timeout, [&] {
    dialog = new QProgressDialog(QStringLiteral("Reading %1").arg(logName),
                                 QStringLiteral("Cancel"), 0, kProgressSteps, window_);
    dialog->setWindowTitle(window_->windowTitle());
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QProgressDialog::canceled, [&] { cancelRequested = true; });
    blocker.Allow(dialog);
    dialog->setValue(progressStep.load(std::memory_order_relaxed));
    dialog->show();
  });
  QTimer refreshProgress;
  QObject::connect(&refreshProgress, &QTimer::timeout, [&] {
    if (dialog != nullptr) dialog->setValue(progressStep.load(std::memory_order_relaxed));
  });

  QEventLoop waitForScan;
  ScanResult result;
  std::thread worker([&] {
    // A scan that throws has left the store as it was.
    try {
      result = scanner_(logPath, store, options);
    } catch (const std::bad_alloc&) {
      result = LogFailed({ScanError::File::Log, ScanError::Kind::OutOfMemory, logPath, ENOMEM});
    } catch (const std::exception&) {
      result = LogFailed({ScanError::File::Log, ScanError::Kind::CannotRead, logPath});
    }
    QMetaObject::invokeMethod(&waitForScan, &QEventLoop::quit, Qt::QueuedConnection);
  });
  showProgress.start(progressDelay_);
  refreshProgress.start(kProgressRefresh);
  waitForScan.exec();
  worker.join();
  delete dialog;
  return result;
}

}  // namespace tolvane
