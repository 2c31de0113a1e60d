#include "frame_store.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "text_forms.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tolvane {

std::string FrameList::operator[](std::size_t index) const {
  return FrameNumberText(FrameOfEntry(index));
}

void FrameStore::ChunkFree::operator()(char* chunk) const {
  std::free(chunk);
}

// Frames are plain values, so the raw memory holds them as soon as they are written; nothing is
// cleared in advance.
FrameStore::Chunk FrameStore::AllocateChunk() {
  void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef __linux__
  ::madvise(memory, kChunkBytes, MADV_HUGEPAGE);
#endif
  return Chunk(static_cast<char*>(memory));
}

// A chunk with every page touched, so that the system's work of providing fresh memory is done
// by the thread that prepares it.
FrameStore::Chunk FrameStore::PrepareChunk() {
  Chunk chunk = AllocateChunk();
  constexpr std::size_t kPageBytes = 4096;
  for (std::size_t offset = 0; offset < kChunkBytes; offset += kPageBytes) {
    reinterpret_cast<volatile char*>(chunk.get())[offset] = 0;
  }
  return chunk;
}

// A store that outgrows its first chunk holds a big log: from then on the next chunk is prepared
// on another thread while the current one fills, so the scan does not wait for memory.
void FrameStore::AddChunk() {
  chunks_.push_back(spare_.valid() ? spare_.get() : AllocateChunk());
  if (chunks_.size() >= 2) spare_ = std::async(std::launch::async, PrepareChunk);
}

FrameRecord FrameStore::Frame(std::size_t number) const {
  const std::size_t index = number - 1;
  char* const chunk = chunks_[index / kChunkFrames].get();
  const std::size_t slot = index % kChunkFrames;
  FrameRecord frame;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    frame.Values[channel] = ValueColumn(chunk, channel)[slot];
  frame.RawLength = *RawLength(chunk, slot);
  std::memcpy(frame.RawBytes.data(), RawText(chunk, slot), kFrameTextLength);
  return frame;
}

void FrameStore::Append(const FrameRecord& frame) {
  const std::size_t slot = count_ % kChunkFrames;
  if (slot == 0 && count_ / kChunkFrames == chunks_.size()) AddChunk();
  char* const chunk = chunks_[count_ / kChunkFrames].get();
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    ValueColumn(chunk, channel)[slot] = frame.Values[channel];
  std::memcpy(RawText(chunk, slot), frame.RawBytes.data(), kFrameTextLength);
  *RawLength(chunk, slot) = frame.RawLength;
  ++count_;
}

void FrameStore::Clear() {
  spare_ = {};
  chunks_.clear();
  count_ = 0;
}

}  // namespace tolvane
