// tolvane-tlm: writes the TLM reports of ground-station logs without opening the window.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/program_info.h"
#include "scan/log_scan.h"
#include "ui/main_window/decimal_separator.h"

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
    if (!result.LogRead()) {
      std::fprintf(stderr, "tolvane-tlm: %s\n", result.logError.c_str());
      status = kExitFailure;
      continue;
    }
    if (result.reportPath.empty() || !result.reportError.empty()) {
      std::printf("%s: %zu frames\n", log.c_str(), result.frameCount);
    } else {
      std::printf("%s: %zu frames, report %s\n", log.c_str(), result.frameCount,
                  result.reportPath.c_str());
    }
    if (!result.reportError.empty()) {
      std::fprintf(stderr, "tolvane-tlm: %s\n", result.reportError.c_str());
      status = kExitFailure;
    }
  }
  return status;
}
