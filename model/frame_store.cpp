#include "frame_store.h"

#include <cstdlib>
#include <new>

#include "text_forms.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tolvane {

std::string FrameList::operator[](std::size_t index) const {
  return FrameNumberText(index + 1);
}

void FrameStore::ChunkFree::operator()(FrameRecord* chunk) const {
  std::free(chunk);
}

// Frames are aggregates of plain values, so the raw memory holds them as soon as they are
// assigned; nothing is cleared in advance.
FrameStore::Chunk FrameStore::AllocateChunk() {
  void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef __linux__
  ::madvise(memory, kChunkBytes, MADV_HUGEPAGE);
#endif
  return Chunk(static_cast<FrameRecord*>(memory));
}

void FrameStore::Append(const FrameRecord& frame) {
  const std::size_t slot = count_ % kChunkFrames;
  if (slot == 0 && count_ / kChunkFrames == chunks_.size()) {
    chunks_.push_back(AllocateChunk());
  }
  chunks_[count_ / kChunkFrames][slot] = frame;
  ++count_;
}

void FrameStore::Clear() {
  chunks_.clear();
  count_ = 0;
}

}  // namespace tolvane
