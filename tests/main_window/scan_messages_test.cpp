/*
 * Checks that ScanErrorMessage and CsvExportMessage turn a failure record into the text the user
 * reads. That text names the file and what went wrong, and adds a colon and the reason the error
 * number stands for when one is given. Each test runs a table of cases through one function.
 */
#include "scan_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tolvane {
namespace {

// A case built without an error number, like the fourth, ends at the quoted path with no reason.
// The last case checks that a non-ASCII path comes through unchanged.
TEST(ScanMessagesTest, NameTheFileAndTheReason) {
  using File = ScanError::File;
  using Kind = ScanError::Kind;
  const struct {
    ScanError error;
    const char* message;
  } cases[] = {
      {{File::Log, Kind::CannotOpen, "/logs/pass.txt", ENOENT},
       "Cannot read the log \"/logs/pass.txt\": No such file or directory"},
      {{File::Log, Kind::CannotRead, "/logs/pass.txt", EIO},
       "Cannot read the log \"/logs/pass.txt\": Input/output error"},
      {{File::Log, Kind::OutOfMemory, "/logs/pass.txt", ENOMEM},
       "Cannot read the log \"/logs/pass.txt\": Cannot allocate memory"},
      {{File::Log, Kind::CannotRead, "/logs/pass.txt"}, "Cannot read the log \"/logs/pass.txt\""},
      {{File::Report, Kind::CannotCreate, "/logs/pass.tlm", EISDIR},
       "The report \"/logs/pass.tlm\" cannot be created: Is a directory"},
      {{File::Report, Kind::CannotWrite, "/logs/pass.tlm", ENOSPC},
       "The report \"/logs/pass.tlm\" could not be written: No space left on device"},
      {{File::Report, Kind::Refused, "/logs/pass.tlm"},
       "No report written: \"/logs/pass.tlm\" is the log itself, and the log is never replaced"},
      {{File::Report, Kind::Incomplete, "/logs/pass.tlm"},
       "The report \"/logs/pass.tlm\" is incomplete because the log could not be read to its end"},
      {{File::Log, Kind::CannotOpen, "/logs/p\xC3\xA4ss.txt", ENOENT},
       "Cannot read the log \"/logs/p\xC3\xA4ss.txt\": No such file or directory"},
  };
  for (const auto& c : cases) {
    // The expected bytes are read as UTF-8, so the path holding "ä" must match character for
    // character.
    EXPECT_EQ(ScanErrorMessage(c.error), QString::fromUtf8(c.message));
  }
}

TEST(ScanMessagesTest, AFailedCsvExportNamesTheFileAndTheReason) {
  using Failure = CsvResult::Failure;
  const struct {
    Failure failure;
    int errorNumber;
    const char* message;
  } cases[] = {
      {Failure::Refused, 0,
       "No CSV file written: \"/logs/pass.csv\" is the log itself, and the log is never replaced"},
      {Failure::CannotCreate, EACCES,
       "The CSV file \"/logs/pass.csv\" cannot be created: Permission denied"},
      {Failure::CannotWrite, ENOSPC,
       "The CSV file \"/logs/pass.csv\" could not be written: No space left on device"},
      {Failure::CannotWrite, 0, "The CSV file \"/logs/pass.csv\" could not be written"},
      {Failure::CannotReplace, EISDIR,
       "The CSV file \"/logs/pass.csv\" could not be put in place: Is a directory"},
  };
  for (const auto& c : cases) {
    // Each case sets only outcome, path, failure and errorNumber on a fresh result. An errorNumber
    // of 0 leaves the reason off, as the second CannotWrite case shows.
    CsvResult result;
    result.outcome = CsvResult::Outcome::Failed;
    result.path = "/logs/pass.csv";
    result.failure = c.failure;
    result.errorNumber = c.errorNumber;
    EXPECT_EQ(CsvExportMessage(result), QString::fromUtf8(c.message));
  }
}

}  // namespace
}  // namespace tolvane
