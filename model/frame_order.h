#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_store.h"
#include "huge_pages.h"

namespace tolvane {

// What a column of frames shows: the frame number, the time, a channel's value, a status byte
// or the raw text. `index` names the channel or the status byte (0 to 2).
struct FrameColumn {
  enum class Kind : std::uint8_t { Frame, Time, Channel, Status, Raw };
  Kind kind = Kind::Frame;
  std::size_t index = 0;
  bool operator==(const FrameColumn&) const = default;
};

enum class SortDirection : std::uint8_t { Ascending, Descending };

// The frames of a store sorted by one column, as entries (frame k has entry k - 1). Stable:
// frames of equal values keep frame order in either direction; frames without a value (a value
// that is not a number, no time, a status byte the frame text does not reach) come last in
// either direction. Entries are 32 bits: a store of 2^32 frames would need hundreds of
// gigabytes.
class FrameOrder {
 public:
  FrameOrder(FrameColumn column, SortDirection direction)
      : column_(column), direction_(direction) {}

  FrameColumn Column() const { return column_; }
  SortDirection Direction() const { return direction_; }

  // Sorts all frames of `store` anew.
  void Sort(const FrameStore& store);
  // The store's frames from entry `first` on were added or changed: they take their places
  // among the others, which keep theirs.
  void Update(const FrameStore& store, std::size_t first);

  std::size_t size() const { return sorted_.size(); }
  std::uint32_t operator[](std::size_t row) const { return sorted_[row].entry; }

 private:
  // A frame's place: its column's value as a key whose order is the sort's, then its entry.
  // Raw texts longer than the key are told apart by the text itself.
  struct Keyed {
    std::uint64_t key;
    std::uint32_t entry;
  };
  // Tens of megabytes for a big log, filled at once.
  using KeyedEntries = std::vector<Keyed, HugePageAllocator<Keyed>>;
  KeyedEntries Keys(const FrameStore& store, std::size_t first) const;
  void SortKeyed(const FrameStore& store, KeyedEntries::iterator begin,
                 KeyedEntries::iterator end) const;
  void SortAlikeRawTexts(const FrameStore& store, KeyedEntries::iterator begin,
                         KeyedEntries::iterator end, std::size_t word) const;
  std::uint64_t RawSortKey(const FrameStore& store, std::uint32_t entry, std::size_t word) const;
  bool Before(const FrameStore& store, const Keyed& a, const Keyed& b) const;

  FrameColumn column_;
  SortDirection direction_;
  KeyedEntries sorted_;
};

}  // namespace tolvane
