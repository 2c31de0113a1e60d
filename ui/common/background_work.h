#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

class QWidget;

namespace tolvane {

// Called by the work with how far it has come (a total of 0: unknown); returns false once the
// user asked to cancel.
using WorkProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Work for a thread of its own. It holds what it uses, as the thread holds it.
using Work = std::function<void(const WorkProgress&)>;

// Runs long work for the window on a thread of its own while the window thread waits for it:
// windows keep painting but take no user input; when the work lasts longer than the progress
// delay, a progress dialog shows the share done (or a busy bar while the total is unknown) and
// offers Cancel. Where no thread can be started, the work runs on the window thread.
class BackgroundWork {
 public:
  explicit BackgroundWork(QWidget* window) : window_(window) {}

  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  bool Running() const { return running_; }

  // How the window parted from the work.
  enum class Parting {
    Ended,       // the work has ended
    LeftBehind,  // after Cancel, the work was left to end on its own
  };
  // Whether the work may be left to its thread after Cancel.
  enum class AfterCancel { Wait, LeaveIfStuck };

  // Runs `work` and returns once it has ended; `label` says in the progress dialog what is done.
  // With LeaveIfStuck, work that has not ended shortly after Cancel is stuck inside the system (a
  // stalled file) and is left behind: it must then hold all it uses, and nothing of the caller's.
  // The work must not throw.
  Parting Run(const QString& label, Work work, AfterCancel afterCancel = AfterCancel::Wait);

 private:
  QWidget* window_;
  std::chrono::milliseconds progressDelay_{500};
  bool running_ = false;
};

}  // namespace tolvane
