#include <signal.h>
#include <time.h>

#include <csignal>

#include "console.h"

namespace tolvane::platform {

namespace {

struct sigaction previousInt {};
struct sigaction previousTerm {};

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Past a file-size limit a write fails with EFBIG and is told like any failed write, instead of
// the signal ending the program in the middle of a report block.
void PrepareStandardStreams() {
  std::signal(SIGXFSZ, SIG_IGN);
}

StopRequests::StopRequests(void (*ask)(int signalNumber)) {
  struct sigaction action {};
  action.sa_handler = ask;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

StopRequests::~StopRequests() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

// A signal ends nanosleep early.
void Pause(std::chrono::nanoseconds time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
  timespec pause{static_cast<time_t>(seconds.count()), static_cast<long>((time - seconds).count())};
  nanosleep(&pause, nullptr);
}

}  // namespace tolvane::platform
