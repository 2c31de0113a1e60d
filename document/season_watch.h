#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <QTimer>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scan/season.h"

namespace tolvane {

// Brings new logs to a season while "Follow Log" is on: it looks at the season's folder every
// follow interval for files the season takes as logs (ListFolderLogs) that it does not hold yet,
// and reads each once it has stood unchanged from one look to the next (a log being copied in is
// not read half-way), as a season's logs are read: on a thread of their own, each with its report
// when asked. A log asked for again (ReadAgain) is read the same way. What was read is handed on
// with logsRead, on the window thread.
//
// A folder that cannot be read is told of once (Note) and looked at on; the logs read stay.
class SeasonWatch : public QObject {
  Q_OBJECT

 public:
  explicit SeasonWatch(QObject* parent);
  // Cancels a reading under way; its thread ends on its own and touches nothing of this.
  ~SeasonWatch() override;

  // Watches `folder`, whose logs `known` the season holds already.
  void WatchFolder(const std::string& folder, const std::vector<std::string>& known);
  // How the logs are read: their reports written or not, and the reports' decimal point.
  void SetReading(bool writeReport, char decimalSeparator);
  // Looking on, or not: a reading under way is then cancelled, and done again when on again.
  void SetWatching(bool on);
  // Reads `path` again, from its start.
  void ReadAgain(const std::string& path);
  // Takes what a reading brought, looks at the folder and begins the next reading, as the clock
  // does.
  void LookNow();

  // What the user should know about the folder; empty when all is well.
  const QString& Note() const { return note_; }

 signals:
  void logsRead(std::vector<SeasonLog> logs);
  void noteChanged();

 private:
  struct Reading;
  // A file's kind, size, time and identity: a file being written changes it.
  struct FileMark {
    mode_t type = 0;
    off_t size = 0;
    timespec changed{};
    ino_t inode = 0;
    bool operator==(const FileMark& other) const;
  };
  static std::optional<FileMark> MarkOf(const std::string& path);

  void TakeReading();
  void LookAtFolder();
  std::vector<std::string> SettledLogs();
  void BeginReading(std::vector<std::string> paths);
  void Tell(const QString& note);

  std::string folder_;
  std::optional<FileMark> folderSeen_;  // the folder as last listed
  std::set<std::string> known_;         // the season's logs, and those read or being read
  // New files not read yet, with how they stood at the last look (none before the first).
  std::map<std::string, std::optional<FileMark>> arriving_;
  std::vector<std::string> again_;  // logs to read again
  SeasonOptions options_;
  bool watching_ = false;
  std::shared_ptr<Reading> reading_;
  QString note_;
  QTimer look_;
};

}  // namespace tolvane
