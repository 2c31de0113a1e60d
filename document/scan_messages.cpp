#include "scan_messages.h"

#include <cerrno>
#include <cstring>

#include "native_path.h"

namespace tolvane {
namespace {

QString QuotedPath(const std::string& path) {
  return u'"' + DisplayPath(path) + u'"';
}

// The system's reason after a colon, or nothing when there is none.
QString SystemReason(int errorNumber) {
  if (errorNumber == 0) return {};
  return QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber));
}

// What stands at a report's name that is not a plain file.
QString FoundText(ScanError::Found found) {
  switch (found) {
    case ScanError::Found::Link:
      return QStringLiteral("a symbolic link");
    case ScanError::Found::Folder:
      return QStringLiteral("a folder");
    case ScanError::Found::Pipe:
      return QStringLiteral("a named pipe");
    case ScanError::Found::Device:
      return QStringLiteral("a device");
    case ScanError::Found::Socket:
      return QStringLiteral("a socket");
    case ScanError::Found::OtherNames:
      return QStringLiteral("a hard link to a file with other names");
    case ScanError::Found::Nothing:
      break;
  }
  return QStringLiteral("something");
}

// A file that was being kept up to date and is no longer at its name.
QString GoneMessage(const QString& file, int errorNumber) {
  return file +
         (errorNumber == ENOENT ? QStringLiteral(" was deleted")
                                : QStringLiteral(" was replaced by another file")) +
         QStringLiteral("; it is no longer written");
}

// Sentences on lines of their own; an empty second one is left out.
QString Lines(const QString& first, const QString& second) {
  return second.isEmpty() ? first : first + u'\n' + second;
}

}  // namespace

QString SeasonFolderMessage(const QString& folder, int errorNumber) {
  if (errorNumber != 0)
    return QStringLiteral("Cannot read the folder \"%1\"%2").arg(folder, SystemReason(errorNumber));
  return QStringLiteral(
             "The folder \"%1\" holds no logs: no readable file in it has a name "
             "ending in .txt or .log")
      .arg(folder);
}

QString FrameCountText(std::size_t frames) {
  return frames == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(frames);
}

QString ScanErrorMessage(const ScanError& error) {
  using Kind = ScanError::Kind;
  const QString file =
      error.file == ScanError::File::Log ? QStringLiteral("log") : QStringLiteral("report");
  const QString path = QuotedPath(error.path);
  const QString reason = SystemReason(error.errorNumber);
  const QString held = QStringLiteral("; it holds ") + FrameCountText(error.frames);
  switch (error.kind) {
    case Kind::CannotOpen:
    case Kind::CannotRead:
      return QStringLiteral("Cannot read the %1 %2").arg(file, path) + reason;
    case Kind::OutOfMemory:
      return QStringLiteral("Not enough memory to hold the frames of %1, %2 read")
          .arg(path, FrameCountText(error.frames));
    case Kind::CannotCreate:
      return QStringLiteral("The %1 %2 cannot be created").arg(file, path) + reason;
    case Kind::CannotWrite:
      return QStringLiteral("The %1 %2 could not be written").arg(file, path) + reason + held;
    case Kind::Refused:
      return QStringLiteral("No %1 written: %2 is the log itself, and the log is never replaced")
          .arg(file, path);
    case Kind::AnotherLog:
      return QStringLiteral("No %1 written: %2 is another log read, and a log is never replaced")
          .arg(file, path);
    case Kind::Incomplete:
      return QStringLiteral("The %1 %2 is incomplete because the log could not be read to its end")
                 .arg(file, path) +
             held;
    case Kind::NotAPlainFile:
      return QStringLiteral("No %1 written: %2 is %3, not a plain file")
          .arg(file, path, FoundText(error.found));
    case Kind::InUse:
      return QStringLiteral("No %1 written: %2 is being written by another scan").arg(file, path);
    case Kind::Stalled:
      return QStringLiteral("Scan cancelled: the %1 %2 stopped answering").arg(file, path);
    case Kind::Gone:
      return GoneMessage(QStringLiteral("The %1 %2").arg(file, path), error.errorNumber);
  }
  return {};
}

QString CsvExportMessage(const CsvResult& result) {
  using Failure = CsvResult::Failure;
  const QString path = QuotedPath(result.path);
  const QString reason = SystemReason(result.errorNumber);
  switch (result.failure) {
    case Failure::None:
      return {};
    case Failure::Refused:
      return QStringLiteral(
                 "No CSV file written: %1 is the log itself, and the log is never "
                 "replaced")
          .arg(path);
    case Failure::AnotherLog:
      return QStringLiteral(
                 "No CSV file written: %1 is another log read, and a log is never "
                 "replaced")
          .arg(path);
    case Failure::CannotCreate:
      return QStringLiteral("The CSV file %1 cannot be created").arg(path) + reason;
    case Failure::CannotWrite:
      return QStringLiteral("The CSV file %1 could not be written").arg(path) + reason;
    case Failure::CannotReplace:
      return QStringLiteral("The CSV file %1 could not be put in place").arg(path) + reason;
    case Failure::NotAPlainFile:
      return QStringLiteral("No CSV file written: %1 is %2, not a plain file")
          .arg(path, FoundText(result.found));
    case Failure::InUse:
      return QStringLiteral("No CSV file written: %1 is being written by another scan").arg(path);
    case Failure::Gone:
      return GoneMessage(QStringLiteral("The CSV file %1").arg(path), result.errorNumber);
  }
  return {};
}

QString CsvExportedMessage(const CsvResult& result) {
  if (result.outcome != CsvResult::Outcome::Completed) return {};
  const QString rows = result.rowsWritten == 1 ? QStringLiteral("1 row")
                                               : QStringLiteral("%1 rows").arg(result.rowsWritten);
  return QStringLiteral("The CSV file %1 was written: %2.").arg(QuotedPath(result.path), rows);
}

QString ReportOutcomeMessage(const ScanResult& result) {
  if (result.reportError) return ScanErrorMessage(*result.reportError);
  if (result.reportPath.empty()) return {};
  return QStringLiteral("The TLM report %1 holds %2.")
      .arg(QuotedPath(result.reportPath), FrameCountText(result.frameCount));
}

QString LogAndReportMessage(const QString& logPath, const ScanResult& result) {
  return Lines(logPath, ReportOutcomeMessage(result));
}

QString ScanCancelledMessage(const ScanResult& result, const QString& logPath) {
  const QString cancelled =
      QStringLiteral("scan cancelled after %1: %2").arg(FrameCountText(result.frameCount), logPath);
  // A report that failed is told in a warning of its own.
  return Lines(cancelled, result.reportError ? QString() : ReportOutcomeMessage(result));
}

}  // namespace tolvane
