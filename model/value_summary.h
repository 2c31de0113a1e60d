#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "channel_table.h"
#include "frame_record.h"
#include "frame_time.h"

namespace tolvane {

// The lowest, mean and highest of one channel's values over a log's frames. Values that are
// not numbers are left out; the mean is taken in double precision, in frame order.
class ValueSummary {
 public:
  void Add(float value) {
    if (std::isnan(value)) return;
    if (count_ == 0 || value < lowest_) lowest_ = value;
    if (count_ == 0 || value > highest_) highest_ = value;
    sum_ += value;
    ++count_;
  }

  // No value was a number: lowest, mean and highest have none.
  bool Empty() const { return count_ == 0; }
  std::uint64_t Count() const { return count_; }
  float Lowest() const { return lowest_; }
  float Highest() const { return highest_; }
  double Mean() const { return sum_ / static_cast<double>(count_); }

 private:
  float lowest_ = 0;
  float highest_ = 0;
  double sum_ = 0;
  std::uint64_t count_ = 0;
};

// What a log's frames come to, frame by frame, without keeping them: their count, their time
// span and each channel's summary.
struct LogSummary {
  void Add(const FrameRecord& frame) {
    ++frames;
    span.Add(frame.Time);
    for (std::size_t channel = 0; channel < kChannelCount; ++channel)
      channels[channel].Add(frame.Values[channel]);
  }

  std::uint64_t frames = 0;
  TimeSpan span;
  std::array<ValueSummary, kChannelCount> channels;
};

}  // namespace tolvane
