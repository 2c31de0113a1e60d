#include "season_watch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "native_path.h"
#include "scan/log_follow.h"
#include "scan_messages.h"

namespace tolvane {

// One reading of logs, shared with its thread, which may outlive the watch after a cancel.
struct SeasonWatch::Reading {
  std::vector<std::string> arrived;  // new logs
  std::vector<std::string> again;    // logs read again
  SeasonOptions options;
  Season season;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
};

bool SeasonWatch::FileMark::operator==(const FileMark& other) const {
  return type == other.type && size == other.size && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec && inode == other.inode;
}

SeasonWatch::SeasonWatch(QObject* parent) : QObject(parent) {
  look_.setInterval(kFollowLookInterval);
  connect(&look_, &QTimer::timeout, this, &SeasonWatch::LookNow);
}

SeasonWatch::~SeasonWatch() {
  if (reading_) reading_->cancelled = true;
}

void SeasonWatch::WatchFolder(const std::string& folder, const std::vector<std::string>& known) {
  folder_ = folder;
  folderSeen_.reset();
  known_.insert(known.begin(), known.end());
}

void SeasonWatch::SetReading(bool writeReport, char decimalSeparator) {
  options_.writeReport = writeReport;
  options_.decimalSeparator = decimalSeparator;
}

void SeasonWatch::SetWatching(bool on) {
  if (on == watching_) return;
  watching_ = on;
  if (on) {
    look_.start();
    LookNow();
    return;
  }
  look_.stop();
  arriving_.clear();
  folderSeen_.reset();  // listed again when on again
  if (!reading_) return;
  reading_->cancelled = true;
  for (const std::string& path : reading_->arrived) known_.erase(path);
  reading_.reset();
}

void SeasonWatch::ReadAgain(const std::string& path) {
  if (std::find(again_.begin(), again_.end(), path) == again_.end()) again_.push_back(path);
  if (watching_) LookNow();
}

void SeasonWatch::LookNow() {
  if (!watching_) return;
  if (reading_) {
    if (!reading_->done.load(std::memory_order_acquire)) return;
    TakeReading();
    if (!watching_ || reading_) return;  // the logs' receiver changed the watch
  }
  if (!folder_.empty()) LookAtFolder();
  std::vector<std::string> settled = SettledLogs();
  if (!settled.empty() || !again_.empty()) BeginReading(std::move(settled));
}

// Hands on the logs read; those read again are no longer asked for.
void SeasonWatch::TakeReading() {
  const std::shared_ptr<Reading> reading = std::move(reading_);
  for (const std::string& path : reading->again)
    again_.erase(std::remove(again_.begin(), again_.end(), path), again_.end());
  if (!reading->season.logs.empty()) emit logsRead(std::move(reading->season.logs));
}

std::optional<SeasonWatch::FileMark> SeasonWatch::MarkOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileMark{status.st_mode & S_IFMT, status.st_size, status.st_mtim, status.st_ino};
}

// Lists the folder when its entries changed since it was last listed, and notes the files new
// to the season.
void SeasonWatch::LookAtFolder() {
  const std::optional<FileMark> folder = MarkOf(folder_);
  if (folder && folderSeen_ && *folder == *folderSeen_) return;
  const FolderLogs listed = ListFolderLogs(folder_);
  if (listed.errorNumber != 0) {
    folderSeen_.reset();
    Tell(SeasonFolderMessage(DisplayPath(folder_), listed.errorNumber) +
         QStringLiteral(". No new log joins the season until it can be read again."));
    return;
  }
  folderSeen_ = folder;
  Tell({});
  for (const std::string& path : listed.paths)
    if (known_.count(path) == 0) arriving_.try_emplace(path);
}

// The new files that stood unchanged since the last look; those gone or no longer plain files
// are let go (found again if they come back).
std::vector<std::string> SeasonWatch::SettledLogs() {
  std::vector<std::string> settled;
  for (auto file = arriving_.begin(); file != arriving_.end();) {
    const std::optional<FileMark> now = MarkOf(file->first);
    if (!now || !S_ISREG(now->type)) {
      file = arriving_.erase(file);
    } else if (file->second == now) {
      settled.push_back(file->first);
      file = arriving_.erase(file);
    } else {
      file->second = now;
      ++file;
    }
  }
  return settled;
}

// Reads the logs on a thread of their own, as a season's logs are read; the clock takes them
// once read.
void SeasonWatch::BeginReading(std::vector<std::string> paths) {
  auto reading = std::make_shared<Reading>();
  known_.insert(paths.begin(), paths.end());
  reading->arrived = std::move(paths);
  reading->again = again_;
  reading->options = options_;
  Reading* const shared = reading.get();  // the options live in the reading they cancel
  reading->options.progress = [shared](std::uint64_t, std::uint64_t) {
    return !shared->cancelled.load();
  };
  const auto read = [reading] {
    std::vector<std::string> logs = reading->arrived;
    logs.insert(logs.end(), reading->again.begin(), reading->again.end());
    try {
      reading->season = ReadSeason(logs, reading->options);
    } catch (const std::exception&) {
      reading->season = {};  // not even the season's list could be made: nothing joins
    }
    reading->done.store(true, std::memory_order_release);
  };
  reading_ = reading;
  try {
    std::thread(read).detach();
  } catch (const std::system_error&) {
    read();  // no thread to be had: read here
  }
}

void SeasonWatch::Tell(const QString& note) {
  if (note == note_) return;
  note_ = note;
  emit noteChanged();
}

}  // namespace tolvane
