#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The path of a file written beside a log: the log's path up to the first "." of its file name,
// then `extension` (".tlm", ".csv"); a file name without "." gets the extension appended.
// Folders keep their dots, so the file lands beside the log. A leading dot belongs to the name:
// ".hidden.txt" gives ".hidden.tlm", so hidden logs do not all share the report ".tlm".
std::string PathBesideLog(std::string_view logPath, std::string_view extension);

// True when `outputPath` names the log itself, by the same path or another one: a file made
// from a log must never replace it.
bool IsTheLog(const std::string& logPath, const std::string& outputPath);

}  // namespace tolvane
