#pragma once

#include <QString>

#include "scan/csv_export.h"
#include "scan/log_scan.h"
#include "scan/scan_error.h"

namespace tolvane {

// The windows' wording of scan and export outcomes: the sentences the tool says too
// (wording/outcome_messages.h), naming files as the windows show them.

// What went wrong with the log or its report, naming the file and the system's reason.
QString ScanErrorMessage(const ScanError& error);

// A failed CSV export, naming the file and the system's reason; empty
// when the export did not fail.
QString CsvExportMessage(const CsvResult& result);

// Where a finished CSV export wrote and how many rows; empty when it did not finish.
QString CsvExportedMessage(const CsvResult& result);

// Why the logs of `folder` could not be listed (the system's error number), or that it holds
// none when `errorNumber` is 0.
QString SeasonFolderMessage(const QString& folder, int errorNumber);

// What became of the scan's TLM report: where it is and how many frames it holds, or why it is
// missing or incomplete; empty when none was asked for.
QString ReportOutcomeMessage(const ScanResult& result);

// The log's path, and on a line below what became of its TLM report.
QString LogAndReportMessage(const QString& logPath, const ScanResult& result);

// What a cancelled scan of `logPath` kept, and where its report is when it was written whole.
QString ScanCancelledMessage(const ScanResult& result, const QString& logPath);

}  // namespace tolvane
