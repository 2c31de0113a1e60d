#pragma once

#include <cstddef>
#include <new>

namespace tolvane {

// Memory taken straight from the system for big buffers that are filled at once, aligned to
// 2 MiB and asked to be backed by huge pages: filling tens of megabytes of fresh memory then
// costs a few dozen page faults instead of thousands.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages; nullptr when the system gives no memory.
void* MapHugePages(std::size_t bytes);
void UnmapHugePages(void* memory, std::size_t bytes);

// Gives back the pages of `bytes` of mapped memory that lie wholly after its first `keep` bytes;
// returns the bytes still mapped.
std::size_t KeepFirstBytes(void* memory, std::size_t bytes, std::size_t keep);
// Gives back memory of MapHugePages, or what KeepFirstBytes left of it.
void UnmapPages(void* memory, std::size_t bytes);

// An allocator for containers that may grow to megabytes: a huge page or more from the system,
// smaller blocks from the heap.
template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  explicit HugePageAllocator(const HugePageAllocator<U>& /*other*/) {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePageBytes) return static_cast<T*>(::operator new(bytes));
    void* const memory = MapHugePages(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePageBytes) {
      ::operator delete(memory);
    } else {
      UnmapHugePages(memory, bytes);
    }
  }
  bool operator==(const HugePageAllocator& /*other*/) const { return true; }
};

}  // namespace tolvane
