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

// Memory of `bytes` rounded up to whole pages of the usual size, for a block that is filled
// at once and kept: it holds no more than it needs. nullptr when the system gives no memory.
void* MapPages(std::size_t bytes);
// Gives back memory from MapPages, or from MapHugePages when `bytes` is whole huge pages.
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
