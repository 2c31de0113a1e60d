#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "marker_search.h"
#include "model/frame_record.h"

namespace tolvane {

// Room for the bytes Feed returns for handing in again: a marker cut by the block's end, or a
// marker whose frame text the block does not yet finish.
inline constexpr std::size_t kFeedCarryMax = 64;
static_assert(kFeedCarryMax >= kFrameMarker.size() + kFrameTextLength);

// Finds the frame lines in a stream of blocks and hands each frame text to `onFrame` once its
// line has ended. Only CR ends a line, so a CRLF pair is a line end followed by an LF at the
// start of the next line, which cannot hold any part of a marker. The search therefore runs over
// whole blocks: starting at a line start, the first marker found is the first of its line, and
// after it the search goes on at the next CR.
//
// A line that has not ended by the last byte handed in is held back until its CR arrives or the
// log ends (atEnd), so that a reader of a growing log takes whole lines only, and a scan of a
// whole log takes its last line, line end or not.
template <typename OnFrame>
class FrameLineFinder {
 public:
  explicit FrameLineFinder(OnFrame onFrame) : onFrame_(onFrame) {}

  // Handles [p, end) and returns where the bytes start that must be handed in again, in front
  // of the next block. At the log's end (atEnd) the last line ends with the bytes.
  const char* Feed(const char* p, const char* end, bool atEnd) {
    if (holding_) {
      const char* const lineEnd = FindLineEnd(p, end);
      if (lineEnd == end && !atEnd) return end;
      holding_ = false;
      onFrame_(std::string_view(held_.data(), heldLength_));
      if (lineEnd == end) return end;
      p = lineEnd + 1;
    }
    while (p != end) {
      const char* const marker = FindMarker(p, end);
      if (marker == end) {
        return atEnd ? end
                     : std::max(p, end - static_cast<std::ptrdiff_t>(kFrameMarker.size() - 1));
      }
      const char* const text = marker + kFrameMarker.size();
      const std::size_t available = static_cast<std::size_t>(end - text);
      const std::size_t reach = std::min(available, kFrameTextLength);
      const char* const textEnd = static_cast<const char*>(std::memchr(text, '\r', reach));
      if (textEnd == nullptr && available < kFrameTextLength && !atEnd) return marker;
      const std::string_view frame(text, textEnd != nullptr ? textEnd - text : reach);
      const char* const lineEnd = textEnd != nullptr ? textEnd : FindLineEnd(text + reach, end);
      if (lineEnd == end && !atEnd) {
        Hold(frame);
        return end;
      }
      onFrame_(frame);
      if (lineEnd == end) return end;
      p = lineEnd + 1;
    }
    return end;
  }

  // Whether the line that has not ended yet holds a frame, the one a scan ending here would take:
  // `rest` to `end` are the bytes the last Feed returned for handing in again.
  bool UnendedLineHoldsFrame(const char* rest, const char* end) const {
    return holding_ ||
           std::string_view(rest, static_cast<std::size_t>(end - rest)).starts_with(kFrameMarker);
  }

 private:
  // The next CR, or end.
  static const char* FindLineEnd(const char* p, const char* end) {
    const char* const cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    return cr != nullptr ? cr : end;
  }

  // A whole frame text whose line goes on past the bytes handed in.
  void Hold(std::string_view frame) {
    frame.copy(held_.data(), frame.size());
    heldLength_ = frame.size();
    holding_ = true;
  }

  OnFrame onFrame_;
  bool holding_ = false;
  std::array<char, kFrameTextLength> held_{};
  std::size_t heldLength_ = 0;
};

}  // namespace tolvane
