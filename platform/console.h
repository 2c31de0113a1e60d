#pragma once

// What a command-line program asks of the system beside files: its arguments, stop requests
// from the keyboard or another process, and its standard streams.

#include <chrono>
#include <string>
#include <vector>

namespace tolvane::platform {

// The program's arguments after its name, as UTF-8 (on Windows read from the wide command
// line, so that names outside the code page arrive whole).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Sets up the standard streams to carry bytes as they are written (no line-end translation on
// Windows), and has a write past a file-size limit fail instead of ending the program.
void PrepareStandardStreams();

// While it lives, Ctrl+C and SIGTERM (on Windows Ctrl+C, Ctrl+Break and closing the console)
// call `ask` with SIGINT or SIGTERM; `ask` only stores the number.
class StopRequests {
 public:
  explicit StopRequests(void (*ask)(int signalNumber));
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;
};

// Waits `time`, cut short by a stop request where the system allows.
void Pause(std::chrono::nanoseconds time);

}  // namespace tolvane::platform
