/*
 * Words what became of a scan, its report and a CSV export as sentences. ScanErrorSentence and
 * CsvFailureSentence each switch over the error's kind and build from the same parts: the path in
 * double quotes, SystemReason's text after a colon, the frame or row counts, FoundText and
 * GoneSentence. So a log failure and a CSV failure of the same kind read alike. How running out of
 * memory is worded depends on whether the teller holds its frames.
 */
#include "outcome_messages.h"

#include <cerrno>
#include <cstring>

namespace tolvane {
namespace {

std::string Quoted(const std::string& shownPath) {
  return '"' + shownPath + '"';
}

// What stands at an output's name that is not a plain file.
std::string FoundText(ScanError::Found found) {
  using Found = ScanError::Found;
  switch (found) {
    case Found::Link:
      return "a symbolic link";
    case Found::Folder:
      return "a folder";
    case Found::Pipe:
      return "a named pipe";
    case Found::Device:
      return "a device";
    case Found::Socket:
      return "a socket";
    case Found::OtherNames:
      return "a hard link to a file with other names";
    // Nothing, and any value outside the enumerators, falls through to the word "something".
    case Found::Nothing:
      break;
  }
  return "something";
}

// A file that was being kept up to date and is no longer at its name.
std::string GoneSentence(const std::string& file, int errorNumber) {
  // ENOENT means the name no longer exists, so the file was deleted; every other error number is
  // worded as a replacement, e.g. "The log "a" was replaced by another file; it is no longer
  // written".
  return file + (errorNumber == ENOENT ? " was deleted" : " was replaced by another file") +
         "; it is no longer written";
}

std::string OutOfMemorySentence(const std::string& file, const std::string& path,
                                std::size_t frames, FramesKept kept) {
  // A teller that holds its frames wanted the memory to keep them, not to read. With 3 frames this
  // gives "Not enough memory to hold the frames of "a", 3 frames read".
  if (kept == FramesKept::Held) {
    return "Not enough memory to hold the frames of " + path + ", " + FrameCountText(frames) +
           " read";
  }
  return "Not enough memory to read the " + file + " " + path + ", " + FrameCountText(frames) +
         " read";
}

}  // namespace

std::string SystemReason(int errorNumber) {
  // 0 stands for no system error, so nothing is added, not even the colon.
  return errorNumber == 0 ? std::string() : std::string(": ") + std::strerror(errorNumber);
}

std::string FrameCountText(std::size_t frames) {
  // Only exactly 1 takes the singular; 0 gives "0 frames".
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

std::string RowCountText(std::uint64_t rows) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

std::string ScanErrorSentence(const ScanError& error, const std::string& shownPath,
                              FramesKept kept) {
  using Kind = ScanError::Kind;
  // Any file other than Log is worded as the report.
  const std::string file = error.file == ScanError::File::Log ? "log" : "report";
  const std::string path = Quoted(shownPath);
  const std::string reason = SystemReason(error.errorNumber);
  // Built for every kind, but only CannotWrite and Incomplete append it.
  const std::string held = "; it holds " + FrameCountText(error.frames);
  switch (error.kind) {
    case Kind::CannotOpen:
    case Kind::CannotRead:
      return "Cannot read the " + file + " " + path + reason;
    case Kind::OutOfMemory:
      return OutOfMemorySentence(file, path, error.frames, kept);
    case Kind::CannotCreate:
      return "The " + file + " " + path + " cannot be created" + reason;
    case Kind::CannotWrite:
      return "The " + file + " " + path + " could not be written" + reason + held;
    case Kind::Refused:
      return "No " + file + " written: " + path +
             " is the log itself, and the log is never replaced";
    case Kind::AnotherLog:
      return "No " + file + " written: " + path +
             " is another log read, and a log is never replaced";
    case Kind::Incomplete:
      return "The " + file + " " + path +
             " is incomplete because the log could not be read to its end" + held;
    case Kind::NotAPlainFile:
      return "No " + file + " written: " + path + " is " + FoundText(error.found) +
             ", not a plain file";
    case Kind::InUse:
      return "No " + file + " written: " + path + " is being written by another scan";
    case Kind::Stalled:
      return "Scan cancelled: the " + file + " " + path + " stopped answering";
    case Kind::Gone:
      return GoneSentence("The " + file + " " + path, error.errorNumber);
  }
  // Reached only for a kind outside the enumerators.
  return {};
}

std::string CsvFailureSentence(const CsvResult& result, const std::string& shownPath,
                               const std::string& unfinishedBecause) {
  using Failure = CsvResult::Failure;
  const std::string path = Quoted(shownPath);
  const std::string reason = SystemReason(result.errorNumber);
  switch (result.failure) {
    case Failure::Refused:
      return "No CSV file written: " + path + " is the log itself, and the log is never replaced";
    case Failure::AnotherLog:
      return "No CSV file written: " + path + " is another log read, and a log is never replaced";
    case Failure::CannotCreate:
      return "The CSV file " + path + " cannot be created" + reason;
    case Failure::CannotWrite:  // a file kept in place while a log is followed holds its rows
      return "The CSV file " + path + " could not be written" + reason +
             (result.inPlace ? "; it holds " + RowCountText(result.rowsWritten) : "");
    case Failure::CannotReplace:
      return "The CSV file " + path + " could not be put in place" + reason;
    case Failure::NotAPlainFile:
      return "No CSV file written: " + path + " is " + FoundText(result.found) +
             ", not a plain file";
    case Failure::InUse:
      return "No CSV file written: " + path + " is being written by another scan";
    case Failure::Gone:
      return GoneSentence("The CSV file " + path, result.errorNumber);
    case Failure::None:
      break;
  }
  // A failure kind always wins over the outcome. Without one, Completed means success and gives an
  // empty string; any other outcome reads e.g. "The CSV file "x" was not written, because"
  // followed by unfinishedBecause.
  if (result.outcome == CsvResult::Outcome::Completed) return {};
  return "The CSV file " + path + " was not written, because " + unfinishedBecause;
}

std::string CsvWrittenSentence(const CsvResult& result, const std::string& shownPath) {
  // Reads only rowsWritten; the outcome and failure are not checked here, so callers use it after
  // CsvFailureSentence came back empty.
  return "The CSV file " + Quoted(shownPath) + " was written: " + RowCountText(result.rowsWritten) +
         ".";
}

std::string ReportHoldsSentence(const std::string& shownPath, std::size_t frames) {
  return "The TLM report " + Quoted(shownPath) + " holds " + FrameCountText(frames) + ".";
}

}  // namespace tolvane
