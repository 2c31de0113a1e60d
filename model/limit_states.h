#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "frame_store.h"
#include "limits.h"

namespace tolvane {

// Where every value of a frame store stands against the limits, one byte per frame and channel
// kept beside the store: what the window marks, counts and searches, without reading the
// values again.
class LimitStates {
 public:
  // Classifies every frame of `store` against `limits`.
  void Compute(const FrameStore& store, const Limits& limits);

  // Classifies the frames of `store` from `firstFrame` on again (frames added or replaced); the
  // frames before it are as they were.
  void Update(const FrameStore& store, std::size_t firstFrame);

  const Limits& CurrentLimits() const { return limits_; }
  std::size_t FrameCount() const { return states_[0].size(); }

  // Frame `frame` (from 1) of `channel`.
  LimitState State(std::size_t channel, std::size_t frame) const {
    return states_[channel][frame - 1];
  }

  // The first frame after `frame` (0: from the first frame on) where `channel` rises out of
  // limits (see IsRise), or 0 when there is none.
  std::size_t NextRise(std::size_t channel, std::size_t frame) const;
  // The last frame before `frame` (past the last frame: from the last frame back) where
  // `channel` rises out of limits, or 0 when there is none.
  std::size_t PreviousRise(std::size_t channel, std::size_t frame) const;

  // The worst state on each side among the frames of `channel` from `first` to `last` (both
  // from 1, included): what a pixel column of a chart drawn thinner than its frames marks at its
  // lowest and its highest value.
  struct Worst {
    LimitState low = LimitState::Within;   // Within, YellowLow or RedLow
    LimitState high = LimitState::Within;  // Within, YellowHigh or RedHigh
    bool operator==(const Worst&) const = default;
  };
  Worst WorstIn(std::size_t channel, std::size_t first, std::size_t last) const;

  struct Counts {
    std::size_t red = 0;
    std::size_t yellow = 0;
    std::size_t notANumber = 0;
    bool operator==(const Counts&) const = default;
  };
  // The frames of `channel` from `first` to `last` (both from 1, included; none when `first` is
  // past `last`) in red, in yellow, and not a number.
  Counts CountsIn(std::size_t channel, std::size_t first, std::size_t last) const;

 private:
  bool RisesAt(std::size_t channel, std::size_t index) const;

  Limits limits_{};
  // By channel, then by frame from index 0.
  std::array<std::vector<LimitState>, kChannelCount> states_;
};

}  // namespace tolvane
