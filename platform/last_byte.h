#pragma once

#include <cstddef>
#include <cstring>

namespace tolvane::platform {

// The last `c` among the `size` bytes at `p`, or nullptr: the C library's memrchr where it has
// one (it looks at many bytes at a time), else a plain loop.
inline const char* LastByte(const char* p, std::size_t size, char c) {
#ifdef __GLIBC__
  return static_cast<const char*>(::memrchr(p, c, size));
#else
  for (const char* q = p + size; q != p;) {
    if (*--q == c) return q;
  }
  return nullptr;
#endif
}

}  // namespace tolvane::platform
