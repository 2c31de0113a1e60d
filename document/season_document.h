#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/limits.h"
#include "model/value_summary.h"
#include "scan/season.h"

namespace tolvane {

class LogDocument;
class SeasonWatch;
class UserLimits;

// What one log's frames come to for one channel: its lowest, mean and highest value, and, while
// a bound is set and the log was read, its frames in red and yellow and the states of its lowest
// and highest value.
struct LogFigures {
  ValueSummary summary;
  bool counted = false;
  std::size_t red = 0;
  std::size_t yellow = 0;
  LimitState lowest = LimitState::Within;
  LimitState highest = LimitState::Within;
};

// A season of logs as a document: its logs in season order (by first time, else by name), and,
// while following is on (Settings > Follow Log), the newest log (the last read whole in season
// order) followed as it grows and, for a season of a folder, the new logs that appear there
// (SeasonWatch) taken in. Each joins in season order. Views read the logs and listen: a log's
// frames added by following (framesAdded), what its row should tell changed (noteChanged), the
// logs, their order or the trend's axis changed (layoutChanged: every view lays the season out
// anew), the limits counted against changed (limitsChanged).
//
// Everything happens on the thread the document lives on, except reading the logs while a
// FramesHeld lives: work on other threads may then read them, and nothing changes them.
class SeasonDocument : public QObject {
  Q_OBJECT

 public:
  // `decimalSeparator` is the decimal point of the reports written.
  SeasonDocument(Season season, char decimalSeparator, QObject* parent);
  ~SeasonDocument() override;

  const std::vector<SeasonLog>& Logs() const { return logs_; }
  // Whether every log's frames have dated times in order, in a season ordered by time: a view
  // may then key the frames by their times (a plot finds frames by halving over its keys).
  bool TimeKeyed() const { return timeKeyed_; }
  // Why the log has no frames, what became of its report, or what following it should tell.
  QString NoteOf(std::size_t log) const;

  // Counts frames out of limits against `limits`, which outlive the document (limitsChanged).
  void WatchLimits(const UserLimits& limits);
  // Whether frames are counted against limits: some channel has a bound.
  bool CountsLimits() const { return limits_.has_value(); }
  // The limits frames are counted against; none while no channel has a bound.
  const std::optional<Limits>& LimitsInForce() const { return limits_; }
  // One pass over the log's values of `channel`.
  LogFigures FiguresOf(std::size_t log, std::size_t channel) const;

  // The season's logs were listed from `folder`: new logs there join it while following is on.
  void WatchFolder(const std::string& folder);
  // Settings > Follow Log, and Write TLM File for the logs read and followed.
  void SetFollowing(bool on);
  void SetWriteReport(bool on);
  // The log followed as it grows, by its place in season order; none while nothing is followed.
  std::optional<std::size_t> FollowedLog() const;
  // What the user should know about the folder watched; empty while all is well.
  const QString& WatchNote() const;

  // While one lives, the logs do not change and nothing is followed: threads may read them.
  class FramesHeld {
   public:
    explicit FramesHeld(SeasonDocument& season);
    ~FramesHeld();
    FramesHeld(const FramesHeld&) = delete;
    FramesHeld& operator=(const FramesHeld&) = delete;

   private:
    SeasonDocument& season_;
  };

 signals:
  // The logs, their order or TimeKeyed changed: every view reads the season anew.
  void layoutChanged();
  // Following added frames to the log at `log`, whose place stays.
  void framesAdded(std::size_t log);
  // NoteOf(log) changed.
  void noteChanged(std::size_t log);
  // The limits counted against changed.
  void limitsChanged();
  // WatchNote() changed.
  void watchNoteChanged();

 private:
  void SetLimits(const Limits& limits);
  void ClassifyLayout();
  bool TimeKeyedWith(bool byTime) const;
  void TakeLogs(std::vector<SeasonLog> logs);
  void LayOutSeason();
  void ApplyFollowing();
  std::optional<std::size_t> NewestLog() const;
  void FollowNewest();
  void LetGoOfFollowed();
  void TellFollowedNote();
  void TakeFollowedFrames(std::size_t firstFrame);
  bool LayoutChanged(std::size_t log, FrameTime firstBefore);

  std::vector<SeasonLog> logs_;
  char separator_;
  std::optional<Limits> limits_;  // none while no channel has a bound
  bool byTime_ = false;           // the season's order: by first time, else by name
  bool timeKeyed_ = false;
  std::vector<bool> timesAscend_;  // per log: its times may be keys

  bool following_ = false;
  bool writeReport_ = false;
  int holds_ = 0;                    // FramesHeld living: nothing changes the logs
  LogDocument* followed_ = nullptr;  // the newest log's, once followed
  QString followedTrouble_;          // why the followed log's report is no longer written
  SeasonWatch* watch_;
};

}  // namespace tolvane
