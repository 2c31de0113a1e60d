#include "background_work.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "progress_dialog.h"

namespace tolvane {
namespace {

constexpr int kProgressSteps = 1000;
constexpr int kUnknownTotal = -1;  // a progress step: the total is unknown (a pipe's size)
constexpr std::chrono::milliseconds kProgressRefresh{100};
// How long cancelled work may take to end. A scan notices Cancel within a block or a wait slice
// of its log; one that has not ended by then is stuck inside the system.
constexpr std::chrono::milliseconds kCancelGrace{150};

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
    if (!IsUserInput(event->type()) || IsInAllowed(target)) return false;
    if (qobject_cast<QWidget*>(target) == nullptr) {
      // Window-level input is passed on to a widget, where it is judged; shortcuts are not.
      return event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride;
    }
    return true;
  }

 private:
  // The dialog, its widgets and its shortcuts (Escape is the dialog's shortcut for Cancel).
  bool IsInAllowed(const QObject* target) const {
    for (; target != nullptr; target = target->parent()) {
      if (target == allowed_) return true;
    }
    return false;
  }

  QPointer<QWidget> allowed_;
};

int ProgressStep(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return kUnknownTotal;
  if (done >= total) return kProgressSteps;
  return static_cast<int>(done * kProgressSteps / total);
}

// Shows the share done, or a busy bar while the total is unknown.
void ShowProgress(QProgressDialog& dialog, int step) {
  const int maximum = step == kUnknownTotal ? 0 : kProgressSteps;
  if (dialog.maximum() != maximum) dialog.setRange(0, maximum);
  if (step != kUnknownTotal) dialog.setValue(step);
}

// What the window thread and the work's thread share; the thread holds it too, so that work
// left behind touches nothing of the window's.
class SharedState {
 public:
  explicit SharedState(QEventLoop& waiter) : waiter_(&waiter) {}

  WorkProgress Progress(const std::shared_ptr<SharedState>& self) {
    return [self](std::uint64_t done, std::uint64_t total) {
      self->progressStep_.store(ProgressStep(done, total), std::memory_order_relaxed);
      return !self->cancelRequested_.load(std::memory_order_relaxed);
    };
  }
  int ProgressStepNow() const { return progressStep_.load(std::memory_order_relaxed); }
  void RequestCancel() { cancelRequested_ = true; }

  // The work has ended: the window thread is told, while it still waits.
  void Ended() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    if (waiter_ != nullptr) {
      QMetaObject::invokeMethod(waiter_, &QEventLoop::quit, Qt::QueuedConnection);
    }
  }
  // The window thread waits no longer; true when the work has ended.
  bool StopWaiting() {
    const std::lock_guard lock(mutex_);
    waiter_ = nullptr;
    return ended_;
  }

 private:
  std::atomic<bool> cancelRequested_{false};
  std::atomic<int> progressStep_{0};
  std::mutex mutex_;
  bool ended_ = false;  // guarded by mutex_
  QEventLoop* waiter_;  // guarded by mutex_
};

}  // namespace

BackgroundWork::Parting BackgroundWork::Run(const QString& label, Work work,
                                            AfterCancel afterCancel) {
  QEventLoop waitForWork;
  const auto state = std::make_shared<SharedState>(waitForWork);
  running_ = true;
  const auto task = [state, work = std::move(work)] {
    work(state->Progress(state));
    state->Ended();
  };
  std::thread worker;
  try {
    worker = std::thread(task);
  } catch (const std::system_error&) {  // no thread to be had: the work runs here
    task();
  }

  InputBlocker blocker;
  QProgressDialog* dialog = nullptr;
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, &waitForWork, &QEventLoop::quit);
  QTimer showProgress;
  showProgress.setSingleShot(true);
  QObject::connect(&showProgress, &QTimer::timeout, [&] {
    dialog = MakeProgressDialog(window_, label, kProgressSteps);
    QObject::connect(dialog, &QProgressDialog::canceled, [&] {
      state->RequestCancel();
      if (afterCancel == AfterCancel::LeaveIfStuck && !giveUp.isActive()) {
        giveUp.start(kCancelGrace);
      }
    });
    blocker.Allow(dialog);
    ShowProgress(*dialog, state->ProgressStepNow());
    dialog->show();
  });
  QTimer refreshProgress;
  QObject::connect(&refreshProgress, &QTimer::timeout, [&] {
    if (dialog != nullptr) ShowProgress(*dialog, state->ProgressStepNow());
  });

  if (worker.joinable()) {
    showProgress.start(progressDelay_);
    refreshProgress.start(kProgressRefresh);
    waitForWork.exec();
  }
  delete dialog;
  running_ = false;
  if (!state->StopWaiting()) {
    // Stuck inside the system: the thread ends, with the work and the state it holds, whenever
    // the system lets it; nothing it does then reaches the window.
    worker.detach();
    return Parting::LeftBehind;
  }
  if (worker.joinable()) worker.join();
  return Parting::Ended;
}

}  // namespace tolvane
