#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame_list.h"
#include "frame_record.h"
#include "huge_pages.h"

namespace tolvane {

class FrameStore;

// Gives a chunk of frames back. A full chunk is one huge page from the system (fewer bytes once
// its store is fitted to its frames); the smaller chunk of a small store is from the heap.
struct FrameChunkFree {
  std::size_t bytes = kHugePageBytes;
  bool fromHeap = false;
  void operator()(char* chunk) const;
};

// The frame list, one entry per frame of the store (see FrameOfEntry). Its texts are made on
// demand, so a log of millions of frames costs no string per frame.
class FrameList {
 public:
  explicit FrameList(const FrameStore& store) : store_(&store) {}
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  std::string operator[](std::size_t index) const;

 private:
  const FrameStore* store_;
};

// The frames of the last scanned log, numbered from 1 in the order of their lines. Frames live
// in fixed-size chunks so that growing the store never moves or copies the frames already held
// in full chunks; only a store's last chunk may have less room, and moves when it fills: the
// first chunk starts small on the heap and doubles its room a few times before it takes a full
// chunk, so that a log of a few dozen frames costs a few KiB, and a store fitted to its frames
// regains its room. Within a chunk each
// channel's values lie side by side, so that plotting one channel over millions of frames reads
// only that channel's values.
class FrameStore {
 public:
  FrameStore() = default;
  FrameStore(FrameStore&&) noexcept = default;
  FrameStore& operator=(FrameStore&&) noexcept = default;

  std::size_t FrameCount() const { return count_; }
  FrameList List() const { return FrameList(*this); }

  // Frame `number`, from 1 to FrameCount().
  FrameRecord Frame(std::size_t number) const;

  // One value of frame `number`.
  float Value(std::size_t number, std::size_t channel) const {
    const std::size_t index = number - 1;
    return ColumnHolding(index, channel)[index % kChunkFrames];
  }

  // The time of frame `number`, from 1 to FrameCount(); FrameTime::Micros() reads it as
  // microseconds since 1970, or FrameTime::kNoTime.
  FrameTime Time(std::size_t number) const {
    const std::size_t index = number - 1;
    return TimeColumn(chunks_[index / kChunkFrames].get())[index % kChunkFrames];
  }
  // How many of the frames have a time: a log without any offers no time to plot or go to.
  std::size_t TimedFrameCount() const { return timedCount_; }

  // The values of `channel` from frame index `index` (from 0) to the end of the run of frames
  // held side by side with it: `length` gets the run's length.
  const float* ValueRun(std::size_t index, std::size_t channel, std::size_t& length) const {
    const std::size_t chunkEnd = (index / kChunkFrames + 1) * kChunkFrames;
    length = std::min(chunkEnd, count_) - index;
    return ColumnHolding(index, channel) + index % kChunkFrames;
  }

  // The same run from frame `number` on: a reader of whole columns takes them a span at a time.
  std::span<const float> ValuesFrom(std::size_t number, std::size_t channel) const {
    std::size_t length = 0;
    const float* first = ValueRun(number - 1, channel, length);
    return {first, length};
  }

  // The raw text of frame `number`, from 1 to FrameCount(), as the store holds it: valid while
  // the frame is not replaced.
  std::string_view Raw(std::size_t number) const {
    const Slot at = SlotOf(number - 1);
    return {RawText(at, at.slot), *RawLength(at)};
  }

  // One channel's values, read frame after frame: a frame in the same chunk as the one read
  // before costs a comparison and a load.
  class ChannelReader {
   public:
    ChannelReader(const FrameStore& store, std::size_t channel)
        : store_(store), channel_(channel) {}
    // The value of frame `number`, from 1 to FrameCount().
    float Value(std::size_t number) {
      const std::size_t index = number - 1;
      if (column_ == nullptr || index - chunkFirst_ >= kChunkFrames) Seek(index);
      return column_[index - chunkFirst_];
    }

   private:
    void Seek(std::size_t index) {
      chunkFirst_ = index / kChunkFrames * kChunkFrames;
      column_ = store_.ColumnHolding(index, channel_);
    }
    const FrameStore& store_;
    std::size_t channel_;
    std::size_t chunkFirst_ = 0;  // the first index of the chunk column_ is in
    const float* column_ = nullptr;
  };

  // Whether the first `frames` frames of this store and of `other` (both holding that many) have
  // the same texts: a log that only grew gives the frames it had, which tells it from another log.
  bool SameTextsAs(const FrameStore& other, std::size_t frames) const;

  void Append(const FrameRecord& frame);
  // The last frame, read again once the rest of its line arrived; the store must hold a frame.
  void ReplaceLast(const FrameRecord& frame);
  void Clear();
  // For a store that will not grow: frees the chunk made ready for the frames to come and gives
  // back the room of the last chunk that no frame fills, so that many small stores held side by
  // side cost their frames' bytes. Appending afterwards is still right: the last chunk then
  // regains room.
  void FitToFrames();

  // Bytes held for frames, for memory accounting.
  std::size_t CapacityBytes() const;

  // A chunk is one 2 MiB huge page where the system offers them: a store of a million frames
  // then costs a few dozen page faults instead of tens of thousands.
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
  static constexpr std::size_t kFrameBytes = sizeof(FrameTime) + sizeof(float) * kChannelCount +
                                             kFrameTextLength + sizeof(FrameRecord::RawLength);
  static constexpr std::size_t kChunkFrames = kChunkBytes / kFrameBytes;
  // The room of a store's first chunk at its first frame (a pass's log often holds no more), and
  // the most it doubles to on the heap before it takes a full chunk.
  static constexpr std::size_t kFirstRoom = 64;
  static constexpr std::size_t kLargestHeapRoom = 1024;

 private:
  // A chunk holds the room for `room` frames as columns: the times (first, for their alignment),
  // the values of channel 0, of channel 1, ..., then the raw texts, then their lengths. Every
  // chunk has room for kChunkFrames frames, except the last one (lastRoom_).
  using Chunk = std::unique_ptr<char[], FrameChunkFree>;
  // Where frame index `index` (from 0) lives: its chunk, the chunk's room and its slot there.
  struct Slot {
    char* chunk;
    std::size_t room;
    std::size_t slot;
  };
  Slot SlotOf(std::size_t index) const {
    const std::size_t chunk = index / kChunkFrames;
    return {chunks_[chunk].get(), chunk + 1 == chunks_.size() ? lastRoom_ : kChunkFrames,
            index % kChunkFrames};
  }
  static FrameTime* TimeColumn(char* chunk) { return reinterpret_cast<FrameTime*>(chunk); }
  static float* ValueColumn(const Slot& at, std::size_t channel) {
    return reinterpret_cast<float*>(TimeColumn(at.chunk) + at.room) + channel * at.room;
  }
  // The values of `channel` in the chunk that holds frame index `index` (from 0).
  const float* ColumnHolding(std::size_t index, std::size_t channel) const {
    return ValueColumn(SlotOf(index), channel);
  }
  static char* RawText(const Slot& at, std::size_t slot) {
    return reinterpret_cast<char*>(ValueColumn(at, kChannelCount)) + slot * kFrameTextLength;
  }
  static std::uint8_t* RawLength(const Slot& at) {
    return reinterpret_cast<std::uint8_t*>(RawText(at, at.room)) + at.slot;
  }
  void Put(std::size_t index, const FrameRecord& frame);
  static Chunk AllocateChunk(std::size_t room);
  static Chunk PrepareChunk();
  void AddChunk();
  std::size_t FramesInLastChunk() const;
  // The room a full last chunk of less than full room grows to.
  std::size_t GrownRoom() const;
  // Moves the frames of the last chunk into a chunk of its own with room for `room` frames.
  void MoveLastChunk(std::size_t room);
  // Moves the columns of `frames` frames from one chunk layout to another.
  static void MoveColumns(const Slot& from, const Slot& to, std::size_t frames);

  std::vector<Chunk> chunks_;
  std::future<Chunk> spare_;  // the next chunk, made ready while a big store fills
  std::size_t count_ = 0;
  std::size_t timedCount_ = 0;
  std::size_t lastRoom_ = kChunkFrames;  // the last chunk's room
};

inline std::size_t FrameList::size() const {
  return store_->FrameCount();
}

}  // namespace tolvane
