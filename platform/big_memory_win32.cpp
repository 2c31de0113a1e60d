#include <malloc.h>
#include <windows.h>

#include "big_memory.h"

namespace tolvane::platform {

namespace {

std::size_t WholePages(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

std::size_t SystemPageBytes() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

// Windows gives large pages only to a user holding a privilege that desktop users lack, so the
// memory is reserved and committed in ordinary pages; the system aligns a reservation to 64 KiB.
// Fresh pages come cleared.
void* MapHugePages(std::size_t bytes) {
  return VirtualAlloc(nullptr, WholePages(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapHugePages(void* memory, std::size_t /*bytes*/) {
  VirtualFree(memory, 0, MEM_RELEASE);
}

// The pages after the kept bytes are decommitted: the memory is given back, the addresses stay
// reserved until the whole buffer is released.
std::size_t KeepFirstBytes(void* memory, std::size_t bytes, std::size_t keep) {
  const std::size_t page = SystemPageBytes();
  const std::size_t kept = (keep + page - 1) / page * page;
  if (kept >= bytes) return bytes;
  VirtualFree(static_cast<char*>(memory) + kept, bytes - kept, MEM_DECOMMIT);
  return kept;
}

void UnmapPages(void* memory, std::size_t /*bytes*/) {
  VirtualFree(memory, 0, MEM_RELEASE);
}

void GiveBackFreeHeap() {
  _heapmin();
}

}  // namespace tolvane::platform
