#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "scan/log_follow.h"

namespace tolvane {

class LogSession;

// Follows the open log while "Follow Log" is on: it watches the log's file and, when the log has
// grown, reads only the new bytes into the session's frame store (and its report, while "Write
// TLM File" is on), then tells the window which frames are new. A log that shrinks, is replaced
// or disappears is asked to be opened again from its start once it is there.
//
// It reads on the window's thread, between the window's events, and never while a log is being
// opened or the window is busy (`windowBusy`): a scan or an export then uses the frame store.
class LogWatch : public QObject {
  Q_OBJECT

 public:
  LogWatch(LogSession& session, char decimalSeparator, std::function<bool()> windowBusy,
           QObject* parent = nullptr);
  ~LogWatch() override;

  void SetFollowing(bool on);
  void SetWriteReport(bool on);
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // A log is being opened: nothing is read meanwhile, and the log followed so far is let go.
  void LogOpening();
  // The open has ended: the log the session now holds is followed, when it was read whole.
  void LogOpened();

  // Reads what the log gained, as a change seen by the watcher or the clock does.
  void ReadNow();

  // What the user should know about following the log; empty when all is well.
  const QString& Note() const { return note_; }

  // Watchers miss some changes (and cannot watch every file system): the log is also looked at
  // this often.
  static constexpr std::chrono::milliseconds kLookInterval{150};
  // A log that gained more is read in steps of this size, with the window's events in between.
  static constexpr std::size_t kStepBytes = std::size_t{8} << 20;

 signals:
  // Frames from `firstFrame` on were added to the session's store, or changed; the session
  // knows.
  void framesTaken(std::size_t firstFrame);
  // The log must be opened again from its start (the note after the open tells the user why).
  void reopenWanted(const QString& path);
  // Note() changed.
  void noteChanged();
  // The report could not be written further.
  void reportFailed(const QString& message);

 private:
  void Start();
  void Stop();
  void WatchFile();
  void Tell(const QString& note);
  void ReopenSoon(const QString& note);
  void AskToReopen(const QString& path, const QString& note, std::size_t opens);

  LogSession& session_;
  char decimalSeparator_;
  std::function<bool()> windowBusy_;
  bool following_ = false;
  bool writeReport_ = true;
  bool opening_ = false;
  bool reading_ = false;   // the window's updates let events through, which may ask again
  std::size_t opens_ = 0;  // opens begun, so that a reopen asked for before another is dropped
  // What kept the log from being read at the last look, told until it is read again.
  enum class Trouble { None, Missing, Failed } trouble_ = Trouble::None;
  QString note_;
  QString reopenNote_;  // for the open that reads the log again
  std::unique_ptr<GrowingLogScan> scan_;
  QFileSystemWatcher watcher_;
  QTimer look_;
  QTimer readOn_;  // reads the rest of a great gain, once pending events are handled
};

}  // namespace tolvane
