#pragma once

#include <cstdint>

namespace tolvane {

// Which file a scan read, and how far: where a reader of the growing log takes up. A file put
// in the log's place has another device or inode.
struct LogPosition {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t bytes = 0;  // read from the file's start

  bool SameFile(const LogPosition& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator==(const LogPosition&) const = default;
};

}  // namespace tolvane
