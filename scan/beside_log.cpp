#include "beside_log.h"

#include <filesystem>
#include <system_error>

namespace tolvane {

std::string PathBesideLog(std::string_view logPath, std::string_view extension) {
  const std::size_t nameStart = logPath.rfind('/') + 1;  // npos + 1 == 0: no folder part
  const std::size_t dot = logPath.find('.', nameStart + 1);
  std::string path(logPath.substr(0, dot));
  path += extension;
  return path;
}

bool IsTheLog(const std::string& logPath, const std::string& outputPath) {
  std::error_code ignored;
  return outputPath == logPath || std::filesystem::equivalent(logPath, outputPath, ignored);
}

}  // namespace tolvane
