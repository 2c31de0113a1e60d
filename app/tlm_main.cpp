// tolvane-tlm: writes the TLM reports of ground-station logs without opening the window.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "model/program_info.h"
#include "scan/log_scan.h"
#include "ui/common/decimal_separator.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: tolvane-tlm [--no-report] LOG...\n"
      "Finds the telemetry frames in each ground-station log and writes the decoded TLM\n"
      "report beside it (the log's name up to its first \".\", then \".tlm\").\n"
      "\n"
      "  --no-report  scan and count the frames, write nothing\n"
      "  --help       show this help\n"
      "  --version    show the version\n",
      to);
}

// The tool's wording of what went wrong with a log or its report; the reason is the system's.
std::string Message(const tolvane::ScanError& error) {
  using Kind = tolvane::ScanError::Kind;
  const std::string file = error.file == tolvane::ScanError::File::Log ? "log" : "report";
  const std::string path = "\"" + error.path + "\"";
  const std::string reason =
      error.errorNumber != 0 ? std::string(": ") + std::strerror(error.errorNumber) : "";
  switch (error.kind) {
    case Kind::CannotOpen:
    case Kind::CannotRead:
    case Kind::OutOfMemory:
      return "Cannot read the " + file + " " + path + reason;
    case Kind::CannotCreate:
      return "The " + file + " " + path + " cannot be created" + reason;
    case Kind::CannotWrite:
      return "The " + file + " " + path + " could not be written" + reason;
    case Kind::Refused:
      return "No " + file + " written: " + path +
             " is the log itself, and the log is never replaced";
    case Kind::Incomplete:
      return "The " + file + " " + path +
             " is incomplete because the log could not be read to its end";
  }
  return {};
}

// Prints the error, if any; returns whether there was one.
bool PrintError(const std::optional<tolvane::ScanError>& error) {
  if (!error) return false;
  std::fprintf(stderr, "tolvane-tlm: %s\n", Message(*error).c_str());
  return true;
}

struct Arguments {
  bool writeReport = true;
  std::vector<std::string> logs;
};

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      arguments.logs.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      PrintUsage(stdout);
      return 0;
    } else if (argument == "--version") {
      std::printf("tolvane-tlm %s\n", std::string(tolvane::kProgramVersion).c_str());
      return 0;
    } else if (argument == "--no-report") {
      arguments.writeReport = false;
    } else {
      std::fprintf(stderr, "tolvane-tlm: unknown option \"%s\"\n", argument.c_str());
      PrintUsage(stderr);
      return kExitUsage;
    }
  }
  if (arguments.logs.empty()) {
    PrintUsage(stderr);
    return kExitUsage;
  }

  tolvane::ScanOptions options;
  options.writeReport = arguments.writeReport;
  options.decimalSeparator = tolvane::SystemDecimalSeparator();  // as the window writes values
  int status = 0;
  tolvane::FrameStore store;
  for (const std::string& log : arguments.logs) {
    const tolvane::ScanResult result = tolvane::ScanLog(log, store, options);
    if (result.WasLogRead()) {
      if (result.reportPath.empty() || result.reportError) {
        std::printf("%s: %zu frames\n", log.c_str(), result.frameCount);
      } else {
        std::printf("%s: %zu frames, report %s\n", log.c_str(), result.frameCount,
                    result.reportPath.c_str());
      }
    }
    const bool logFailed = PrintError(result.logError);
    const bool reportFailed = PrintError(result.reportError);
    if (logFailed || reportFailed) status = kExitFailure;
  }
  return status;
}
