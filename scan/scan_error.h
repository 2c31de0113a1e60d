#pragma once

#include <string>

namespace tolvane {

// What went wrong with one of a scan's two files. The scan only records it; the window and the
// command-line tool each put it into words of their own.
struct ScanError {
  enum class File { Log, Report };
  enum class Kind {
    CannotOpen,    // the log could not be opened: missing, a folder, not permitted
    CannotRead,    // reading the log failed part-way, or the scan could not go on
    OutOfMemory,   // the log holds more frames than memory does
    CannotCreate,  // the report could not be created or emptied
    CannotWrite,   // writing the report failed part-way
    Refused,       // no report was written: it would have replaced the log it is made from
    Incomplete,    // the report stops short because the log could not be read to its end
  };

  File file = File::Log;
  Kind kind = Kind::CannotOpen;
  std::string path;     // the file's path as the scan was given it or derived it
  int errorNumber = 0;  // the system's error number (errno); 0 when the system gave none

  bool operator==(const ScanError&) const = default;
};

}  // namespace tolvane
