#pragma once

#include <QString>

#include "scan/scan_error.h"

namespace tolvane {

// The window's wording of what went wrong with the log or its report, naming the file and the
// system's reason.
QString ScanErrorMessage(const ScanError& error);

}  // namespace tolvane
