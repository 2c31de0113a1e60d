#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "marker_search.h"
#include "model/frame_record.h"
#include "model/frame_time.h"
#include "platform/last_byte.h"

namespace tolvane {

// Room for the bytes Feed returns for handing in again: a marker cut by the block's end, or a
// marker whose frame text the block does not yet finish.
inline constexpr std::size_t kFeedCarryMax = 64;
static_assert(kFeedCarryMax >= kFrameMarker.size() + kFrameTextLength);

// The start of a line whose bytes arrive in several blocks, as much of it as can tell the
// line's time: the blanks before it are not kept.
class LineHead {
 public:
  void Restart() { length_ = 0; }
  void Append(const char* p, const char* end) {
    if (length_ == 0) {
      while (p != end && (*p == ' ' || *p == '\n')) ++p;
    }
    const std::size_t size = std::min(static_cast<std::size_t>(end - p), bytes_.size() - length_);
    std::memcpy(bytes_.data() + length_, p, size);
    length_ += size;
  }
  std::string_view Text() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, kLineTimeTextMax> bytes_{};
  std::size_t length_ = 0;
};

// Finds the frame lines in a stream of blocks and hands each frame, decoded, with the time its
// line gives, to `onFrame` once its line has ended. Only CR ends a line, so a CRLF pair is a line
// end followed by an LF at the start of the next line, which cannot hold any part of a marker.
// The search therefore runs over whole blocks: starting at a line start, the first marker found
// is the first of its line, and after it the search goes on at the next CR. A frame line's time
// is read from the text before its marker, which may have arrived in blocks before; the start of
// the line the search is in is kept for that.
//
// A line that has not ended by the last byte handed in is held back until its CR arrives or the
// log ends (atEnd), so that a reader of a growing log takes whole lines only, and a scan of a
// whole log takes its last line, line end or not.
template <typename OnFrame>
class FrameLineFinder {
 public:
  // `times` reads on from where a reader before this one left off (the days that times of day
  // alone passed), for a reader that takes up a log part-way.
  explicit FrameLineFinder(OnFrame onFrame, LineTimeReader times = {})
      : onFrame_(onFrame), times_(times) {}

  // Handles [p, end) and returns where the bytes start that must be handed in again, in front
  // of the next block. At the log's end (atEnd) the last line ends with the bytes.
  const char* Feed(const char* p, const char* end, bool atEnd) {
    if (holding_) {
      const char* const lineEnd = FindLineEnd(p, end);
      if (lineEnd == end && !atEnd) return end;
      holding_ = false;
      onFrame_(held_);
      if (lineEnd == end) return end;
      p = lineEnd + 1;
      head_.Restart();
    }
    while (p != end) {
      const char* const marker = FindMarker(p, end);
      if (marker == end) {
        const char* const rest =
            atEnd ? end : std::max(p, end - static_cast<std::ptrdiff_t>(kFrameMarker.size() - 1));
        KeepLineHead(p, rest);
        return rest;
      }
      const char* const text = marker + kFrameMarker.size();
      const std::size_t available = static_cast<std::size_t>(end - text);
      const std::size_t reach = std::min(available, kFrameTextLength);
      const char* const textEnd = static_cast<const char*>(std::memchr(text, '\r', reach));
      if (textEnd == nullptr && available < kFrameTextLength && !atEnd) {
        KeepLineHead(p, marker);
        return marker;
      }
      FrameRecord frame =
          DecodeFrame(std::string_view(text, textEnd != nullptr ? textEnd - text : reach));
      frame.Time = times_.Read(LineTextBefore(p, marker));
      const char* const lineEnd = textEnd != nullptr ? textEnd : FindLineEnd(text + reach, end);
      if (lineEnd == end && !atEnd) {
        held_ = frame;
        holding_ = true;
        return end;
      }
      onFrame_(frame);
      if (lineEnd == end) return end;
      p = lineEnd + 1;
      head_.Restart();
    }
    return end;
  }

  // Whether the line that has not ended yet holds a frame, the one a scan ending here would take:
  // `rest` to `end` are the bytes the last Feed returned for handing in again.
  bool UnendedLineHoldsFrame(const char* rest, const char* end) const {
    return holding_ ||
           std::string_view(rest, static_cast<std::size_t>(end - rest)).starts_with(kFrameMarker);
  }

  // The day count of times of day alone, after the frames handed on or held.
  const LineTimeReader& Times() const { return times_; }

 private:
  // The next CR, or end.
  static const char* FindLineEnd(const char* p, const char* end) {
    const char* const cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    return cr != nullptr ? cr : end;
  }

  // The last CR in [p, end), or nullptr.
  static const char* FindLastLineEnd(const char* p, const char* end) {
    return platform::LastByte(p, static_cast<std::size_t>(end - p), '\r');
  }

  // The text of the line before `to`, which the search reached from `from`: all in [from, to)
  // when the line starts there, else the kept start of the line and these bytes.
  std::string_view LineTextBefore(const char* from, const char* to) {
    if (const char* const cr = FindLastLineEnd(from, to)) return {cr + 1, to};
    head_.Append(from, to);
    return head_.Text();
  }

  // Keeps the start of the line the search stops in at `to`, for the blocks to come.
  void KeepLineHead(const char* from, const char* to) {
    if (const char* const cr = FindLastLineEnd(from, to)) {
      head_.Restart();
      from = cr + 1;
    }
    head_.Append(from, to);
  }

  OnFrame onFrame_;
  LineTimeReader times_;
  LineHead head_;  // the start of the line before the bytes handed in next
  bool holding_ = false;
  FrameRecord held_;
};

// The bytes a Feed returned for handing in again, kept from one block to the next: each block
// read must have kFeedCarryMax bytes of room before it, where they are put back.
class FeedCarry {
 public:
  // Feeds `size` bytes at `block`, after the bytes carried from the block before.
  template <typename Finder>
  void FeedBlock(Finder& finder, char* block, std::size_t size, bool atEnd) {
    char* const start = block - size_;
    std::memcpy(start, bytes_.data(), size_);
    const char* const end = block + size;
    const char* const rest = finder.Feed(start, end, atEnd);
    size_ = static_cast<std::size_t>(end - rest);
    std::memcpy(bytes_.data(), rest, size_);
  }
  const char* begin() const { return bytes_.data(); }
  const char* end() const { return bytes_.data() + size_; }
  void Clear() { size_ = 0; }

 private:
  std::array<char, kFeedCarryMax> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace tolvane
