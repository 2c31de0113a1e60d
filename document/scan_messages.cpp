#include "scan_messages.h"

#include <string>

#include "native_path.h"
#include "wording/outcome_messages.h"

namespace tolvane {
namespace {

// A file's name as the windows show it, for a sentence.
std::string Shown(const std::string& path) {
  return DisplayPath(path).toStdString();
}

// Sentences on lines of their own; an empty second one is left out.
QString Lines(const QString& first, const QString& second) {
  return second.isEmpty() ? first : first + u'\n' + second;
}

}  // namespace

QString SeasonFolderMessage(const QString& folder, int errorNumber) {
  if (errorNumber != 0) {
    return QStringLiteral("Cannot read the folder \"%1\"%2")
        .arg(folder, QString::fromStdString(SystemReason(errorNumber)));
  }
  return QStringLiteral(
             "The folder \"%1\" holds no logs: no readable file in it has a name "
             "ending in .txt or .log")
      .arg(folder);
}

QString ScanErrorMessage(const ScanError& error) {
  return QString::fromStdString(ScanErrorSentence(error, Shown(error.path), FramesKept::Held));
}

// A CSV export the user cancelled is not told.
QString CsvExportMessage(const CsvResult& result) {
  if (result.failure == CsvResult::Failure::None) return {};
  return QString::fromStdString(CsvFailureSentence(result, Shown(result.path), {}));
}

QString CsvExportedMessage(const CsvResult& result) {
  if (result.outcome != CsvResult::Outcome::Completed) return {};
  return QString::fromStdString(CsvWrittenSentence(result, Shown(result.path)));
}

QString ReportOutcomeMessage(const ScanResult& result) {
  if (result.reportError) return ScanErrorMessage(*result.reportError);
  if (result.reportPath.empty()) return {};
  return QString::fromStdString(ReportHoldsSentence(Shown(result.reportPath), result.frameCount));
}

QString LogAndReportMessage(const QString& logPath, const ScanResult& result) {
  return Lines(logPath, ReportOutcomeMessage(result));
}

QString ScanCancelledMessage(const ScanResult& result, const QString& logPath) {
  const QString cancelled =
      QStringLiteral("scan cancelled after %1: %2")
          .arg(QString::fromStdString(FrameCountText(result.frameCount)), logPath);
  // A report that failed is told in a warning of its own.
  return Lines(cancelled, result.reportError ? QString() : ReportOutcomeMessage(result));
}

}  // namespace tolvane
