#pragma once

#include <cstddef>
#include <string>

namespace tolvane {

// What went wrong with one of a scan's two files. The scan only records it; the window and the
// command-line tool each put it into words of their own.
struct ScanError {
  enum class File { Log, Report };
  enum class Kind {
    CannotOpen,     // the log could not be opened: missing, a folder, not permitted
    CannotRead,     // reading the log failed part-way, or the scan could not go on
    OutOfMemory,    // the log holds more frames than memory does; `frames` were read
    CannotCreate,   // the report could not be created or emptied
    CannotWrite,    // writing the report failed part-way; it holds `frames` whole blocks
    Refused,        // no report was written: it would have replaced the log it is made from
    AnotherLog,     // no report was written: it would have replaced another log of the run
    Incomplete,     // the log could not be read to its end; the report holds `frames` blocks
    NotAPlainFile,  // no report was written: its name holds a `found`, left as it was
    InUse,          // no report was written: another scan is writing it
    Stalled,        // the log stopped answering, and its scan was left behind after Cancel
    Gone,           // the report was deleted (errno ENOENT) or replaced: no longer written
  };
  // What stands at a report's name when it is not a plain file.
  // OtherNames: a plain file that has other names (hard links), whose bytes would change too.
  enum class Found { Nothing, Link, Folder, Pipe, Device, Socket, OtherNames };

  File file = File::Log;
  Kind kind = Kind::CannotOpen;
  std::string path;              // the file's path as the scan was given it or derived it
  int errorNumber = 0;           // the system's error number (errno); 0 when the system gave none
  std::size_t frames = 0;        // with OutOfMemory, CannotWrite and Incomplete
  Found found = Found::Nothing;  // with NotAPlainFile

  bool operator==(const ScanError&) const = default;
};

}  // namespace tolvane
