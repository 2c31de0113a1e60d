#include "frame_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#include "huge_pages.h"
#include "text_forms.h"

namespace tolvane {

std::string FrameList::operator[](std::size_t index) const {
  return FrameNumberText(FrameOfEntry(index));
}

static_assert(FrameStore::kChunkBytes == kHugePageBytes);

void FrameChunkFree::operator()(char* chunk) const {
  if (fromHeap) {
    ::operator delete(chunk);
  } else {
    UnmapPages(chunk, bytes);
  }
}

// A full chunk is mapped on its own, aligned to its size so that it can be one huge page. A
// smaller one comes from the heap: a huge page is cleared whole at its first touch, which costs a
// season of thousands of small logs far more than their frames, and the heap hands the memory of
// a store let go to the next. Frames are plain values, so the raw memory holds them as soon as
// they are written.
FrameStore::Chunk FrameStore::AllocateChunk(std::size_t room) {
  if (room < kChunkFrames) {
    const std::size_t bytes = room * kFrameBytes;
    return Chunk(static_cast<char*>(::operator new(bytes)), FrameChunkFree{bytes, true});
  }
  void* const memory = MapHugePages(kChunkBytes);
  if (memory == nullptr) throw std::bad_alloc();
  return Chunk(static_cast<char*>(memory));
}

// A chunk with every page touched, so that the system's work of providing fresh memory is done
// by the thread that prepares it.
FrameStore::Chunk FrameStore::PrepareChunk() {
  Chunk chunk = AllocateChunk(kChunkFrames);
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
  lastRoom_ = chunks_.empty() ? kFirstRoom : kChunkFrames;
  chunks_.push_back(spare_.valid() ? spare_.get() : AllocateChunk(lastRoom_));
  if (chunks_.size() < 2) return;
  try {
    spare_ = std::async(std::launch::async, PrepareChunk);
  } catch (const std::system_error&) {
  }
}

FrameRecord FrameStore::Frame(std::size_t number) const {
  const Slot at = SlotOf(number - 1);
  FrameRecord frame;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    frame.Values[channel] = ValueColumn(at, channel)[at.slot];
  frame.RawLength = *RawLength(at);
  std::memcpy(frame.RawBytes.data(), RawText(at, at.slot), kFrameTextLength);
  frame.Time = TimeColumn(at.chunk)[at.slot];
  return frame;
}

// Compared text by text, stopping at the first that differs: a log read again as the user
// reloads it is told apart without a pass over every byte of both stores.
bool FrameStore::SameTextsAs(const FrameStore& other, std::size_t frames) const {
  for (std::size_t number = 1; number <= frames; ++number)
    if (Raw(number) != other.Raw(number)) return false;
  return true;
}

void FrameStore::Append(const FrameRecord& frame) {
  if (count_ % kChunkFrames == 0 && count_ / kChunkFrames == chunks_.size()) {
    AddChunk();
  } else if (FramesInLastChunk() == lastRoom_) {
    MoveLastChunk(GrownRoom());
  }
  Put(count_, frame);
  ++count_;
}

void FrameStore::ReplaceLast(const FrameRecord& frame) {
  timedCount_ -= Time(count_).HasTime() ? 1 : 0;
  Put(count_ - 1, frame);
}

void FrameStore::Put(std::size_t index, const FrameRecord& frame) {
  const Slot at = SlotOf(index);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    ValueColumn(at, channel)[at.slot] = frame.Values[channel];
  std::memcpy(RawText(at, at.slot), frame.RawBytes.data(), kFrameTextLength);
  *RawLength(at) = frame.RawLength;
  TimeColumn(at.chunk)[at.slot] = frame.Time;
  timedCount_ += frame.Time.HasTime() ? 1 : 0;
}

void FrameStore::Clear() {
  spare_ = {};
  chunks_.clear();
  count_ = 0;
  timedCount_ = 0;
  lastRoom_ = kChunkFrames;
}

std::size_t FrameStore::FramesInLastChunk() const {
  return count_ - (chunks_.size() - 1) * kChunkFrames;
}

// In a mapped chunk the columns move down in place, in order: a column's new place ends before
// the next column's old place begins. The pages after the last column are then given back. The
// frames of a chunk from the heap move to a chunk of their size.
void FrameStore::FitToFrames() {
  spare_ = {};
  if (chunks_.empty() || FramesInLastChunk() == lastRoom_) return;
  const std::size_t held = FramesInLastChunk();
  Chunk& last = chunks_.back();
  if (last.get_deleter().fromHeap) {
    MoveLastChunk(held);
    return;
  }
  MoveColumns({last.get(), lastRoom_, 0}, {last.get(), held, 0}, held);
  last.get_deleter().bytes =
      KeepFirstBytes(last.get(), last.get_deleter().bytes, held * kFrameBytes);
  lastRoom_ = held;
}

// A store's first chunk doubles its room on the heap, where the memory of stores let go serves
// the next, while it is small; a bigger log takes a full chunk, its frames moved a few times
// while they were a few dozen KiB. A fitted later chunk regains its full room at once.
std::size_t FrameStore::GrownRoom() const {
  const std::size_t doubled = std::max(2 * lastRoom_, kFirstRoom);
  return chunks_.size() == 1 && doubled <= kLargestHeapRoom ? doubled : kChunkFrames;
}

void FrameStore::MoveLastChunk(std::size_t room) {
  Chunk moved = AllocateChunk(room);
  MoveColumns({chunks_.back().get(), lastRoom_, 0}, {moved.get(), room, 0}, FramesInLastChunk());
  chunks_.back() = std::move(moved);
  lastRoom_ = room;
}

void FrameStore::MoveColumns(const Slot& from, const Slot& to, std::size_t frames) {
  std::memmove(TimeColumn(to.chunk), TimeColumn(from.chunk), frames * sizeof(FrameTime));
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    std::memmove(ValueColumn(to, channel), ValueColumn(from, channel), frames * sizeof(float));
  std::memmove(RawText(to, 0), RawText(from, 0), frames * kFrameTextLength);
  std::memmove(RawLength(to), RawLength(from), frames);
}

std::size_t FrameStore::CapacityBytes() const {
  std::size_t bytes = spare_.valid() ? kChunkBytes : 0;
  for (const Chunk& chunk : chunks_) bytes += chunk.get_deleter().bytes;
  return bytes;
}

}  // namespace tolvane
