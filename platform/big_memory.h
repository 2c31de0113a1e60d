#pragma once

#include <cstddef>

namespace tolvane::platform {

// Memory taken straight from the system for big buffers that are filled at once, aligned to
// 2 MiB and asked to be backed by huge pages where the system has them: filling tens of megabytes
// of fresh memory then costs a few dozen page faults instead of thousands.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages; nullptr when the system gives no memory.
void* MapHugePages(std::size_t bytes);
void UnmapHugePages(void* memory, std::size_t bytes);

// Gives back the pages of `bytes` of mapped memory that lie wholly after its first `keep` bytes;
// returns the bytes still mapped.
std::size_t KeepFirstBytes(void* memory, std::size_t bytes, std::size_t keep);
// Gives back memory of MapHugePages, or what KeepFirstBytes left of it.
void UnmapPages(void* memory, std::size_t bytes);

// Gives the heap's free memory back to the system: after a big job, the memory its thread's
// buffers took would otherwise stay held by the allocator for the rest of the run.
void GiveBackFreeHeap();

}  // namespace tolvane::platform
