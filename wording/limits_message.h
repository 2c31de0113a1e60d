#pragma once

#include <string>

#include "scan/limits_file.h"

namespace tolvane {

// The wording of a limits file that could not be read or was refused: the file, the line and
// the key, and why; the window and the tool say it alike.
std::string LimitsFileMessage(const LimitsFileError& error);

}  // namespace tolvane
