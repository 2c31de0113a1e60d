#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "scan/csv_export.h"
#include "ui/common/background_work.h"

class QWidget;

namespace tolvane {

class LogDocument;
class UserDialogs;

using CsvExporter = std::function<CsvResult(const FrameStore&, const std::string& csvPath,
                                            const std::string& logPath, const CsvProgress&)>;

// The Export CSV command: asks where to write the frames shown, offering the log's CSV name
// beside it, and writes them there as background work under the busy pointer. The file is put
// in place only when it is complete, so a failed or cancelled export leaves an earlier file of
// that name as it was; a failure is told, naming the file and the reason.
class CsvExportCommand {
 public:
  CsvExportCommand(QWidget* window, UserDialogs& dialogs, CsvExporter exporter = ExportCsv);

  void SetProgressDelay(std::chrono::milliseconds delay) { work_.SetProgressDelay(delay); }
  void SetExporter(CsvExporter exporter) { exporter_ = std::move(exporter); }
  // While the export runs, its threads read the frame store.
  bool Running() const { return work_.Running(); }

  // Exports the document's frames; they do not change until the export has ended. The
  // export's result; none when the user chose no file.
  std::optional<CsvResult> Run(LogDocument& document) { return Run(document, exporter_); }
  // As Run, writing with `exporter` (the rows a view shows, say).
  std::optional<CsvResult> Run(LogDocument& document, const CsvExporter& exporter);

 private:
  CsvResult Export(LogDocument& document, const QString& csvPath, const CsvExporter& exporter);

  QWidget* window_;
  UserDialogs& dialogs_;
  CsvExporter exporter_;
  BackgroundWork work_;
};

}  // namespace tolvane
