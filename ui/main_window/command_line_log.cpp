#include "command_line_log.h"

#include <QFileInfo>
#include <QTimer>

#include "form1.h"

namespace tolvane {

void OpenCommandLineLog(Form1& window, const QString& argument) {
  const QString logPath = QFileInfo(argument).absoluteFilePath();
  QTimer::singleShot(0, &window, [&window, logPath] { window.OpenLog(logPath); });
}

}  // namespace tolvane
