#include "command_line_log.h"

#include <QTimer>
#include <filesystem>
#include <system_error>

#include "form1.h"

namespace tolvane {

namespace {

// A whole path; when the current folder is gone, the path is taken as it is.
std::string WholePath(const std::string& argument) {
  std::error_code noFolder;
  std::string path = std::filesystem::absolute(argument, noFolder).string();
  return noFolder ? argument : path;
}

}  // namespace

void OpenCommandLineLog(Form1& window, const std::string& argument) {
  const std::string logPath = WholePath(argument);
  std::error_code unknown;  // a path that cannot be looked at is opened, and the open tells why
  if (std::filesystem::is_directory(logPath, unknown)) {
    OpenCommandLineSeason(window, {logPath});
    return;
  }
  QTimer::singleShot(0, &window, [&window, logPath] { window.OpenLog(logPath); });
}

void OpenCommandLineSeason(Form1& window, const std::vector<std::string>& arguments) {
  std::vector<std::string> logPaths;
  for (const std::string& argument : arguments) logPaths.push_back(WholePath(argument));
  QTimer::singleShot(0, &window, [&window, logPaths] { window.OpenSeason(logPaths); });
}

}  // namespace tolvane
