#include "output_file.h"

#include <cerrno>

namespace tolvane {

namespace {

using platform::FileStatus;
using platform::FileType;

ScanError::Found FoundOf(FileType type) {
  switch (type) {
    case FileType::Link:
      return ScanError::Found::Link;
    case FileType::Folder:
      return ScanError::Found::Folder;
    case FileType::Pipe:
      return ScanError::Found::Pipe;
    case FileType::Socket:
      return ScanError::Found::Socket;
    default:
      return ScanError::Found::Device;
  }
}

// What stands at `path` itself when it is something other than a plain file.
std::optional<ScanError::Found> NotAPlainFileAt(const std::string& path) {
  FileStatus status;
  if (platform::PathStatus(path, status, false) != 0 || status.type == FileType::Regular) {
    return std::nullopt;
  }
  return FoundOf(status.type);
}

OpenedOutput Refused(OutputRefusal refusal) {
  return {platform::File(), refusal};
}

}  // namespace

OpenedOutput OpenOutput(const std::string& path, bool create) {
  OpenedOutput opened;
  if (const int error = opened.file.OpenForWriting(path, create); error != 0) {
    if (const auto found = NotAPlainFileAt(path)) {
      return Refused({ScanError::Kind::NotAPlainFile, 0, *found});
    }
    if (error == ENOENT && !create) return {};
    return Refused({ScanError::Kind::CannotCreate, error});
  }
  FileStatus status;
  if (const int error = opened.file.Status(status); error != 0) {
    return Refused({ScanError::Kind::CannotCreate, error});
  }
  if (status.type != FileType::Regular) {
    return Refused({ScanError::Kind::NotAPlainFile, 0, FoundOf(status.type)});
  }
  // A plain file with other names (hard links) than the one it was opened by: writing it would
  // change what they name too.
  if (status.links > 1) {
    return Refused({ScanError::Kind::NotAPlainFile, 0, ScanError::Found::OtherNames});
  }
  if (const int error = opened.file.TryLock(); error != 0) {
    if (error == EWOULDBLOCK) return Refused({ScanError::Kind::InUse});
    return Refused({ScanError::Kind::CannotCreate, error});
  }
  return opened;
}

void CutBackTo(platform::File& file, std::uint64_t bytes) {
  [[maybe_unused]] const int ignored = file.Truncate(bytes);
}

bool StillAtItsName(const platform::File& file, const std::string& path, int& errorNumber) {
  FileStatus open;
  FileStatus named;
  errorNumber = 0;
  if (file.Status(open) == 0 && open.deleted) {
    errorNumber = ENOENT;
    return false;
  }
  if (const int error = platform::PathStatus(path, named, false); error != 0) {
    if (error != ENOENT && error != ENOTDIR) return true;  // out of sight, not known to be gone
    errorNumber = ENOENT;
    return false;
  }
  return open.id == named.id;
}

}  // namespace tolvane
