#include "log_follower.h"

#include <QTime>
#include <utility>

#include "log_document.h"
#include "scan_messages.h"

namespace tolvane {
namespace {

QString AtNow(const QString& what) {
  return what.arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace

LogFollower::LogFollower(LogDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
  look_.setInterval(kFollowLookInterval);
  connect(&look_, &QTimer::timeout, this, &LogFollower::ReadNow);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LogFollower::ReadNow);
  readOn_.setSingleShot(true);
  connect(&readOn_, &QTimer::timeout, this, &LogFollower::ReadNow);
}

LogFollower::~LogFollower() = default;

void LogFollower::SetFollowing(bool on) {
  following_ = on;
  if (on) {
    Start();
    return;
  }
  Stop();
  Tell({});
}

void LogFollower::SetWriteReport(bool on) {
  writeReport_ = on;
  if (scan_) scan_->SetWriteReport(on && following_);
}

void LogFollower::LogOpening() {
  ++opens_;
  opening_ = true;
  trouble_ = Trouble::None;
  Stop();
  scan_.reset();
}

void LogFollower::LogOpened() {
  opening_ = false;
  Tell(std::exchange(reopenNote_, {}));
  Start();
}

// Follows the log the session holds, from where its scan ended or from where following it
// stopped before.
void LogFollower::Start() {
  if (!following_ || opening_ || document_.NativePath().empty()) return;
  if (!scan_) {
    const ScanResult& scan = document_.LastScan();
    if (scan.outcome != ScanResult::Outcome::Completed) {
      Tell(scan.WasLogRead() ? QStringLiteral("Not followed: the log was not read to its end.")
                             : QStringLiteral("Not followed: the log could not be read."));
      return;
    }
    ScanOptions options;
    options.writeReport = writeReport_;
    options.decimalSeparator = decimalSeparator_;
    scan_ = std::make_unique<GrowingLogScan>(document_.NativePath(), scan,
                                             document_.FollowedFrames(), options);
  }
  scan_->SetWriteReport(writeReport_);
  look_.start();
  ReadNow();
}

// Stops watching; the reading position is kept for following the same log again.
void LogFollower::Stop() {
  look_.stop();
  readOn_.stop();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (scan_) scan_->SetWriteReport(false);
}

// Nothing changes the frames while a log is being opened into the document or they are held.
bool LogFollower::MayRead() const {
  return !opening_ && !document_.FramesAreHeld();
}

void LogFollower::ReadNow() {
  if (!scan_ || !following_ || reading_ || !MayRead()) return;
  reading_ = true;
  const GrowingLogScan::Step step = scan_->ReadNew(kFollowStepBytes);
  if (step.reportError) emit document_.reportFailed(ScanErrorMessage(*step.reportError));
  switch (step.change) {
    case GrowingLogScan::Change::None:
    case GrowingLogScan::Change::Grew:
      if (trouble_ != Trouble::None) Tell({});
      trouble_ = Trouble::None;
      WatchFile();
      if (step.more) readOn_.start(0);
      if (step.firstFrame != 0) document_.FramesFollowed(step.firstFrame, scan_->ReportPath());
      break;
    case GrowingLogScan::Change::Missing:
      trouble_ = Trouble::Missing;
      Tell(QStringLiteral("The log is gone; it is read again from its start once it is back."));
      break;
    case GrowingLogScan::Change::Shrank:
      ReopenSoon(AtNow(QStringLiteral("The log got shorter: read again from its start at %1.")));
      break;
    case GrowingLogScan::Change::Replaced:
      ReopenSoon(AtNow(trouble_ == Trouble::Missing
                           ? QStringLiteral("The log was gone and is back: read again at %1.")
                           : QStringLiteral("Another file took the log's place: read at %1.")));
      break;
    case GrowingLogScan::Change::Failed:
      trouble_ = Trouble::Failed;
      Tell(QStringLiteral("Not followed now: ") + ScanErrorMessage(*step.logError));
      break;
  }
  reading_ = false;
}

// A watcher lets go of a file that was removed or renamed; the clock looks on meanwhile.
void LogFollower::WatchFile() {
  if (watcher_.files().isEmpty()) watcher_.addPath(document_.Path());
}

void LogFollower::Tell(const QString& note) {
  if (note == note_) return;
  note_ = note;
  emit document_.followNoteChanged();
}

// Asks for the log to be read again once this step is over, unless another log is opened
// first.
void LogFollower::ReopenSoon(const QString& note) {
  const std::string path = document_.NativePath();
  const std::size_t opens = opens_;
  Stop();
  scan_.reset();
  QTimer::singleShot(0, this, [this, path, note, opens] { AskToReopen(path, note, opens); });
}

// Asks for the log to be read again once the frames may be replaced.
void LogFollower::AskToReopen(const std::string& path, const QString& note, std::size_t opens) {
  if (opens != opens_ || opening_ || path != document_.NativePath()) return;
  if (!MayRead()) {
    QTimer::singleShot(kFollowLookInterval, this,
                       [this, path, note, opens] { AskToReopen(path, note, opens); });
    return;
  }
  reopenNote_ = note;
  emit document_.readAgainNeeded();
}

}  // namespace tolvane
