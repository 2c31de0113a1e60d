#include "frame_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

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

std::uint64_t StatusKey(std::string_view raw, std::size_t byte) {
  const std::optional<unsigned char> status = StatusByte(raw, byte);
  return status ? *status : kNoValue;
}

// Eight bytes of the raw text from byte 8 * `word`, big-endian, zeros past its end; the last
// word ends with the text's length. Texts compare as their words do, one after the other.
constexpr std::size_t kRawWords = (kFrameTextLength + 1 + 7) / 8;
std::uint64_t RawKey(std::string_view raw, std::size_t word = 0) {
  std::uint64_t key = 0;
  for (std::size_t i = word * 8; i < word * 8 + 8; ++i) {
    const std::size_t byte = i < raw.size() ? static_cast<unsigned char>(raw[i])
                                            : (i == kRawWords * 8 - 1 ? raw.size() : 0);
    key = key << 8 | byte;
  }
  return key;
}

}  // namespace

void FrameOrder::Sort(const FrameStore& store) {
  sorted_ = Keys(store, 0);
  SortKeyed(store, sorted_.begin(), sorted_.end());
}

void FrameOrder::Update(const FrameStore& store, std::size_t first) {
  std::erase_if(sorted_, [first](const Keyed& keyed) { return keyed.entry >= first; });
  KeyedEntries added = Keys(store, first);
  SortKeyed(store, added.begin(), added.end());
  const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
  sorted_.insert(sorted_.end(), added.begin(), added.end());
  std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(),
                     [&](const Keyed& a, const Keyed& b) { return Before(store, a, b); });
}

FrameOrder::KeyedEntries FrameOrder::Keys(const FrameStore& store, std::size_t first) const {
  const std::size_t count = store.FrameCount();
  KeyedEntries keyed;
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
        key = StatusKey(store.Raw(number), column_.index);
        break;
      case FrameColumn::Kind::Raw:
        key = RawKey(store.Raw(number));
        break;
    }
    if (direction_ == SortDirection::Descending && key != kNoValue) key = kNoValue - 1 - key;
    keyed.push_back({key, static_cast<std::uint32_t>(entry)});
  }
  return keyed;
}

// A stable sort by key of the entries, which come in frame order: frames without a value are
// set apart, the others sorted by the bits in which their keys differ, 11 at a time, least
// significant first (each pass keeps the order of equal digits, so equal keys keep frame order),
// then raw texts alike in their keys by the whole text.
void FrameOrder::SortKeyed(const FrameStore& store, KeyedEntries::iterator begin,
                           KeyedEntries::iterator end) const {
  const std::size_t count = static_cast<std::size_t>(end - begin);
  if (count == 0) return;
  KeyedEntries spare(count);
  std::size_t withValue = 0;
  std::uint64_t anyBits = 0;
  std::uint64_t allBits = ~std::uint64_t{0};
  for (auto it = begin; it != end; ++it) {
    if (it->key == kNoValue) continue;
    ++withValue;
    anyBits |= it->key;
    allBits &= it->key;
  }
  // Those with a value first, those without after them, each in frame order.
  for (std::size_t i = 0, placed = 0, apart = withValue; i < count; ++i)
    spare[begin[i].key == kNoValue ? apart++ : placed++] = begin[i];
  std::copy(spare.begin() + static_cast<std::ptrdiff_t>(withValue), spare.end(),
            begin + static_cast<std::ptrdiff_t>(withValue));

  const std::uint64_t differing = anyBits ^ allBits;
  constexpr int kDigitBits = 11;
  constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
  std::vector<std::size_t> starts(kDigitMask + 1);
  Keyed* from = spare.data();
  Keyed* to = &*begin;
  for (int shift = 0; shift < 64 && (differing >> shift) != 0; shift += kDigitBits) {
    if (((differing >> shift) & kDigitMask) == 0) continue;
    std::fill(starts.begin(), starts.end(), 0);
    for (std::size_t i = 0; i < withValue; ++i) ++starts[(from[i].key >> shift) & kDigitMask];
    std::size_t start = 0;
    for (std::size_t& digitStart : starts) start += std::exchange(digitStart, start);
    for (std::size_t i = 0; i < withValue; ++i)
      to[starts[(from[i].key >> shift) & kDigitMask]++] = from[i];
    std::swap(from, to);
  }
  if (from != &*begin) std::copy(from, from + withValue, begin);
  const auto sortedEnd = begin + static_cast<std::ptrdiff_t>(withValue);
  if (column_.kind == FrameColumn::Kind::Raw) SortAlikeRawTexts(store, begin, sortedEnd, 1);
}

// Runs of raw texts alike in their words before `word` are sorted by that word, then by the
// next within runs still alike; each key is the first word again afterwards.
void FrameOrder::SortAlikeRawTexts(const FrameStore& store, KeyedEntries::iterator begin,
                                   KeyedEntries::iterator end, std::size_t word) const {
  for (auto run = begin; run != end;) {
    const auto runEnd = std::find_if(run, end, [&](const Keyed& k) { return k.key != run->key; });
    if (runEnd - run > 1 && word < kRawWords) {
      for (auto it = run; it != runEnd; ++it) it->key = RawSortKey(store, it->entry, word);
      std::sort(run, runEnd, [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.entry < b.entry;
      });
      SortAlikeRawTexts(store, run, runEnd, word + 1);
      for (auto it = run; it != runEnd; ++it) it->key = RawSortKey(store, it->entry, word - 1);
    }
    run = runEnd;
  }
}

std::uint64_t FrameOrder::RawSortKey(const FrameStore& store, std::uint32_t entry,
                                     std::size_t word) const {
  const std::uint64_t key = RawKey(store.Raw(FrameOfEntry(entry)), word);
  return direction_ == SortDirection::Descending ? kNoValue - 1 - key : key;
}

// Keys first, then raw texts alike in their keys by the whole text, then frame order.
bool FrameOrder::Before(const FrameStore& store, const Keyed& a, const Keyed& b) const {
  if (a.key != b.key) return a.key < b.key;
  if (column_.kind == FrameColumn::Kind::Raw) {
    const int order = store.Raw(FrameOfEntry(a.entry)).compare(store.Raw(FrameOfEntry(b.entry)));
    if (order != 0) return direction_ == SortDirection::Ascending ? order < 0 : order > 0;
  }
  return a.entry < b.entry;
}

}  // namespace tolvane
