#include "log_watch.h"

#include <QFile>
#include <QTime>
#include <utility>

#include "log_session.h"
#include "scan_messages.h"

namespace tolvane {
namespace {

QString AtNow(const QString& what) {
  return what.arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace

LogWatch::LogWatch(LogSession& session, char decimalSeparator, std::function<bool()> windowBusy,
                   QObject* parent)
    : QObject(parent),
      session_(session),
      decimalSeparator_(decimalSeparator),
      windowBusy_(std::move(windowBusy)) {
  look_.setInterval(kLookInterval);
  connect(&look_, &QTimer::timeout, this, &LogWatch::ReadNow);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LogWatch::ReadNow);
  readOn_.setSingleShot(true);
  connect(&readOn_, &QTimer::timeout, this, &LogWatch::ReadNow);
}

LogWatch::~LogWatch() = default;

void LogWatch::SetFollowing(bool on) {
  following_ = on;
  if (on) {
    Start();
    return;
  }
  Stop();
  Tell({});
}

void LogWatch::SetWriteReport(bool on) {
  writeReport_ = on;
  if (scan_) scan_->SetWriteReport(on && following_);
}

void LogWatch::LogOpening() {
  ++opens_;
  opening_ = true;
  trouble_ = Trouble::None;
  Stop();
  scan_.reset();
}

void LogWatch::LogOpened() {
  opening_ = false;
  Tell(std::exchange(reopenNote_, {}));
  Start();
}

// Follows the log the session holds, from where its scan ended or from where following it
// stopped before.
void LogWatch::Start() {
  if (!following_ || opening_ || session_.Path().isEmpty()) return;
  if (!scan_) {
    const ScanResult& scan = session_.LastScan();
    if (scan.outcome != ScanResult::Outcome::Completed) {
      Tell(scan.WasLogRead() ? QStringLiteral("Not followed: the log was not read to its end.")
                             : QStringLiteral("Not followed: the log could not be read."));
      return;
    }
    ScanOptions options;
    options.writeReport = writeReport_;
    options.decimalSeparator = decimalSeparator_;
    scan_ = std::make_unique<GrowingLogScan>(QFile::encodeName(session_.Path()).toStdString(), scan,
                                             session_.ScanTarget(), options);
  }
  scan_->SetWriteReport(writeReport_);
  look_.start();
  ReadNow();
}

// Stops watching; the reading position is kept for following the same log again.
void LogWatch::Stop() {
  look_.stop();
  readOn_.stop();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (scan_) scan_->SetWriteReport(false);
}

void LogWatch::ReadNow() {
  if (!scan_ || !following_ || opening_ || reading_ || windowBusy_()) return;
  reading_ = true;
  const GrowingLogScan::Step step = scan_->ReadNew(kStepBytes);
  if (step.reportError) emit reportFailed(ScanErrorMessage(*step.reportError));
  switch (step.change) {
    case GrowingLogScan::Change::None:
    case GrowingLogScan::Change::Grew:
      if (trouble_ != Trouble::None) Tell({});
      trouble_ = Trouble::None;
      WatchFile();
      if (step.more) readOn_.start(0);
      if (step.firstFrame != 0) {
        session_.FramesFollowed(step.firstFrame, scan_->ReportPath());
        emit framesTaken(step.firstFrame);
      }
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
void LogWatch::WatchFile() {
  if (watcher_.files().isEmpty()) watcher_.addPath(session_.Path());
}

void LogWatch::Tell(const QString& note) {
  if (note == note_) return;
  note_ = note;
  emit noteChanged();
}

// Asks for the log to be opened again once this step is over, unless another log is opened
// first.
void LogWatch::ReopenSoon(const QString& note) {
  const QString path = session_.Path();
  const std::size_t opens = opens_;
  Stop();
  scan_.reset();
  QTimer::singleShot(0, this, [this, path, note, opens] { AskToReopen(path, note, opens); });
}

// Asks for the reopen once the window is free to open a log.
void LogWatch::AskToReopen(const QString& path, const QString& note, std::size_t opens) {
  if (opens != opens_ || opening_) return;
  if (windowBusy_()) {
    QTimer::singleShot(kLookInterval, this,
                       [this, path, note, opens] { AskToReopen(path, note, opens); });
    return;
  }
  reopenNote_ = note;
  emit reopenWanted(path);
}

}  // namespace tolvane
