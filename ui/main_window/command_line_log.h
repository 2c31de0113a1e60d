#pragma once

#include <QString>

namespace tolvane {

class Form1;

// Opens the log named on the program's command line through OpenLog once the event loop runs,
// so that the window, shown before, is on screen when the scan begins. A relative path is taken
// from the current folder: the path box shows a whole path, as after the Open dialog.
void OpenCommandLineLog(Form1& window, const QString& argument);

}  // namespace tolvane
