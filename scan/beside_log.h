#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

// The path of a file written beside a log: the log's path up to the first "." of its file name,
// then `extension` (".tlm", ".csv"); a file name without "." gets the extension appended.
// Folders keep their dots, so the file lands beside the log. A leading dot belongs to the name:
// ".hidden.txt" gives ".hidden.tlm", so hidden logs do not all share the report ".tlm".
std::string PathBesideLog(std::string_view logPath, std::string_view extension);

// True when `outputPath` names the log itself, by the same path or another one: a file made
// from a log must never replace it.
bool IsTheLog(const std::string& logPath, const std::string& outputPath);

// The logs one run reads (the tool's, a season's), known by their files: a file made from one of
// them never replaces any of them, whatever name reaches it.
class RunLogs {
 public:
  explicit RunLogs(const std::vector<std::string>& paths);

  // True when `outputPath` names one of the logs.
  bool Holds(const std::string& outputPath) const;

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> files_;  // device and inode, in order
};

}  // namespace tolvane
