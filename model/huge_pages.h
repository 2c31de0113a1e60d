#pragma once

#include <cstddef>
#include <new>

#include "platform/big_memory.h"

namespace tolvane {

// Big buffers straight from the system (the file-access layer's), in huge pages where it has them.
using platform::KeepFirstBytes;
using platform::kHugePageBytes;
using platform::MapHugePages;
using platform::UnmapHugePages;
using platform::UnmapPages;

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
