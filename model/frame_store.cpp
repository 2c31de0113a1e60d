#include "frame_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#include "text_forms.h"

namespace tolvane {

std::string FrameList::operator[](std::size_t index) const {
  return FrameNumberText(FrameOfEntry(index));
}

void FrameStore::ChunkFree::operator()(char* chunk) const {
  ::munmap(chunk, kChunkBytes);
}

namespace {

void* MapChunkBytes(std::size_t bytes) {
  void* const memory =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

bool IsChunkAligned(const void* memory) {
  return reinterpret_cast<std::uintptr_t>(memory) % FrameStore::kChunkBytes == 0;
}

// Twice the bytes, then the aligned chunk inside kept and the rest given back: an aligned chunk
// that reserves no more than it holds.
void* MapAlignedChunk() {
  constexpr std::size_t kBytes = FrameStore::kChunkBytes;
  char* const wide = static_cast<char*>(MapChunkBytes(2 * kBytes));
  if (wide == nullptr) return nullptr;
  const std::size_t lead = (kBytes - reinterpret_cast<std::uintptr_t>(wide) % kBytes) % kBytes;
  if (lead > 0) ::munmap(wide, lead);
  ::munmap(wide + lead + kBytes, kBytes - lead);
  return wide + lead;
}

}  // namespace

// A chunk is mapped on its own, aligned to its size so that it can be one huge page. Frames are
// plain values, so the raw memory holds them as soon as they are written; nothing is cleared in
// advance. The system usually places one chunk right after another, so the plain mapping is
// mostly aligned already; only when it is not is a wider one taken and trimmed, and when that
// does not fit under an address-space limit, the chunk stays unaligned.
FrameStore::Chunk FrameStore::AllocateChunk() {
  void* memory = MapChunkBytes(kChunkBytes);
  if (memory == nullptr) throw std::bad_alloc();
  if (!IsChunkAligned(memory)) {
    if (void* const aligned = MapAlignedChunk()) {
      ::munmap(memory, kChunkBytes);
      memory = aligned;
    }
  }
#ifdef MADV_HUGEPAGE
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
// on another thread while the current one fills, so the scan does not wait for memory. Where no
// thread can be started, each chunk is made when it is needed.
void FrameStore::AddChunk() {
  chunks_.push_back(spare_.valid() ? spare_.get() : AllocateChunk());
  if (chunks_.size() < 2) return;
  try {
    spare_ = std::async(std::launch::async, PrepareChunk);
  } catch (const std::system_error&) {
  }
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
  frame.Time = TimeColumn(chunk)[slot];
  return frame;
}

// FNV-1a over each text's length and bytes.
std::uint64_t FrameStore::FrameTextsDigest(std::size_t frames) const {
  std::uint64_t digest = 0xcbf29ce484222325;
  const auto take = [&digest](std::uint8_t byte) { digest = (digest ^ byte) * 0x100000001b3; };
  for (std::size_t index = 0; index < std::min(frames, count_); ++index) {
    char* const chunk = chunks_[index / kChunkFrames].get();
    const std::size_t slot = index % kChunkFrames;
    const std::uint8_t length = *RawLength(chunk, slot);
    take(length);
    const char* const text = RawText(chunk, slot);
    for (std::size_t i = 0; i < length; ++i) take(static_cast<std::uint8_t>(text[i]));
  }
  return digest;
}

void FrameStore::Append(const FrameRecord& frame) {
  if (count_ % kChunkFrames == 0 && count_ / kChunkFrames == chunks_.size()) AddChunk();
  Put(count_, frame);
  ++count_;
}

void FrameStore::ReplaceLast(const FrameRecord& frame) {
  Put(count_ - 1, frame);
}

void FrameStore::Put(std::size_t index, const FrameRecord& frame) {
  char* const chunk = chunks_[index / kChunkFrames].get();
  const std::size_t slot = index % kChunkFrames;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    ValueColumn(chunk, channel)[slot] = frame.Values[channel];
  std::memcpy(RawText(chunk, slot), frame.RawBytes.data(), kFrameTextLength);
  *RawLength(chunk, slot) = frame.RawLength;
  TimeColumn(chunk)[slot] = frame.Time;
}

void FrameStore::Clear() {
  spare_ = {};
  chunks_.clear();
  count_ = 0;
}

}  // namespace tolvane
