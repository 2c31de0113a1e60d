#include "beside_log.h"

#include "platform/file_access.h"

namespace tolvane {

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

}  // namespace tolvane
