#include "beside_log.h"

#include <algorithm>
#include <optional>

#include "platform/file_access.h"

namespace tolvane {

namespace {

// The plain file at `path` (a link followed) as its device and inode; nothing when there is
// none. A device has no identity of its own to compare (Windows gives every device the same).
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentityAt(const std::string& path) {
  platform::FileStatus status;
  if (platform::PathStatus(path, status, true) != 0 || status.type != platform::FileType::Regular) {
    return std::nullopt;
  }
  return std::pair<std::uint64_t, std::uint64_t>{status.id.device, status.id.index};
}

}  // namespace

std::string PathBesideLog(std::string_view logPath, std::string_view extension) {
  const std::size_t nameStart = platform::FileNameStart(logPath);
  const std::size_t dot = logPath.find('.', nameStart + 1);
  std::string path(logPath.substr(0, dot));
  path += extension;
  return path;
}

bool IsTheLog(const std::string& logPath, const std::string& outputPath) {
  return outputPath == logPath || platform::SameFile(logPath, outputPath);
}

RunLogs::RunLogs(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (const auto file = FileIdentityAt(path)) files_.push_back(*file);
  }
  std::sort(files_.begin(), files_.end());
}

bool RunLogs::Holds(const std::string& outputPath) const {
  const auto file = FileIdentityAt(outputPath);
  return file && std::binary_search(files_.begin(), files_.end(), *file);
}

}  // namespace tolvane
