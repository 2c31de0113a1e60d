#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "frame_record.h"

namespace tolvane {

class FrameStore;

// The frame list: entry k (from 0) is the frame-number text of k + 1. Its texts are made on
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
// in fixed-size chunks so that growing the store never moves or copies the frames already held.
class FrameStore {
 public:
  FrameStore() = default;
  FrameStore(FrameStore&&) noexcept = default;
  FrameStore& operator=(FrameStore&&) noexcept = default;

  std::size_t FrameCount() const { return count_; }
  FrameList List() const { return FrameList(*this); }

  // Frame `number`, from 1 to FrameCount().
  const FrameRecord& Frame(std::size_t number) const {
    const std::size_t index = number - 1;
    return chunks_[index / kChunkFrames][index % kChunkFrames];
  }

  void Append(const FrameRecord& frame);
  void Clear();

  // Bytes held for frames, for memory accounting.
  std::size_t CapacityBytes() const {
    return (chunks_.size() + (spare_.valid() ? 1 : 0)) * kChunkBytes;
  }

  // A chunk is one 2 MiB huge page where the system offers them: a store of a million frames
  // then costs a few dozen page faults instead of tens of thousands.
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
  static constexpr std::size_t kChunkFrames = kChunkBytes / sizeof(FrameRecord);

 private:
  struct ChunkFree {
    void operator()(FrameRecord* chunk) const;
  };
  using Chunk = std::unique_ptr<FrameRecord[], ChunkFree>;
  static Chunk AllocateChunk();
  void AddChunk();

  std::vector<Chunk> chunks_;
  std::future<Chunk> spare_;  // the next chunk, made ready while a big store fills
  std::size_t count_ = 0;
};

inline std::size_t FrameList::size() const {
  return store_->FrameCount();
}

}  // namespace tolvane
