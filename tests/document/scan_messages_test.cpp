/*
 * Checks the user-facing wording built from scan failures, failed CSV exports and scan results,
 * each as a table of inputs and the exact text expected. ScanError is brace-built as file, kind
 * and path, then an optional error number, frame count and what was found at the path. CsvResult
 * and ScanResult are filled field by field instead. The expected texts show which parts join a
 * message and when they are left out.
 */
#include "scan_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tolvane {
namespace {

// An error number of 0, or none given, drops the ": reason" tail; a nonzero one adds the system's
// text for it. The fifth value is a frame count, which only the memory, write and incomplete kinds
// tell, with "1 frame" in the singular. The sixth picks the wording for what stands at the report
// path. The last case shows that non-ASCII path bytes come through unchanged as UTF-8.
TEST(ScanMessagesTest, NameTheFileAndTheReason) {
  using File = ScanError::File;
  using Kind = ScanError::Kind;
  using Found = ScanError::Found;
  // message is a narrow UTF-8 string, so the expected QString is decoded the same way the path
  // bytes are.
  const struct {
    ScanError error;
    const char* message;
  } cases[] = {
      {{File::Log, Kind::CannotOpen, "/logs/pass.txt", ENOENT},
       "Cannot read the log \"/logs/pass.txt\": No such file or directory"},
      {{File::Log, Kind::CannotRead, "/logs/pass.txt", EIO},
       "Cannot read the log \"/logs/pass.txt\": Input/output error"},
      {{File::Log, Kind::OutOfMemory, "/logs/pass.txt", ENOMEM, 1234},
       "Not enough memory to hold the frames of \"/logs/pass.txt\", 1234 frames read"},
      {{File::Log, Kind::CannotRead, "/logs/pass.txt"}, "Cannot read the log \"/logs/pass.txt\""},
      {{File::Report, Kind::CannotCreate, "/logs/pass.tlm", EISDIR},
       "The report \"/logs/pass.tlm\" cannot be created: Is a directory"},
      {{File::Report, Kind::CannotWrite, "/logs/pass.tlm", ENOSPC, 12},
       "The report \"/logs/pass.tlm\" could not be written: No space left on device; it holds "
       "12 frames"},
      {{File::Report, Kind::CannotWrite, "/logs/pass.tlm", EFBIG, 1},
       "The report \"/logs/pass.tlm\" could not be written: File too large; it holds 1 frame"},
      {{File::Report, Kind::Refused, "/logs/pass.tlm"},
       "No report written: \"/logs/pass.tlm\" is the log itself, and the log is never replaced"},
      {{File::Report, Kind::AnotherLog, "/logs/pass.tlm"},
       "No report written: \"/logs/pass.tlm\" is another log read, and a log is never replaced"},
      {{File::Report, Kind::Incomplete, "/logs/pass.tlm", 0, 0},
       "The report \"/logs/pass.tlm\" is incomplete because the log could not be read to its "
       "end; it holds 0 frames"},
      {{File::Report, Kind::NotAPlainFile, "/logs/pass.tlm", 0, 0, Found::Link},
       "No report written: \"/logs/pass.tlm\" is a symbolic link, not a plain file"},
      {{File::Report, Kind::NotAPlainFile, "/logs/pass.tlm", 0, 0, Found::Folder},
       "No report written: \"/logs/pass.tlm\" is a folder, not a plain file"},
      {{File::Report, Kind::NotAPlainFile, "/logs/pass.tlm", 0, 0, Found::Pipe},
       "No report written: \"/logs/pass.tlm\" is a named pipe, not a plain file"},
      {{File::Report, Kind::NotAPlainFile, "/logs/pass.tlm", 0, 0, Found::Device},
       "No report written: \"/logs/pass.tlm\" is a device, not a plain file"},
      {{File::Report, Kind::NotAPlainFile, "/logs/pass.tlm", 0, 0, Found::Socket},
       "No report written: \"/logs/pass.tlm\" is a socket, not a plain file"},
      {{File::Report, Kind::NotAPlainFile, "/logs/pass.tlm", 0, 0, Found::OtherNames},
       "No report written: \"/logs/pass.tlm\" is a hard link to a file with other names, not a "
       "plain file"},
      {{File::Report, Kind::InUse, "/logs/pass.tlm"},
       "No report written: \"/logs/pass.tlm\" is being written by another scan"},
      {{File::Log, Kind::Stalled, "/mnt/stalled/pass.txt"},
       "Scan cancelled: the log \"/mnt/stalled/pass.txt\" stopped answering"},
      {{File::Log, Kind::CannotOpen, "/logs/p\xC3\xA4ss.txt", ENOENT},
       "Cannot read the log \"/logs/p\xC3\xA4ss.txt\": No such file or directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanErrorMessage(c.error), QString::fromUtf8(c.message));
  }
}

// The CSV wording follows the report wording, with "CSV file" in its place and no frame count.
// CannotWrite with errorNumber 0 shows the reason being dropped.
TEST(ScanMessagesTest, AFailedCsvExportNamesTheFileAndTheReason) {
  using Failure = CsvResult::Failure;
  const struct {
    Failure failure;
    int errorNumber;
    const char* message;
  } cases[] = {
      {Failure::Refused, 0,
       "No CSV file written: \"/logs/pass.csv\" is the log itself, and the log is never replaced"},
      {Failure::AnotherLog, 0,
       "No CSV file written: \"/logs/pass.csv\" is another log read, and a log is never replaced"},
      {Failure::CannotCreate, EACCES,
       "The CSV file \"/logs/pass.csv\" cannot be created: Permission denied"},
      {Failure::CannotWrite, ENOSPC,
       "The CSV file \"/logs/pass.csv\" could not be written: No space left on device"},
      {Failure::CannotWrite, 0, "The CSV file \"/logs/pass.csv\" could not be written"},
      {Failure::CannotReplace, EISDIR,
       "The CSV file \"/logs/pass.csv\" could not be put in place: Is a directory"},
  };
  for (const auto& c : cases) {
    // Only the fields the message reads are set, and outcome is Failed so that the failure is what
    // gets worded.
    CsvResult result;
    result.outcome = CsvResult::Outcome::Failed;
    result.path = "/logs/pass.csv";
    result.failure = c.failure;
    result.errorNumber = c.errorNumber;
    EXPECT_EQ(CsvExportMessage(result), QString::fromUtf8(c.message));
  }
}

// Builds the result of a scan of `frames` frames whose report went to a fixed path, optionally
// with the error met while writing it. A default ScanResult, by contrast, has no report path at
// all.
ScanResult WithReport(std::size_t frames, std::optional<ScanError> reportError = {}) {
  ScanResult result;
  result.frameCount = frames;
  result.reportPath = "/logs/pass.tlm";
  result.reportError = std::move(reportError);
  return result;
}

// What the window tells of a scan's report, and of a cancelled scan.
TEST(ScanMessagesTest, TellWhatBecameOfTheReport) {
  using File = ScanError::File;
  using Kind = ScanError::Kind;
  const ScanError refused{File::Report, Kind::Refused, "/logs/pass.tlm"};
  // Its count of 5 differs from the scan's 12: the message tells the frames the report holds,
  // taken from the error, not the frames read.
  const ScanError cannotWrite{File::Report, Kind::CannotWrite, "/logs/pass.tlm", ENOSPC, 5};
  // outcome is the report line alone. cancelled is the whole cancellation text, which carries the
  // report line only when the report was written without error.
  const struct {
    ScanResult result;
    const char* outcome;
    const char* cancelled;
  } cases[] = {
      {WithReport(12), "The TLM report \"/logs/pass.tlm\" holds 12 frames.",
       "scan cancelled after 12 frames: /logs/pass.txt\n"
       "The TLM report \"/logs/pass.tlm\" holds 12 frames."},
      {WithReport(1), "The TLM report \"/logs/pass.tlm\" holds 1 frame.",
       "scan cancelled after 1 frame: /logs/pass.txt\n"
       "The TLM report \"/logs/pass.tlm\" holds 1 frame."},
      {ScanResult{}, "", "scan cancelled after 0 frames: /logs/pass.txt"},
      {WithReport(12, refused),
       "No report written: \"/logs/pass.tlm\" is the log itself, and the log is never replaced",
       "scan cancelled after 12 frames: /logs/pass.txt"},
      {WithReport(12, cannotWrite),
       "The report \"/logs/pass.tlm\" could not be written: No space left on device; it holds 5 "
       "frames",
       "scan cancelled after 12 frames: /logs/pass.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportOutcomeMessage(c.result), QString::fromUtf8(c.outcome));
    // The log path always comes first. The outcome follows on its own line only when it is
    // non-empty, so a scan without a report shows just the path.
    EXPECT_EQ(LogAndReportMessage("/logs/pass.txt", c.result),
              QStringLiteral("/logs/pass.txt") +
                  (*c.outcome != 0 ? u'\n' + QString::fromUtf8(c.outcome) : QString()));
    // Here the result comes before the path, the reverse of LogAndReportMessage's arguments.
    EXPECT_EQ(ScanCancelledMessage(c.result, "/logs/pass.txt"), QString::fromUtf8(c.cancelled));
  }
}

}  // namespace
}  // namespace tolvane
