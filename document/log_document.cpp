#include "log_document.h"

#include <utility>

#include "log_follower.h"
#include "user_limits.h"

namespace tolvane {

LogDocument::LogDocument(QObject* parent)
    : QObject(parent), follower_(new LogFollower(*this, this)) {}

LogDocument::~LogDocument() = default;

void LogDocument::OpenBegins() {
  follower_->LogOpening();
}

namespace {

const FrameStore kNoFrames;

bool GrownFrom(const FrameStore& before, const FrameStore& now) {
  const std::size_t frames = before.FrameCount();
  return frames != 0 && now.FrameCount() >= frames && now.SameTextsAs(before, frames);
}

}  // namespace

void LogDocument::ScanEnded(const std::string& path, ScanResult result, FrameStore frames) {
  ScanEndedShared(path, std::move(result), std::make_shared<FrameStore>(std::move(frames)));
}

void LogDocument::ScanEndedShared(const std::string& path, ScanResult result,
                                  std::shared_ptr<FrameStore> frames) {
  lastScan_ = std::move(result);
  if (!lastScan_.WasLogRead()) {  // the frames are still those of the log before
    // A report of the same name now holds what the failed scan wrote.
    if (lastScan_.reportPath == heldScan_.reportPath) {
      heldScan_.reportPath.clear();
      heldScan_.reportError.reset();
    }
    return;
  }
  heldScan_ = lastScan_;
  grewFromHeldLog_ = path == path_ && GrownFrom(*frames_, *frames);
  path_ = path;
  frames_ = std::move(frames);
  ClassifyFrom(1);
  emit framesReplaced();
}

void LogDocument::WatchLimits(const UserLimits& limits) {
  if (limits_ != nullptr) disconnect(limits_, nullptr, this, nullptr);
  limits_ = &limits;
  const auto classify = [this] {
    limitStates_.Compute(kNoFrames, limits_->Current());
    ClassifyFrom(1);
    emit limitsChanged();
  };
  connect(limits_, &UserLimits::changed, this, classify);
  classify();
}

// Without a bound on any channel no frame is ever out of limits: the states then hold no frame,
// and cost a big log neither memory nor time.
void LogDocument::ClassifyFrom(std::size_t firstFrame) {
  limitStates_.Update(AnyBound(limitStates_.CurrentLimits()) ? *frames_ : kNoFrames, firstFrame);
}

void LogDocument::OpenEnded() {
  follower_->LogOpened();
}

// The held scan's result counts the frames followed; its report is the one at `reportPath`,
// which holds them all, or none is named while following writes none.
void LogDocument::FramesFollowed(std::size_t firstFrame, const std::string& reportPath) {
  heldScan_.frameCount = frames_->FrameCount();
  heldScan_.reportPath = reportPath;
  if (!reportPath.empty()) heldScan_.reportError.reset();
  ClassifyFrom(firstFrame);
  emit framesAdded(firstFrame);
}

void LogDocument::SetFollowing(bool on) {
  follower_->SetFollowing(on);
}

void LogDocument::SetWriteReport(bool on) {
  follower_->SetWriteReport(on);
}

void LogDocument::SetDecimalSeparator(char separator) {
  follower_->SetDecimalSeparator(separator);
}

const QString& LogDocument::FollowNote() const {
  return follower_->Note();
}

}  // namespace tolvane
