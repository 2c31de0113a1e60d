#include "command_line_log.h"

#include <QTimer>
#include <filesystem>
#include <system_error>

#include "form1.h"

namespace tolvane {

void OpenCommandLineLog(Form1& window, const std::string& argument) {
  std::error_code noFolder;  // the current folder is gone: the path is taken as it is
  std::string logPath = std::filesystem::absolute(argument, noFolder).string();
  if (noFolder) logPath = argument;
  QTimer::singleShot(0, &window, [&window, logPath] { window.OpenLog(logPath); });
}

}  // namespace tolvane
