#include "season_document.h"

#include <algorithm>
#include <utility>

#include "log_document.h"
#include "log_follower.h"
#include "model/frame_views.h"
#include "scan_messages.h"
#include "season_watch.h"
#include "user_limits.h"

namespace tolvane {

SeasonDocument::SeasonDocument(Season season, char decimalSeparator, QObject* parent)
    : QObject(parent),
      logs_(std::move(season.logs)),
      separator_(decimalSeparator),
      watch_(new SeasonWatch(this)) {
  ClassifyLayout();
  connect(watch_, &SeasonWatch::logsRead, this, &SeasonDocument::TakeLogs);
  connect(watch_, &SeasonWatch::noteChanged, this, &SeasonDocument::watchNoteChanged);
  watch_->SetReading(writeReport_, separator_);
}

SeasonDocument::~SeasonDocument() = default;

QString SeasonDocument::NoteOf(std::size_t i) const {
  const SeasonLog& log = logs_[i];
  const bool followed = followed_ != nullptr && log.frames.get() == &followed_->Frames();
  if (followed && !followed_->FollowNote().isEmpty()) return followed_->FollowNote();
  if (followed && !followedTrouble_.isEmpty()) return followedTrouble_;
  if (log.result.logError) return ScanErrorMessage(*log.result.logError);
  if (log.result.reportError) return ScanErrorMessage(*log.result.reportError);
  return {};
}

void SeasonDocument::WatchLimits(const UserLimits& limits) {
  connect(&limits, &UserLimits::changed, this, [this, &limits] { SetLimits(limits.Current()); });
  SetLimits(limits.Current());
}

void SeasonDocument::SetLimits(const Limits& limits) {
  const std::optional<Limits> watched = AnyBound(limits) ? std::optional(limits) : std::nullopt;
  // A season of millions of frames is not counted again for nothing.
  if (watched == limits_) return;
  limits_ = watched;
  emit limitsChanged();
}

LogFigures SeasonDocument::FiguresOf(std::size_t log, std::size_t channel) const {
  const std::optional<ChannelBounds> bounds =
      limits_ ? std::optional(ChannelBounds((*limits_)[channel])) : std::nullopt;
  const ChannelValues values(logs_[log].frames, channel);
  LogFigures figures;
  values.ForEachRun(0, values.size(), [&](const float* begin, const float* end) {
    for (const float* value = begin; value != end; ++value) {
      figures.summary.Add(*value);
      if (!bounds) continue;
      const LimitState state = bounds->Classify(*value);
      figures.red += IsRed(state) ? 1 : 0;
      figures.yellow += IsOut(state) && !IsRed(state) ? 1 : 0;
    }
  });
  figures.counted = bounds && logs_[log].result.WasLogRead();
  if (figures.counted && !figures.summary.Empty()) {
    figures.lowest = bounds->Classify(figures.summary.Lowest());
    figures.highest = bounds->Classify(figures.summary.Highest());
  }
  return figures;
}

// The season's order, and whether its frames may be keyed by time.
void SeasonDocument::ClassifyLayout() {
  byTime_ = SeasonHasTimes(logs_);
  timesAscend_.clear();
  for (const SeasonLog& log : logs_)
    timesAscend_.push_back(!log.result.WasLogRead() || TimesAscend(*log.frames));
  timeKeyed_ = TimeKeyedWith(byTime_);
}

bool SeasonDocument::TimeKeyedWith(bool byTime) const {
  return byTime &&
         std::all_of(timesAscend_.begin(), timesAscend_.end(), [](bool ascend) { return ascend; });
}

void SeasonDocument::WatchFolder(const std::string& folder) {
  std::vector<std::string> known;
  for (const SeasonLog& log : logs_) known.push_back(log.path);
  watch_->WatchFolder(folder, known);
}

const QString& SeasonDocument::WatchNote() const {
  return watch_->Note();
}

void SeasonDocument::SetFollowing(bool on) {
  following_ = on;
  ApplyFollowing();
}

void SeasonDocument::SetWriteReport(bool on) {
  writeReport_ = on;
  watch_->SetReading(on, separator_);
  if (followed_ != nullptr) followed_->SetWriteReport(on);
}

std::optional<std::size_t> SeasonDocument::FollowedLog() const {
  if (followed_ == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < logs_.size(); ++i)
    if (logs_[i].frames.get() == &followed_->Frames()) return i;
  return std::nullopt;
}

SeasonDocument::FramesHeld::FramesHeld(SeasonDocument& season) : season_(season) {
  ++season_.holds_;
  season_.ApplyFollowing();
}

SeasonDocument::FramesHeld::~FramesHeld() {
  --season_.holds_;
  season_.ApplyFollowing();
}

// Following runs while it is on and nothing holds the logs.
void SeasonDocument::ApplyFollowing() {
  const bool on = following_ && holds_ == 0;
  watch_->SetWatching(on);
  if (on) {
    FollowNewest();
  } else if (followed_ != nullptr) {
    followed_->SetFollowing(false);
  }
}

// The newest log: the last in season order that was read whole.
std::optional<std::size_t> SeasonDocument::NewestLog() const {
  for (std::size_t i = logs_.size(); i-- > 0;)
    if (logs_[i].result.outcome == ScanResult::Outcome::Completed) return i;
  return std::nullopt;
}

// Follows the newest log, as a document of its own whose frames the season shares; a log that
// became newer than the one followed takes its place. A log followed before and let go holds
// frames its scan did not read, so following cannot take it up from that scan: it is followed
// again once read again.
void SeasonDocument::FollowNewest() {
  const std::optional<std::size_t> newest = NewestLog();
  if (followed_ != nullptr && newest && FollowedLog() == newest) {
    followed_->SetFollowing(true);
    return;
  }
  LetGoOfFollowed();
  if (!newest || logs_[*newest].frames->FrameCount() != logs_[*newest].result.frameCount) return;
  SeasonLog& log = logs_[*newest];
  followed_ = new LogDocument(this);
  followed_->SetDecimalSeparator(separator_);
  followed_->SetWriteReport(writeReport_);
  followed_->OpenBegins();
  followed_->ScanEndedShared(log.path, log.result, log.frames);
  followed_->OpenEnded();
  connect(followed_, &LogDocument::framesAdded, this, &SeasonDocument::TakeFollowedFrames);
  // A log that shrank or was replaced is read again from its start, then followed anew.
  connect(followed_, &LogDocument::readAgainNeeded, this, [this] {
    const std::string path = followed_->NativePath();
    LetGoOfFollowed();
    watch_->ReadAgain(path);
  });
  connect(followed_, &LogDocument::followNoteChanged, this, &SeasonDocument::TellFollowedNote);
  connect(followed_, &LogDocument::reportFailed, this, [this](const QString& message) {
    followedTrouble_ = message;
    TellFollowedNote();
  });
  followed_->SetFollowing(true);
}

void SeasonDocument::LetGoOfFollowed() {
  if (followed_ == nullptr) return;
  followed_->disconnect(this);
  followed_->SetFollowing(false);
  followed_->deleteLater();  // its signal may be what let it go
  followed_ = nullptr;
  followedTrouble_.clear();
}

void SeasonDocument::TellFollowedNote() {
  if (const std::optional<std::size_t> i = FollowedLog()) emit noteChanged(*i);
}

// Logs new to the season, or read again, join it in season order. The log followed is first
// read to its end: following may move on to a newer log.
void SeasonDocument::TakeLogs(std::vector<SeasonLog> logs) {
  if (followed_ != nullptr) followed_->Follower().ReadNow();
  for (SeasonLog& log : logs) {
    const auto same = std::find_if(logs_.begin(), logs_.end(),
                                   [&log](const SeasonLog& held) { return held.path == log.path; });
    if (same != logs_.end()) {
      *same = std::move(log);
    } else {
      logs_.push_back(std::move(log));
    }
  }
  LayOutSeason();
}

// The season's logs in season order, laid out anew by every view; the newest log is followed.
void SeasonDocument::LayOutSeason() {
  OrderSeason(logs_);
  ClassifyLayout();
  emit layoutChanged();
  ApplyFollowing();
  TellFollowedNote();
}

// Frames followed reach the log's views; when they change the season's order or whether it is
// keyed by time (the log's first dated time, a frame without a date), the season is laid out
// anew.
void SeasonDocument::TakeFollowedFrames(std::size_t firstFrame) {
  const std::optional<std::size_t> followed = FollowedLog();
  if (!followed) return;
  SeasonLog& log = logs_[*followed];
  const FrameTime firstBefore = log.span.First();
  for (std::size_t number = firstFrame; number <= log.frames->FrameCount(); ++number)
    log.span.Add(log.frames->Time(number));
  if (LayoutChanged(*followed, firstBefore)) {
    LayOutSeason();
    return;
  }
  emit framesAdded(*followed);
}

bool SeasonDocument::LayoutChanged(std::size_t log, FrameTime firstBefore) {
  timesAscend_[log] = TimesAscend(*logs_[log].frames);
  const bool byTime = SeasonHasTimes(logs_);
  return byTime != byTime_ || TimeKeyedWith(byTime) != timeKeyed_ ||
         (byTime && logs_[log].span.First() != firstBefore);
}

}  // namespace tolvane
