#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace tolvane {

// A column of plain values that grows as a scan appends to it, written once and then read in
// place as an array's memory. It is mapped memory that grows with mremap, which moves pages
// instead of copying them. Past a few MiB it asks for huge pages: touching fresh memory page by
// page costs a big log more than its decoding does.
template <typename T>
class GrowingColumn {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowingColumn() = default;
  GrowingColumn(GrowingColumn&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  GrowingColumn& operator=(GrowingColumn&&) = delete;
  ~GrowingColumn() {
    if (data_ != nullptr) ::munmap(data_, capacity_ * sizeof(T));
  }

  void Append(const T* items, std::size_t count) {
    if (count > capacity_ - size_) Grow(size_ + count);
    std::memcpy(data_ + size_, items, count * sizeof(T));
    size_ += count;
  }

  std::size_t size() const { return size_; }
  const T* data() const { return data_; }
  const T& operator[](std::size_t index) const { return data_[index]; }

 private:
  void Grow(std::size_t needed) {
    std::size_t capacity = capacity_ == 0 ? kFirstBytes / sizeof(T) : capacity_;
    while (capacity < needed) capacity *= 2;
    const std::size_t bytes = capacity * sizeof(T);
    void* const grown =
        data_ == nullptr
            ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
            : ::mremap(data_, capacity_ * sizeof(T), bytes, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePagesFromBytes) ::madvise(grown, bytes, MADV_HUGEPAGE);
#endif
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  static constexpr std::size_t kFirstBytes = 64 * 1024;
  static constexpr std::size_t kHugePagesFromBytes = 2 << 20;
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tolvane
