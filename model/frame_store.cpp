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
// assigned; nothing is cleared in advance. Every page is touched here, so that the system's
// work of providing fresh memory happens now, on the thread that allocates.
FrameStore::Chunk FrameStore::AllocateChunk() {
  void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef __linux__
  ::madvise(memory, kChunkBytes, MADV_HUGEPAGE);
#endif
  constexpr std::size_t kPageBytes = 4096;
  for (std::size_t offset = 0; offset < kChunkBytes; offset += kPageBytes) {
    static_cast<volatile char*>(memory)[offset] = 0;
  }
  return Chunk(static_cast<FrameRecord*>(memory));
}

// A store that outgrows its first chunk holds a big log: from then on the next chunk is made
// ready on another thread while the current one fills, so the scan does not wait for memory.
void FrameStore::AddChunk() {
  chunks_.push_back(spare_.valid() ? spare_.get() : AllocateChunk());
  if (chunks_.size() >= 2) spare_ = std::async(std::launch::async, AllocateChunk);
}

void FrameStore::Append(const FrameRecord& frame) {
  const std::size_t slot = count_ % kChunkFrames;
  if (slot == 0 && count_ / kChunkFrames == chunks_.size()) AddChunk();
  chunks_[count_ / kChunkFrames][slot] = frame;
  ++count_;
}

void FrameStore::Clear() {
  spare_ = {};
  chunks_.clear();
  count_ = 0;
}

}  // namespace tolvane
