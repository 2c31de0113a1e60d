#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "marker_search.h"
#include "model/frame_record.h"

namespace tolvane {

// Finds the frame lines in a stream of blocks and hands each frame text to `onFrame`. Only CR
// ends a line, so a CRLF pair is a line end followed by an LF at the start of the next line,
// which cannot hold any part of a marker. The search therefore runs over whole blocks: starting
// at a line start, the first marker found is the first of its line, and after it the search goes
// on at the next CR.
template <typename OnFrame>
class FrameLineFinder {
 public:
  explicit FrameLineFinder(OnFrame onFrame) : onFrame_(onFrame) {}

  // Handles [p, end) and returns where the bytes start that must be handed in again, in front
  // of the next block. At the log's end (atEnd) the last line ends with the bytes.
  const char* Feed(const char* p, const char* end, bool atEnd) {
    if (skippingLine_) {
      p = NextLineStart(p, end);
      if (p == end) return end;
    }
    for (;;) {
      const char* const marker = FindMarker(p, end);
      if (marker == end) {
        return atEnd ? end
                     : std::max(p, end - static_cast<std::ptrdiff_t>(kFrameMarker.size() - 1));
      }
      const char* const text = marker + kFrameMarker.size();
      const std::size_t available = static_cast<std::size_t>(end - text);
      const std::size_t reach = std::min(available, kFrameTextLength);
      const char* const cr = static_cast<const char*>(std::memchr(text, '\r', reach));
      if (cr == nullptr && available < kFrameTextLength && !atEnd) return marker;
      const std::size_t length = cr != nullptr ? static_cast<std::size_t>(cr - text) : reach;
      onFrame_(std::string_view(text, length));
      p = NextLineStart(text + length, end);
      if (p == end) return end;
    }
  }

 private:
  // The position after the next CR; at the block's end the rest of the line is skipped in the
  // blocks that follow.
  const char* NextLineStart(const char* p, const char* end) {
    const char* const cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    skippingLine_ = cr == nullptr;
    return cr == nullptr ? end : cr + 1;
  }

  OnFrame onFrame_;
  bool skippingLine_ = false;
};

}  // namespace tolvane
