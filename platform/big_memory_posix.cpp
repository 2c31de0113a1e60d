#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "big_memory.h"

namespace tolvane::platform {

namespace {

std::size_t WholePages(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

void* MapBytes(std::size_t bytes) {
  void* const memory =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

bool IsAligned(const void* memory) {
  return reinterpret_cast<std::uintptr_t>(memory) % kHugePageBytes == 0;
}

// A huge page more, then the aligned part inside kept and the rest given back: aligned memory
// that reserves no more than it holds.
void* MapAligned(std::size_t bytes) {
  char* const wide = static_cast<char*>(MapBytes(bytes + kHugePageBytes));
  if (wide == nullptr) return nullptr;
  const std::size_t lead =
      (kHugePageBytes - reinterpret_cast<std::uintptr_t>(wide) % kHugePageBytes) % kHugePageBytes;
  if (lead > 0) ::munmap(wide, lead);
  ::munmap(wide + lead + bytes, kHugePageBytes - lead);
  return wide + lead;
}

}  // namespace

// The system usually places one mapping right after another, so the plain mapping is mostly
// aligned already; only when it is not is a wider one taken and trimmed, and when that does not
// fit under an address-space limit, the memory stays unaligned. Nothing is cleared in advance:
// fresh pages come cleared from the system.
void* MapHugePages(std::size_t bytes) {
  bytes = WholePages(bytes);
  void* memory = MapBytes(bytes);
  if (memory == nullptr) return nullptr;
  if (!IsAligned(memory)) {
    if (void* const aligned = MapAligned(bytes)) {
      ::munmap(memory, bytes);
      memory = aligned;
    }
  }
#ifdef MADV_HUGEPAGE
  ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  return memory;
}

void UnmapHugePages(void* memory, std::size_t bytes) {
  ::munmap(memory, WholePages(bytes));
}

std::size_t KeepFirstBytes(void* memory, std::size_t bytes, std::size_t keep) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t kept = (keep + page - 1) / page * page;
  if (kept >= bytes) return bytes;
  ::munmap(static_cast<char*>(memory) + kept, bytes - kept);
  return kept;
}

// The system rounds the length up to whole pages, as it did when mapping.
void UnmapPages(void* memory, std::size_t bytes) {
  ::munmap(memory, bytes);
}

void GiveBackFreeHeap() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace tolvane::platform
