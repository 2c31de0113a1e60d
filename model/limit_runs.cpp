/*
 * Follows each channel's runs of values out of limits, frame by frame, and hands them on in listed
 * order. The tracker keeps at most one open run per channel, and a channel's bit in open_ marks
 * it. Add skips a frame whose values all lie within bounds while no run is open; otherwise Follow
 * looks only at channels that are outside or open. ListedLimitRuns holds ended runs in a priority
 * queue and releases those listed before the earliest run still open; Finish ends the open runs
 * and releases the rest.
 */
#include "limit_runs.h"

#include <algorithm>
#include <bit>

namespace tolvane {

namespace {

// One ChannelBounds per channel, from channel 0 to kChannelCount - 1, made in a single expression.
std::array<ChannelBounds, kChannelCount> BoundsOf(const Limits& limits) {
  return [&]<std::size_t... channel>(std::index_sequence<channel...>) {
    return std::array<ChannelBounds, kChannelCount>{ChannelBounds(limits[channel])...};
  }
  (std::make_index_sequence<kChannelCount>());
}
}  // namespace

LimitRunTracker::LimitRunTracker(const Limits& limits) : bounds_(BoundsOf(limits)) {
  std::array<float, kChannelCount> lows;
  std::array<float, kChannelCount> highs;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    lows[channel] = bounds_[channel].withinLow;
    highs[channel] = bounds_[channel].withinHigh;
  }
  // The last group overlaps the second, so some channels are compared twice against the same
  // bounds, which changes nothing: with 10 channels, group 2 covers channels 6 to 9.
  for (std::size_t group = 0; group < kGroupFirst.size(); ++group) {
    withinLows_[group] = GroupOf(lows.data(), group);
    withinHighs_[group] = GroupOf(highs.data(), group);
  }
}

void LimitRunTracker::Follow(const FrameRecord& frame, std::vector<LimitRun>& ended) {
  // Only the channels with a value outside [withinLow, withinHigh] or an open run need a look.
  std::uint32_t toFollow = open_;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const float value = frame.Values[channel];
    toFollow |=
        std::uint32_t{value < bounds_[channel].withinLow || value > bounds_[channel].withinHigh}
        << channel;
  }
  // Clearing the lowest set bit on each pass follows channels in ascending order, so ended runs
  // come out by channel.
  for (; toFollow != 0; toFollow &= toFollow - 1) {
    const std::size_t channel = static_cast<std::size_t>(std::countr_zero(toFollow));
    FollowChannel(channel, bounds_[channel].Classify(frame.Values[channel]), frame, ended);
  }
}

void LimitRunTracker::FollowChannel(std::size_t channel, LimitState state, const FrameRecord& frame,
                                    std::vector<LimitRun>& ended) {
  const float value = frame.Values[channel];
  const std::uint32_t bit = 1u << channel;
  LimitRun& run = runs_[channel];
  // An open run goes on only while frames stay out on its side; any other frame ends it, and a
  // frame out on the other side starts a new run below at once.
  if ((open_ & bit) != 0) {
    if (IsOut(state) && IsHigh(state) == run.high) {
      run.lastFrame = frames_;
      run.lastTime = frame.Time;
      run.red |= IsRed(state);
      run.worst = run.high ? std::max(run.worst, value) : std::min(run.worst, value);
      sawRed_ |= IsRed(state);
      return;
    }
    ended.push_back(run);
    open_ &= ~bit;
  }
  if (!IsOut(state)) return;
  run = LimitRun{channel, IsHigh(state), IsRed(state), frames_,
                 frames_, value,         frame.Time,   frame.Time};
  sawRed_ |= run.red;
  open_ |= bit;
}

void LimitRunTracker::EndAll(std::vector<LimitRun>& ended) {
  const std::size_t first = ended.size();
  for (std::uint32_t open = open_; open != 0; open &= open - 1)
    ended.push_back(runs_[static_cast<std::size_t>(std::countr_zero(open))]);
  open_ = 0;
  // Only the runs appended here are sorted, so runs already in `ended` keep their place.
  std::sort(ended.begin() + static_cast<std::ptrdiff_t>(first), ended.end(), ListedBefore);
}

const LimitRun* LimitRunTracker::EarliestOpen() const {
  const LimitRun* earliest = nullptr;
  for (std::uint32_t open = open_; open != 0; open &= open - 1) {
    const LimitRun& run = runs_[static_cast<std::size_t>(std::countr_zero(open))];
    if (earliest == nullptr || ListedBefore(run, *earliest)) earliest = &run;
  }
  return earliest;
}

const std::vector<LimitRun>& ListedLimitRuns::TakeEnded() {
  // A run that began at frame 5 and ended at frame 9 still waits while a run open since frame 3
  // remains, since that run is listed first.
  for (const LimitRun& run : ended_) waiting_.push(run);
  return TakeReady(tracker_.EarliestOpen());
}

const std::vector<LimitRun>& ListedLimitRuns::Finish() {
  ended_.clear();
  tracker_.EndAll(ended_);
  for (const LimitRun& run : ended_) waiting_.push(run);
  // A null limit releases every waiting run, which is right once no run is left open.
  return TakeReady(nullptr);
}

const std::vector<LimitRun>& ListedLimitRuns::TakeReady(const LimitRun* limit) {
  ready_.clear();
  while (!waiting_.empty() && (limit == nullptr || ListedBefore(waiting_.top(), *limit))) {
    ready_.push_back(waiting_.top());
    waiting_.pop();
  }
  return ready_;
}

}  // namespace tolvane
