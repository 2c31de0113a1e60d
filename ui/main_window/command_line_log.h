#pragma once

#include <string>
#include <vector>

namespace tolvane {

class Form1;

// Opens the log named on the program's command line through OpenLog once the event loop runs,
// so that the window, shown before, is on screen when the scan begins; a folder opens as a
// season, as File > Open Season opens it. The argument is taken as the system's bytes; a
// relative path is taken from the current folder: the path box shows a whole path, as after the
// Open dialog.
void OpenCommandLineLog(Form1& window, const std::string& argument);

// Opens the logs named on the command line as a season (Form1::OpenSeason), as
// OpenCommandLineLog opens one.
void OpenCommandLineSeason(Form1& window, const std::vector<std::string>& arguments);

}  // namespace tolvane
