// windows.h first: the other system headers build on it.
#include <windows.h>
//
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <csignal>
#include <cstdio>

#include "console.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

void (*askToStop)(int) = nullptr;

// Called on a thread of the system's own; the program's handler only stores the number.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      askToStop(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      askToStop(SIGTERM);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Text(wide[i]));
  LocalFree(wide);
  return arguments;
}

// Rows and reports end their lines with CR LF themselves: text mode would add a CR to each.
void PrepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

StopRequests::StopRequests(void (*ask)(int signalNumber)) {
  askToStop = ask;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopRequests::~StopRequests() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

void Pause(std::chrono::nanoseconds time) {
  Sleep(static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(time).count()));
}

}  // namespace tolvane::platform
