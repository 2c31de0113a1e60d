#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <queue>
#include <vector>

#include "frame_record.h"
#include "limits.h"

namespace tolvane {

// Consecutive frames of one channel out of limits on one side. A frame within limits, out on the
// other side, or not a number ends it.
struct LimitRun {
  std::size_t channel = 0;
  bool high = false;  // the side
  bool red = false;   // any frame of the run is red, else every frame is yellow
  std::uint64_t firstFrame = 0;
  std::uint64_t lastFrame = 0;
  float worst = 0;      // the lowest value on the low side, the highest on the high side
  FrameTime firstTime;  // the times of the first and the last frame
  FrameTime lastTime;

  std::uint64_t Frames() const { return lastFrame - firstFrame + 1; }
  bool operator==(const LimitRun&) const = default;
};

// Runs in the order they are listed: by first frame, then by channel.
inline bool ListedBefore(const LimitRun& a, const LimitRun& b) {
  return a.firstFrame != b.firstFrame ? a.firstFrame < b.firstFrame : a.channel < b.channel;
}

// Follows every channel's runs frame by frame, for readers that see each frame once.
class LimitRunTracker {
 public:
  explicit LimitRunTracker(const Limits& limits);

  // Checks the next frame (frames are numbered from 1 in the order given); the runs it ends are
  // appended to `ended`, by channel.
  void Add(const FrameRecord& frame, std::vector<LimitRun>& ended) {
    ++frames_;
    // Most frames of a pass have every value within limits while no run is open.
    if (open_ != 0 || AnyOutside(frame)) Follow(frame, ended);
  }

  // Ends the runs still open at the last frame checked, appending them in listed order.
  void EndAll(std::vector<LimitRun>& ended);

  // The earliest run still open in listed order, if any.
  const LimitRun* EarliestOpen() const;

  bool SawRed() const { return sawRed_; }

 private:
  using Floats = float __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(16)));
  // Three groups of four channels, the last overlapping the second: each group is one load.
  static constexpr std::array<std::size_t, 3> kGroupFirst = {0, 4, kChannelCount - 4};
  static_assert(kChannelCount > 8 && kChannelCount <= 12);
  static Floats GroupOf(const float* channels, std::size_t group) {
    Floats values;
    std::memcpy(&values, channels + kGroupFirst[group], sizeof values);
    return values;
  }

  // Whether any value of the frame lies outside its channel's [withinLow, withinHigh], four
  // channels at a time (the compiler's vectors: SSE2 on x86-64, plain code elsewhere).
  bool AnyOutside(const FrameRecord& frame) const {
    Ints outside{};
    for (std::size_t group = 0; group < kGroupFirst.size(); ++group) {
      const Floats values = GroupOf(frame.Values.data(), group);
      outside |= (values < withinLows_[group]) | (values > withinHighs_[group]);
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &outside, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  }
  void Follow(const FrameRecord& frame, std::vector<LimitRun>& ended);
  void FollowChannel(std::size_t channel, LimitState state, const FrameRecord& frame,
                     std::vector<LimitRun>& ended);

  std::array<ChannelBounds, kChannelCount> bounds_;
  // Each channel's withinLow and withinHigh, in the groups of four that AnyOutside compares.
  Floats withinLows_[3];
  Floats withinHighs_[3];
  // Channels with an open run carry it here; open_ has the channel's bit.
  std::array<LimitRun, kChannelCount> runs_{};
  std::uint32_t open_ = 0;
  std::uint64_t frames_ = 0;
  bool sawRed_ = false;
};

// Hands on the runs of a log in listed order while the log is read: a run that ended waits only
// for open runs that may come before it.
class ListedLimitRuns {
 public:
  explicit ListedLimitRuns(const Limits& limits) : tracker_(limits) {}

  // Checks the next frame and returns the runs now ready to be listed, in order; the returned
  // list stays valid until the next call.
  const std::vector<LimitRun>& Add(const FrameRecord& frame) {
    ended_.clear();
    tracker_.Add(frame, ended_);
    // Only a run that ends can let waiting runs go: most frames end none.
    return ended_.empty() ? ended_ : TakeEnded();
  }
  // The runs left, the open ones ended at the last frame, in order.
  const std::vector<LimitRun>& Finish();

  bool SawRed() const { return tracker_.SawRed(); }

 private:
  struct ListedLater {
    bool operator()(const LimitRun& a, const LimitRun& b) const { return ListedBefore(b, a); }
  };
  const std::vector<LimitRun>& TakeEnded();
  const std::vector<LimitRun>& TakeReady(const LimitRun* limit);

  LimitRunTracker tracker_;
  std::vector<LimitRun> ended_;
  std::priority_queue<LimitRun, std::vector<LimitRun>, ListedLater> waiting_;
  std::vector<LimitRun> ready_;
};

}  // namespace tolvane
