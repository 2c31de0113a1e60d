#pragma once

#include <cstdint>

namespace tolvane {

// The frame list's one rule: entry k (counted from 0) is the frame-number text of frame k + 1,
// so the entries read ' 1', ' 2', ... in order. The store's frame list, the frame selector and
// the chart all name frames through entries; this is where an entry becomes a frame number.
constexpr std::uint64_t FrameOfEntry(std::uint64_t entry) {
  return entry + 1;
}

// The entry that names frame `frame` (from 1).
constexpr std::uint64_t EntryOfFrame(std::uint64_t frame) {
  return frame - 1;
}

}  // namespace tolvane
