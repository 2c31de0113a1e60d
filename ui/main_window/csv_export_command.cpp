/*
 * Carries out a CSV export: Run asks for a file, offering a name derived from the log's path, then
 * Export runs the exporter as background work while the busy pointer shows, and Run warns of a
 * failure. Export keeps the document's frames held until it returns, and any std::exception the
 * exporter throws becomes a Failed result.
 */
#include "csv_export_command.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cerrno>
#include <exception>
#include <new>
#include <utility>

#include "log_document.h"
#include "scan_messages.h"
#include "ui/common/user_dialogs.h"

namespace tolvane {

CsvExportCommand::CsvExportCommand(QWidget* window, UserDialogs& dialogs, CsvExporter exporter)
    : window_(window), dialogs_(dialogs), exporter_(std::move(exporter)), work_(window) {}

std::optional<CsvResult> CsvExportCommand::Run(LogDocument& document, const CsvExporter& exporter) {
  const QString offered = DisplayPath(CsvPath(document.NativePath()));
  const QString csvPath = dialogs_.ChooseCsvFile(window_, QStringLiteral("Export CSV"), offered);
  // An empty path means the dialog was cancelled: nothing is written and no cursor changes.
  if (csvPath.isEmpty()) return std::nullopt;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const CsvResult result = Export(document, csvPath, exporter);
  QGuiApplication::restoreOverrideCursor();
  // Only a failure is warned of here; other outcomes go back to the caller to tell.
  if (result.outcome == CsvResult::Outcome::Failed) {
    dialogs_.WarnExportFailed(window_, CsvExportMessage(result));
  }
  return result;
}

CsvResult CsvExportCommand::Export(LogDocument& document, const QString& csvPath,
                                   const CsvExporter& exporter) {
  // The chosen name is turned into the file system's bytes, the same form as the log's native
  // path.
  const std::string path = QFile::encodeName(csvPath).toStdString();
  const std::string logPath = document.NativePath();
  // The hold lasts until Export returns, after the background work.
  const LogDocument::FramesHeld held(document);  // the export's threads read them
  CsvResult result;
  work_.Run(QStringLiteral("Writing %1").arg(QFileInfo(csvPath).fileName()),
            [&](const WorkProgress& progress) {
              // An export that throws has removed its temporary file on the way out.
              try {
                result = exporter(document.Frames(), path, logPath, progress);
              } catch (const std::exception& error) {
                result.outcome = CsvResult::Outcome::Failed;
                result.path = path;
                result.failure = CsvResult::Failure::CannotWrite;
                // A bad_alloc is reported as ENOMEM; any other exception has no error number.
                result.errorNumber = dynamic_cast<const std::bad_alloc*>(&error) ? ENOMEM : 0;
              }
            });
  return result;
}

}  // namespace tolvane
