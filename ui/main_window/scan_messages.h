#pragma once

#include <QString>
#include <cstddef>

#include "scan/csv_export.h"
#include "scan/scan_error.h"

namespace tolvane {

// The window's wording of what went wrong with the log or its report, naming the file and the
// system's reason.
QString ScanErrorMessage(const ScanError& error);

// The window's wording of a failed CSV export, naming the file and the system's reason; empty
// when the export did not fail.
QString CsvExportMessage(const CsvResult& result);

// "1 frame", "2 frames".
QString FrameCountText(std::size_t frames);

}  // namespace tolvane
