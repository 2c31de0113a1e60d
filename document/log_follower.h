#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <string>

#include "scan/log_follow.h"

namespace tolvane {

class LogDocument;

// Follows a document's log while "Follow Log" is on: it watches the log's file and, when the log
// has grown, reads only the new bytes into the document's frames (and its report, while "Write
// TLM File" is on); the document then tells its views which frames are new. A log that shrinks,
// is replaced or disappears is asked to be read again from its start once it is there.
//
// It reads on the document's thread, between events, and never while a log is being opened into
// the document or its frames are held for readers on other threads.
class LogFollower : public QObject {
  Q_OBJECT

 public:
  LogFollower(LogDocument& document, QObject* parent);
  ~LogFollower() override;

  void SetFollowing(bool on);
  void SetWriteReport(bool on);
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // A log is being opened: nothing is read meanwhile, and the log followed so far is let go.
  void LogOpening();
  // The open has ended: the log the document now holds is followed, when it was read whole.
  void LogOpened();

  // Reads what the log gained, as a change seen by the watcher or the clock does.
  void ReadNow();

  // What the user should know about following the log; empty when all is well.
  const QString& Note() const { return note_; }

 private:
  bool MayRead() const;
  void Start();
  void Stop();
  void WatchFile();
  void Tell(const QString& note);
  void ReopenSoon(const QString& note);
  void AskToReopen(const std::string& path, const QString& note, std::size_t opens);

  LogDocument& document_;
  char decimalSeparator_ = '.';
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
