#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <string>

#include "model/frame_store.h"
#include "model/frame_views.h"
#include "model/limit_states.h"
#include "native_path.h"
#include "scan/log_scan.h"

namespace tolvane {

class LogFollower;
class UserLimits;

// One open log: its path, its frames, the last scan's result, what was written beside it, and
// the follower that reads what the log gains while "Follow Log" is on. Views read the frames
// through it and listen to it: framesReplaced when a scan brought another log or read the log
// anew, framesAdded when following added frames (or changed the last). Documents are independent
// of each other; each has its own follower.
//
// Everything happens on the thread the document lives on, except reading the frames while a
// FramesHeld lives: work on other threads may then read them, and nothing changes them.
class LogDocument : public QObject {
  Q_OBJECT

 public:
  explicit LogDocument(QObject* parent = nullptr);
  ~LogDocument() override;

  // The log whose frames are held, as the system's bytes; empty before the first log was read.
  const std::string& NativePath() const { return path_; }
  // The same, as the user sees it.
  QString Path() const { return DisplayPath(path_); }
  const FrameStore& Frames() const { return *frames_; }
  std::size_t FrameCount() const { return frames_->FrameCount(); }
  // Views of the frames held now. A view does not see frames added after it was made, and keeps
  // showing the frames it was made of when the document's frames are replaced.
  ChannelValues Values(std::size_t channel) const { return ChannelValues(frames_, channel); }
  FrameKeys Keys() const { return FrameKeys(frames_); }
  // The frames' keys along a time axis (FrameKeys::Times), extending `earlier` when it was made
  // of the same frames. The frames must have a time.
  FrameKeys TimeKeys(const FrameKeys& earlier) const { return FrameKeys::Times(frames_, earlier); }
  // Where each frame held stands against the limits watched (WatchLimits), kept up to date
  // before the views are told of new frames or limits. It holds no frame while no channel has
  // a bound (every frame is then within limits); a view reads past its frames as within.
  const LimitStates& FrameLimits() const { return limitStates_; }
  // Keeps FrameLimits up to date with `limits`, which outlive the document (limitsChanged).
  void WatchLimits(const UserLimits& limits);

  // The last scan's result, also when it could not read its log.
  const ScanResult& LastScan() const { return lastScan_; }
  // The frames held as a scan result: the scan that read them, with the frame count and the
  // report that following has kept up to date since.
  const ScanResult& HeldLogStatus() const { return heldScan_; }
  // The frames held are those held before the last scan's, their log grown: same path, and its
  // first frames' texts unchanged. A window then keeps its place in them.
  bool GrewFromHeldLog() const { return grewFromHeldLog_; }

  // A log is being opened: nothing is followed until OpenEnded.
  void OpenBegins();
  // A scan of `path` ended with `result`, having read `frames` when it read the log; the frames
  // held are then replaced (framesReplaced), else they stay those of the log before.
  void ScanEnded(const std::string& path, ScanResult result, FrameStore frames);
  // The same with frames shared with whoever read them (a season's log): following appends to
  // them, and the sharer reads them as the document's views do, on the document's thread.
  void ScanEndedShared(const std::string& path, ScanResult result,
                       std::shared_ptr<FrameStore> frames);
  // The open is over: the log held is followed, when following is on.
  void OpenEnded();

  // While one lives, the frames do not change: threads may read them.
  class FramesHeld {
   public:
    explicit FramesHeld(LogDocument& document) : document_(document) { ++document_.holds_; }
    ~FramesHeld() { --document_.holds_; }
    FramesHeld(const FramesHeld&) = delete;
    FramesHeld& operator=(const FramesHeld&) = delete;

   private:
    LogDocument& document_;
  };
  bool FramesAreHeld() const { return holds_ > 0; }

  // Following the log, and whether it writes the report as it goes, with `separator` as the
  // report's decimal point.
  void SetFollowing(bool on);
  void SetWriteReport(bool on);
  void SetDecimalSeparator(char separator);
  LogFollower& Follower() const { return *follower_; }
  // What the user should know about following the log; empty when all is well.
  const QString& FollowNote() const;

 signals:
  // The frames held are those of another scan: every view reads them anew.
  void framesReplaced();
  // Following added frames from `firstFrame` on, or changed them (the frames before stay).
  void framesAdded(std::size_t firstFrame);
  // The limits watched changed: FrameLimits holds every frame's state against them.
  void limitsChanged();
  // FollowNote() changed.
  void followNoteChanged();
  // The log shrank or was replaced: only reading it again from its start shows it. Asked for
  // when no open is running and the frames are not held.
  void readAgainNeeded();
  // The report could not be written further while following.
  void reportFailed(const QString& message);

 private:
  friend class LogFollower;
  FrameStore& FollowedFrames() { return *frames_; }
  void FramesFollowed(std::size_t firstFrame, const std::string& reportPath);
  void ClassifyFrom(std::size_t firstFrame);

  std::string path_;
  std::shared_ptr<FrameStore> frames_ = std::make_shared<FrameStore>();
  const UserLimits* limits_ = nullptr;
  LimitStates limitStates_;
  ScanResult lastScan_;
  ScanResult heldScan_;
  bool grewFromHeldLog_ = false;
  int holds_ = 0;
  LogFollower* follower_;
};

}  // namespace tolvane
