#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_access.h"
#include "scan_error.h"

namespace tolvane {

// Why a file made from a log (the report, the CSV file) is not written at its name.
struct OutputRefusal {
  ScanError::Kind kind = ScanError::Kind::CannotCreate;  // CannotCreate, NotAPlainFile or InUse
  int errorNumber = 0;                                   // the system's, with CannotCreate
  ScanError::Found found = ScanError::Found::Nothing;    // with NotAPlainFile
};

// The plain file at a name, opened to be written and locked, or why it was not.
struct OpenedOutput {
  platform::File file;  // not open when refused, or when there was no file and none was to be made
  std::optional<OutputRefusal> refusal;
};

// Opens the file at `path` to write it, without emptying it, and creating it when `create`.
// Only a plain file is opened, reached without following a symbolic link at the name itself
// (another user of a shared folder could have planted one there); a link, a folder, a pipe or a
// device is left as it is, and a pipe does not hold the open until a reader comes; so is a file
// with other names (hard links), which may be another user's or a log. The file is
// then locked, so that a second scan writing the same file leaves it to the first.
OpenedOutput OpenOutput(const std::string& path, bool create);

// After a write that failed part-way (a full disk, a file-size limit), cuts the file back to
// `bytes`, so that it ends with the last whole piece: a report's block, a CSV file's row.
void CutBackTo(platform::File& file, std::uint64_t bytes);

// Whether `file` still stands at `path`; when not, `errorNumber` is ENOENT for a file deleted
// and 0 for one replaced by another. A name that cannot be looked at (a folder made unreadable)
// is taken to still hold the file.
bool StillAtItsName(const platform::File& file, const std::string& path, int& errorNumber);

}  // namespace tolvane
