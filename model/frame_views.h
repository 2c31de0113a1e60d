#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "frame_list.h"
#include "frame_store.h"
#include "frame_time.h"

namespace tolvane {

// A read-only view of one channel's values over the frames a store held when the view was made:
// value i is that of frame i + 1. It reads the store itself, so it costs nothing to make and
// copies no value, and it keeps the store alive: a view stays valid whatever happens to the
// document it came from. (A store only gains frames, or has its last frame read again.)
class ChannelValues {
 public:
  ChannelValues() = default;
  ChannelValues(std::shared_ptr<const FrameStore> store, std::size_t channel)
      : store_(std::move(store)), channel_(channel), count_(store_->FrameCount()) {}

  std::size_t size() const { return count_; }
  bool empty() const { return size() == 0; }
  std::size_t Channel() const { return channel_; }
  float operator[](std::size_t index) const { return store_->Value(FrameOfEntry(index), channel_); }

  // Hands the values of indices [first, end) to `run(begin, end)` in pieces that lie side by side
  // in memory, in order, so that a pass over them runs at the memory's pace.
  template <typename Run>
  void ForEachRun(std::size_t first, std::size_t end, Run&& run) const {
    end = std::min(end, size());
    while (first < end) {
      std::size_t length = 0;
      const float* const values = store_->ValueRun(first, channel_, length);
      length = std::min(length, end - first);
      run(values, values + length);
      first += length;
    }
  }

 private:
  std::shared_ptr<const FrameStore> store_;
  std::size_t channel_ = 0;
  std::size_t count_ = 0;
};

// A read-only view of the keys of the frames a store held when the view was made, in frame
// order: where each plot draws a frame along its horizontal axis. A frame's key is its number,
// plus an offset where logs stand one after another; or, along a time axis (Times), its time in
// seconds since 1970. Keys never decrease, so a key's place is found by halving. Like
// ChannelValues, it keeps the store alive.
class FrameKeys {
 public:
  FrameKeys() = default;
  explicit FrameKeys(std::shared_ptr<const FrameStore> store, double offset = 0)
      : store_(std::move(store)), count_(store_->FrameCount()), offset_(offset) {}
  // Keys along a time axis. A frame's key is the latest time of the frames up to it, so that
  // keys never decrease: a frame without a time, or with one earlier than a frame before it,
  // stands where the frames before it ended (frames before the first time stand at it). When
  // the store has dates, times of day alone are left out. Keys `earlier` made of the same store
  // are extended by the frames added since rather than made again. The store must hold a time.
  static FrameKeys Times(std::shared_ptr<const FrameStore> store, const FrameKeys& earlier);

  std::size_t size() const { return count_; }
  bool empty() const { return size() == 0; }
  double operator[](std::size_t index) const {
    return times_ ? times_->keys[index] : offset_ + static_cast<double>(FrameOfEntry(index));
  }
  // The number of the frame at `index`.
  static std::uint64_t FrameAt(std::size_t index) { return FrameOfEntry(index); }
  static std::size_t IndexOfFrame(std::uint64_t frame) { return EntryOfFrame(frame); }
  // The time of the frame at `index`, whatever the keys are.
  FrameTime TimeAt(std::size_t index) const { return store_->Time(FrameOfEntry(index)); }
  // Whether any frame of the store has a time: only then may it be plotted along a time axis.
  bool AnyTime() const { return store_ != nullptr && store_->TimedFrameCount() != 0; }

  // Whether the keys are times, and whether these are times of day alone, counted in days from
  // the log's first day.
  bool AreTimes() const { return times_ != nullptr; }
  bool AreTimesOfDay() const { return times_ != nullptr && !times_->dated; }
  // Two neighbouring frames whose keys lie further apart than this are drawn apart: a pause far
  // longer than the frames' usual spacing (ten times its median) is no line across the plot.
  // Without times there is none.
  double BreakSpacing() const {
    return times_ ? times_->breakSpacing : std::numeric_limits<double>::infinity();
  }

  // The first index whose key is not below `key`, or size() when there is none.
  std::size_t FirstNotBelow(double key) const {
    return Partition([key](double k) { return k < key; });
  }
  // The first index whose key is above `key`, or size() when there is none.
  std::size_t FirstAbove(double key) const {
    return Partition([key](double k) { return k <= key; });
  }
  // The index whose key is nearest to `key` (the later one of two as near); size() must not be 0.
  std::size_t Nearest(double key) const {
    const std::size_t above = FirstNotBelow(key);
    if (above == size()) return above - 1;
    if (above == 0) return 0;
    return key - (*this)[above - 1] < (*this)[above] - key ? above - 1 : above;
  }

 private:
  // The time keys of a store's frames. It only grows as the store does (its last key is read
  // again as the store's last frame may be), so the views made of it share it.
  struct TimeColumn {
    std::vector<double> keys;
    bool dated = false;  // whether the keys are the dated times or the times of day
    double breakSpacing = std::numeric_limits<double>::infinity();
  };
  static void Extend(TimeColumn& column, const FrameStore& store);

  // The first index whose key does not satisfy `before`, which holds for a first run of keys.
  template <typename Before>
  std::size_t Partition(Before before) const {
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (before((*this)[middle])) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  }

  std::shared_ptr<const FrameStore> store_;
  std::size_t count_ = 0;
  double offset_ = 0;
  std::shared_ptr<TimeColumn> times_;
};

// Whether every frame of `store` has a dated time, none before the frame before: its times can
// then be a plot's keys.
inline bool TimesAscend(const FrameStore& store) {
  FrameTime before;
  for (std::size_t number = 1; number <= store.FrameCount(); ++number) {
    const FrameTime time = store.Time(number);
    if (!time.HasDate() || (number > 1 && time.Micros() < before.Micros())) return false;
    before = time;
  }
  return true;
}

}  // namespace tolvane
