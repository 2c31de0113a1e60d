#pragma once

#include <ostream>

#include "scan/scan_error.h"

namespace tolvane {

// Lets a failed comparison of scan errors show them as words rather than bytes.
inline void PrintTo(const ScanError& error, std::ostream* out) {
  constexpr const char* kKinds[] = {"CannotOpen",  "CannotRead", "OutOfMemory", "CannotCreate",
                                    "CannotWrite", "Refused",    "Incomplete",  "NotAPlainFile",
                                    "InUse",       "Stalled",    "Gone"};
  constexpr const char* kFound[] = {"nothing", "link", "folder", "pipe", "device", "socket"};
  *out << (error.file == ScanError::File::Log ? "log " : "report ")
       << kKinds[static_cast<int>(error.kind)] << " \"" << error.path << "\" errno "
       << error.errorNumber << ", " << error.frames << " frames, found "
       << kFound[static_cast<int>(error.found)];
}

}  // namespace tolvane
