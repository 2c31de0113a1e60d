#include "frame_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "frame_list.h"

namespace tolvane {

namespace {

// The key of a frame without a value: after every value's, in either direction.
constexpr std::uint64_t kNoValue = std::numeric_limits<std::uint64_t>::max();

// A float's bits made into an unsigned number of the same order: negative values have all
// bits flipped, others the sign bit set. -0 counts as 0, as it compares.
std::uint64_t FloatKey(float value) {
  if (std::isnan(value)) return kNoValue;
  if (value == 0.0f) value = 0.0f;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x8000'0000u) != 0 ? ~bits : bits | 0x8000'0000u;
}

std::uint64_t TimeKey(FrameTime time) {
  if (!time.HasTime()) return kNoValue;
  return static_cast<std::uint64_t>(time.Micros()) ^ (std::uint64_t{1} << 63);
}

std::uint64_t StatusKey(const FrameRecord& frame, std::size_t byte) {
  const std::size_t position = kFirstStatusByte + byte;
  if (position >= frame.RawLength) return kNoValue;
  return static_cast<unsigned char>(frame.RawBytes[position]);
}

// The raw text's first eight bytes, big-endian: texts alike in those are told apart by the
// whole text.
std::uint64_t RawKey(const FrameRecord& frame) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char byte =
        i < frame.RawLength ? static_cast<unsigned char>(frame.RawBytes[i]) : 0;
    key = key << 8 | byte;
  }
  return key;
}

}  // namespace

void FrameOrder::Sort(const FrameStore& store) {
  sorted_ = KeyedEntries(store, 0);
  SortKeyed(store, sorted_.begin(), sorted_.end());
}

void FrameOrder::Update(const FrameStore& store, std::size_t first) {
  std::erase_if(sorted_, [first](const Keyed& keyed) { return keyed.entry >= first; });
  std::vector<Keyed> added = KeyedEntries(store, first);
  SortKeyed(store, added.begin(), added.end());
  const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
  sorted_.insert(sorted_.end(), added.begin(), added.end());
  std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(),
                     [&](const Keyed& a, const Keyed& b) { return Before(store, a, b); });
}

std::vector<FrameOrder::Keyed> FrameOrder::KeyedEntries(const FrameStore& store,
                                                        std::size_t first) const {
  const std::size_t count = store.FrameCount();
  std::vector<Keyed> keyed;
  keyed.reserve(count > first ? count - first : 0);
  FrameStore::ChannelReader values(store, column_.index);
  for (std::size_t entry = first; entry < count; ++entry) {
    const std::size_t number = FrameOfEntry(entry);
    std::uint64_t key = entry;
    switch (column_.kind) {
      case FrameColumn::Kind::Frame:
        break;
      case FrameColumn::Kind::Time:
        key = TimeKey(store.Time(number));
        break;
      case FrameColumn::Kind::Channel:
        key = FloatKey(values.Value(number));
        break;
      case FrameColumn::Kind::Status:
        key = StatusKey(store.Frame(number), column_.index);
        break;
      case FrameColumn::Kind::Raw:
        key = RawKey(store.Frame(number));
        break;
    }
    if (direction_ == SortDirection::Descending && key != kNoValue) key = kNoValue - 1 - key;
    keyed.push_back({key, static_cast<std::uint32_t>(entry)});
  }
  return keyed;
}

void FrameOrder::SortKeyed(const FrameStore& store, std::vector<Keyed>::iterator begin,
                           std::vector<Keyed>::iterator end) const {
  std::sort(begin, end, [&](const Keyed& a, const Keyed& b) { return Before(store, a, b); });
}

// Keys first, then raw texts alike in their keys by the whole text, then frame order.
bool FrameOrder::Before(const FrameStore& store, const Keyed& a, const Keyed& b) const {
  if (a.key != b.key) return a.key < b.key;
  if (column_.kind == FrameColumn::Kind::Raw) {
    const FrameRecord frameA = store.Frame(FrameOfEntry(a.entry));
    const FrameRecord frameB = store.Frame(FrameOfEntry(b.entry));
    const int order = frameA.Raw().compare(frameB.Raw());
    if (order != 0) return direction_ == SortDirection::Ascending ? order < 0 : order > 0;
  }
  return a.entry < b.entry;
}

}  // namespace tolvane
