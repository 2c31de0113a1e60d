/*
 * Runs a work function on its own thread while the calling thread spins a local event loop, so
 * windows keep painting but an application-wide filter swallows user input. The work reports
 * progress through a callback that stores a step out of 1000 and returns false once Cancel is
 * pressed. The progress dialog appears only after progressDelay_ and is refreshed every 100 ms.
 * When the work returns, it queues a quit to the loop; Run then joins the thread and deletes the
 * dialog.
 */
#include "background_work.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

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
    // Before a dialog is allowed, all input to widgets is swallowed; after that, only the dialog
    // and its children get it.
    return allowed_ == nullptr || (widget != allowed_ && !allowed_->isAncestorOf(widget));
  }

 private:
  QPointer<QWidget> allowed_;
};

// For example, 250 done of 1000 gives 250. A total of 0, or done at or past total, gives the full
// 1000 steps.
int ProgressStep(std::uint64_t done, std::uint64_t total) {
  if (total == 0 || done >= total) return kProgressSteps;
  return static_cast<int>(done * kProgressSteps / total);
}

}  // namespace

void BackgroundWork::Run(const QString& label,
                         const std::function<void(const WorkProgress&)>& work) {
  // Both values are written on one thread and read on the other.
  std::atomic<bool> cancelRequested{false};
  std::atomic<int> progressStep{0};
  const WorkProgress progress = [&](std::uint64_t done, std::uint64_t total) {
    progressStep.store(ProgressStep(done, total), std::memory_order_relaxed);
    return !cancelRequested.load(std::memory_order_relaxed);
  };

  InputBlocker blocker;
  QProgressDialog* dialog = nullptr;
  QTimer showProgress;
  showProgress.setSingleShot(true);
  // The dialog is made on the GUI thread when the delay ends, so work finishing sooner shows none.
  QObject::connect(&showProgress, &QTimer::timeout, [&] {
    dialog = new QProgressDialog(label, QStringLiteral("Cancel"), 0, kProgressSteps, window_);
    dialog->setWindowTitle(window_->windowTitle());
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setWindowModality(Qt::WindowModal);
    // The work sees the cancel at its next progress call, which then returns false.
    QObject::connect(dialog, &QProgressDialog::canceled, [&] { cancelRequested = true; });
    blocker.Allow(dialog);
    dialog->setValue(progressStep.load(std::memory_order_relaxed));
    dialog->show();
  });
  QTimer refreshProgress;
  QObject::connect(&refreshProgress, &QTimer::timeout, [&] {
    if (dialog != nullptr) dialog->setValue(progressStep.load(std::memory_order_relaxed));
  });

  QEventLoop waitForWork;
  running_ = true;
  std::thread worker([&] {
    work(progress);
    // The quit is queued, so it runs in the GUI thread's loop even if it is posted before exec
    // starts.
    QMetaObject::invokeMethod(&waitForWork, &QEventLoop::quit, Qt::QueuedConnection);
  });
  showProgress.start(progressDelay_);
  refreshProgress.start(kProgressRefresh);
  waitForWork.exec();
  // The lambdas refer to this function's locals, so the thread is joined before they go.
  worker.join();
  running_ = false;
  // With autoClose off, the dialog is removed only here; if it was never made, this deletes
  // nullptr, which does nothing.
  delete dialog;
}

}  // namespace tolvane
