// tolvane-tlm: writes the TLM reports (and CSV files) of ground-station logs without opening the
// window.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "limit_rows.h"
#include "model/frame_time.h"
#include "model/program_info.h"
#include "platform/console.h"
#include "platform/user_locale.h"
#include "scan/csv_export.h"
#include "scan/log_follow.h"
#include "scan/log_scan.h"
#include "summary_rows.h"
#include "wording/limits_message.h"
#include "wording/names_as_utf8.h"
#include "wording/outcome_messages.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRed = 3;       // with --limits: a frame was red
constexpr int kExitSignal = 128;  // plus the signal's number, as the shells have it

// Why a CSV file is not written when a stop signal came.
constexpr const char* kStoppedBeforeTheEnd =
    "the tool was stopped before the log was read to its end";

void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: tolvane-tlm [--limits FILE] [--no-report] [--csv] [--] LOG...\n"
      "       tolvane-tlm --summary [--no-report] [--csv] [--] LOG...\n"
      "       tolvane-tlm --follow [--limits FILE] [--no-report] [--csv] [--] LOG\n"
      "Finds the telemetry frames in each ground-station log and writes the decoded TLM\n"
      "report beside it (the log's name up to its first \".\", then \".tlm\").\n"
      "\n"
      "  --follow     then keep the report (and the CSV) up to date as the log grows,\n"
      "               printing a line for each batch of new frames, until Ctrl+C or SIGTERM\n"
      "  --no-report  write no report: scan and count the frames\n"
      "  --csv        also write the frames as CSV beside each log (\".csv\" for \".tlm\")\n"
      "  --limits FILE  also check every frame against the bounds in FILE and print each run\n"
      "               of frames out of limits as CSV; the counts go to standard error, and\n"
      "               the exit status is 3 when a frame was red\n"
      "  --summary    also print one CSV row per log: its frames, first and last time, and\n"
      "               each channel's min, mean and max; the counts go to standard error\n"
      "  --           end of the options: every argument after it is a log\n"
      "  --help       show this help\n"
      "  --version    show the version\n",
      to);
}

// The tool's wording of what went wrong with a log or its report; the reason is the system's.
std::string Message(const tolvane::ScanError& error) {
  return tolvane::ScanErrorSentence(error, error.path, tolvane::FramesKept::WrittenOut);
}

// The tool's wording of a CSV file that was not written, or not written further; a CSV file that
// was not finished tells `why`.
std::string Message(const tolvane::CsvResult& csv,
                    const std::string& why = "the log could not be read to its end") {
  return tolvane::CsvFailureSentence(csv, csv.path, why);
}

void PrintMessage(const std::string& message) {
  std::fprintf(stderr, "tolvane-tlm: %s\n", tolvane::NamesAsUtf8(message).c_str());
}

// Prints the error, if any; returns whether there was one.
bool PrintError(const std::optional<tolvane::ScanError>& error) {
  if (!error) return false;
  PrintMessage(Message(*error));
  return true;
}

struct Arguments {
  bool writeReport = true;
  bool writeCsv = false;
  bool follow = false;
  bool summary = false;
  std::optional<std::string> limitsPath;
  std::vector<std::string> logs;
  // Where the frame counts go: standard error when the CSV rows of --limits or --summary take
  // standard output.
  std::FILE* countsTo = stdout;
  tolvane::LimitRows* limitRows = nullptr;  // with --limits
};

// The CSV file of one log, written as its frames are decoded. It is begun with the first frame,
// so a log that cannot be read leaves an earlier file of that name as it was, and put in place
// only when the whole log was read.
class LogCsv {
 public:
  LogCsv(const std::string& log, bool wanted, const tolvane::RunLogs* runLogs)
      : log_(log), wanted_(wanted), runLogs_(runLogs) {}

  void Append(const tolvane::FrameRecord& frame) {
    if (!wanted_) return;
    Begin();
    writer_.Append(frame);
  }

  // Puts the CSV in place with the frames so far, while the log is followed; false when it
  // failed (Finish then tells why).
  bool PutInPlace() {
    if (!wanted_) return true;
    Begin();
    return writer_.PutInPlace();
  }

  // What became of the CSV, once the scan has ended: put in place when the whole log was read,
  // else left unwritten; nothing when none was asked for or the log could not be read before the
  // first frame.
  std::optional<tolvane::CsvResult> Finish(bool wholeLogRead) {
    if (!wanted_) return std::nullopt;
    if (wholeLogRead) {
      Begin();  // a log without frames gives a CSV of the header row
      return writer_.Finish();
    }
    if (!begun_) return std::nullopt;
    return writer_.Cancel();
  }

  // Leaves the CSV unwritten when a stop signal came before the log was read to its end: what
  // became of it, also when it was not begun yet.
  std::optional<tolvane::CsvResult> Stop() {
    if (!wanted_) return std::nullopt;
    return Finish(false).value_or(tolvane::CsvResult{.path = tolvane::CsvPath(log_)});
  }

 private:
  void Begin() {
    if (!begun_) writer_.Begin(tolvane::CsvPath(log_), log_, runLogs_);
    begun_ = true;
  }

  const std::string& log_;
  const bool wanted_;
  const tolvane::RunLogs* runLogs_;  // no CSV replaces one of them
  bool begun_ = false;
  tolvane::CsvWriter writer_;
};

// ", earliest to latest" of the frames' times, or nothing when none has a time.
std::string TimeSpanText(const tolvane::TimeSpan& span) {
  if (span.Empty()) return "";
  return ", " + tolvane::TimeText(span.First()) + " to " + tolvane::TimeText(span.Last());
}

// Tells what became of a log: its frames and their time span, and the report and the CSV file
// written (when named).
void PrintLogLine(std::FILE* to, const std::string& log, std::size_t frames,
                  const tolvane::TimeSpan& span, const std::string& reportPath,
                  const std::string& csvPath) {
  std::string line = log + ": " + tolvane::FrameCountText(frames) + TimeSpanText(span);
  if (!reportPath.empty()) line += ", report " + reportPath;
  if (!csvPath.empty()) line += ", CSV " + csvPath;
  std::fprintf(to, "%s\n", tolvane::NamesAsUtf8(line).c_str());
}

// The stop signal that came (SIGINT, SIGTERM), else 0.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void AskToStop(int signal) {
  stopSignal = signal;
}

// Scans one log, writes what was asked for and prints what became of it; false on any failure.
// A stop signal ends the scan after the block being read: the report then holds the frames so
// far, and the CSV file is not written.
bool ScanOneLog(const std::string& log, const Arguments& arguments,
                const tolvane::ScanOptions& options) {
  // Each frame is written and forgotten: the tool needs the same memory for any log.
  LogCsv csv(log, arguments.writeCsv, options.runLogs.get());
  tolvane::LogSummary summary;
  tolvane::LimitRows* const limitRows = arguments.limitRows;
  if (limitRows != nullptr) limitRows->BeginLog(log);
  const tolvane::ScanResult result = tolvane::StreamLog(
      log,
      [&csv, &summary, limitRows](const tolvane::FrameRecord& frame) {
        csv.Append(frame);
        summary.Add(frame);
        if (limitRows != nullptr) limitRows->Add(frame);
      },
      options);
  if (limitRows != nullptr) limitRows->EndLog();  // a stopped scan's runs end at its last frame
  const bool completed = result.outcome == tolvane::ScanResult::Outcome::Completed;
  const bool stopped = result.outcome == tolvane::ScanResult::Outcome::Cancelled;
  // A log read to its end has its row; one that failed or was stopped has none.
  if (arguments.summary && completed) std::fputs(tolvane::SummaryRow(log, summary).c_str(), stdout);
  const std::optional<tolvane::CsvResult> csvResult = stopped ? csv.Stop() : csv.Finish(completed);
  const bool csvWritten = csvResult && csvResult->outcome == tolvane::CsvResult::Outcome::Completed;
  if (completed) {
    PrintLogLine(arguments.countsTo, log, result.frameCount, summary.span,
                 result.reportError ? "" : result.reportPath, csvWritten ? csvResult->path : "");
  } else if (stopped) {
    PrintMessage("stopped after " + tolvane::FrameCountText(result.frameCount) + " of \"" + log +
                 "\"" +
                 (result.reportPath.empty() || result.reportError
                      ? ""
                      : "; the report \"" + result.reportPath + "\" holds them"));
  }
  const bool logFailed = PrintError(result.logError);
  const bool reportFailed = PrintError(result.reportError);
  if (csvResult && !csvWritten) {
    PrintMessage(stopped ? Message(*csvResult, kStoppedBeforeTheEnd) : Message(*csvResult));
  }
  return completed && !logFailed && !reportFailed && (!csvResult || csvWritten);
}

// One reading of a followed log from its start: its scan, its CSV file and its runs out of
// limits when asked for.
struct LogReading {
  LogReading(const std::string& log, const Arguments& arguments,
             const tolvane::ScanOptions& options)
      : csv(log, arguments.writeCsv, options.runLogs.get()),
        limitRows(arguments.limitRows),
        scan(
            log,
            [this](const tolvane::FrameRecord& frame) {
              csv.Append(frame);
              span.Add(frame.Time);
              if (limitRows != nullptr) limitRows->Add(frame);
            },
            options) {
    if (limitRows != nullptr) limitRows->BeginLog(log);
  }

  LogCsv csv;
  tolvane::TimeSpan span;
  tolvane::LimitRows* limitRows;
  tolvane::GrowingLogScan scan;
};

// Reads the log and writes its report (and CSV file) as a scan does, then keeps them up to date
// as the log grows, printing a line for each batch of new frames, until Ctrl+C or SIGTERM. A log
// that shrinks, is replaced, or comes back after it was gone is read again from its start. A
// report or CSV file deleted or replaced meanwhile is told of and no longer written. Returns the
// exit status: a failure of the log, the report or the CSV file, or a stop before the log was
// read to its end once (its CSV file is then not put in place), is not a success.
int FollowOneLog(const std::string& log, const Arguments& arguments,
                 const tolvane::ScanOptions& options) {
  using Change = tolvane::GrowingLogScan::Change;
  bool succeeded = true;
  auto reading = std::make_unique<LogReading>(log, arguments, options);
  bool readToEnd = false;  // the log was read to its end once, and told
  std::size_t told = 0;    // the frames told so far
  bool csvFailed = false;
  bool gone = false;
  while (stopSignal == 0) {
    const tolvane::GrowingLogScan::Step step = reading->scan.ReadNew(tolvane::kFollowStepBytes);
    if (PrintError(step.reportError)) succeeded = false;
    if (step.change == Change::Failed) {
      PrintError(step.logError);
      return kExitFailure;
    }
    if (step.change == Change::Missing && !readToEnd) {
      PrintError(tolvane::ScanError{tolvane::ScanError::File::Log,
                                    tolvane::ScanError::Kind::CannotOpen, log, ENOENT});
      return kExitFailure;
    }
    if (step.change == Change::Missing && !gone) {
      PrintMessage("the log \"" + log + "\" is gone; waiting for it");
      gone = true;
    }
    if (step.NeedsFullScan()) {
      PrintMessage("the log \"" + log + "\" " +
                   (step.change == Change::Shrank ? "got shorter"
                    : gone                        ? "is back"
                                                  : "was replaced") +
                   "; reading it again from its start");
      reading.reset();  // lets go of the report before it is begun again
      reading = std::make_unique<LogReading>(log, arguments, options);
      readToEnd = csvFailed = gone = false;
      continue;
    }
    // A stop that came during the step ends the following before anything is put in place.
    if (step.more || stopSignal != 0) continue;
    if (!csvFailed && !reading->csv.PutInPlace()) {
      PrintMessage(Message(*reading->csv.Finish(true)));
      csvFailed = true;
      succeeded = false;
    }
    if (!readToEnd) {
      PrintLogLine(arguments.countsTo, log, step.frameCount, reading->span,
                   reading->scan.ReportPath(),
                   arguments.writeCsv && !csvFailed ? tolvane::CsvPath(log) : "");
    } else if (step.frameCount > told) {
      std::fprintf(arguments.countsTo, "+%s, %zu in all\n",
                   tolvane::FrameCountText(step.frameCount - told).c_str(), step.frameCount);
    }
    readToEnd = true;
    told = step.frameCount;
    std::fflush(arguments.countsTo);
    tolvane::platform::Pause(tolvane::kFollowLookInterval);
  }
  if (!readToEnd) {  // an earlier CSV file stays rather than one of part of the log
    const std::optional<tolvane::CsvResult> csv = reading->csv.Stop();
    if (!csvFailed && csv) PrintMessage(Message(*csv, kStoppedBeforeTheEnd));
    return kExitSignal + stopSignal;
  }
  const std::optional<tolvane::CsvResult> csv = reading->csv.Finish(true);
  if (!csvFailed && csv && csv->outcome != tolvane::CsvResult::Outcome::Completed) {
    PrintMessage(Message(*csv));
    succeeded = false;
  }
  return succeeded ? 0 : kExitFailure;
}

// Parses the command line and scans the logs; the exit status.
int Run(const std::vector<std::string>& words) {
  Arguments arguments;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& argument = words[i];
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
    } else if (argument == "--csv") {
      arguments.writeCsv = true;
    } else if (argument == "--follow") {
      arguments.follow = true;
    } else if (argument == "--summary") {
      arguments.summary = true;
    } else if (argument == "--limits") {
      if (i + 1 == words.size() || arguments.limitsPath) {
        PrintMessage(arguments.limitsPath ? "--limits is given once" : "--limits needs a FILE");
        PrintUsage(stderr);
        return kExitUsage;
      }
      arguments.limitsPath = words[++i];
    } else {
      PrintMessage("unknown option \"" + argument + "\"");
      PrintUsage(stderr);
      return kExitUsage;
    }
  }
  if (arguments.logs.empty()) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (arguments.summary && (arguments.follow || arguments.limitsPath)) {
    PrintMessage(std::string("--summary and ") + (arguments.follow ? "--follow" : "--limits") +
                 " both print rows on standard output: give one of them");
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (arguments.follow && arguments.logs.size() != 1) {
    PrintMessage("--follow follows one log at a time");
    PrintUsage(stderr);
    return kExitUsage;
  }

  if (arguments.summary) {
    std::fputs(tolvane::SummaryHeader().c_str(), stdout);
    arguments.countsTo = stderr;
  }
  std::optional<tolvane::LimitRows> limitRows;
  if (arguments.limitsPath) {
    const tolvane::LimitsFileResult limits = tolvane::ReadLimitsFileToCheck(*arguments.limitsPath);
    if (limits.error) {
      PrintMessage(tolvane::LimitsFileMessage(*limits.error));
      return kExitFailure;
    }
    limitRows.emplace(
        limits.limits,
        arguments.follow ? tolvane::LimitRows::Order::AsTheyEnd : tolvane::LimitRows::Order::Listed,
        stdout);
    arguments.limitRows = &*limitRows;
    arguments.countsTo = stderr;
  }

  tolvane::ScanOptions options;
  options.writeReport = arguments.writeReport;
  options.decimalSeparator =
      tolvane::platform::UserDecimalSeparator();  // as the window writes values
  options.runLogs = std::make_shared<const tolvane::RunLogs>(arguments.logs);
  // Ctrl+C and SIGTERM stop a scan at its next block and following at its next pause. A block of
  // the report being written is finished first, so the report always ends with a whole block,
  // and a CSV file not yet complete is not put in place.
  const tolvane::platform::StopRequests stopRequests(AskToStop);
  int status = 0;
  if (arguments.follow) {
    status = FollowOneLog(arguments.logs.front(), arguments, options);
    if (limitRows) limitRows->EndLog();  // the rows of the runs still open
  } else {
    options.progress = [](std::uint64_t, std::uint64_t) { return stopSignal == 0; };
    for (const std::string& log : arguments.logs) {
      if (!ScanOneLog(log, arguments, options)) status = kExitFailure;
      if (stopSignal != 0) return kExitSignal + stopSignal;
    }
  }
  if (status != 0) return status;
  return limitRows && limitRows->SawRed() ? kExitRed : 0;
}

// Standard output that cannot be written (a full disk, a closed pipe) fails the run: the user
// would otherwise take a missing count for none.
int FinishStandardOutput(int status) {
  const bool flushFailed = std::fflush(stdout) != 0;
  const int error = errno;
  if (!flushFailed && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "tolvane-tlm: cannot write to standard output%s%s\n",
               flushFailed ? ": " : "", flushFailed ? std::strerror(error) : "");
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  tolvane::platform::PrepareStandardStreams();
  return FinishStandardOutput(Run(tolvane::platform::ProgramArguments(argc, argv)));
}
