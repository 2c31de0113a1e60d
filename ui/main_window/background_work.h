#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

class QWidget;

namespace tolvane {

// Called by the work with how far it has come; returns false once the user asked to cancel.
using WorkProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Runs long work for the window on a thread of its own while the window thread waits for it:
// windows keep painting but take no user input; when the work lasts longer than the progress
// delay, a progress dialog shows the share done and offers Cancel.
class BackgroundWork {
 public:
  explicit BackgroundWork(QWidget* window) : window_(window) {}

  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  bool Running() const { return running_; }

  // Runs `work` and returns once it has ended; `label` says in the progress dialog what is done.
  // The work must not throw.
  void Run(const QString& label, const std::function<void(const WorkProgress&)>& work);

 private:
  QWidget* window_;
  std::chrono::milliseconds progressDelay_{500};
  bool running_ = false;
};

}  // namespace tolvane
