#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tolvane {

// A word from bytes that need not be aligned.
template <typename Word>
Word LoadWord(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether two texts are the same, a word at a time for texts of 4 to 16 bytes (with loads that
// may overlap).
inline bool SameShortText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) {
    return LoadWord<std::uint64_t>(a.data()) == LoadWord<std::uint64_t>(b.data()) &&
           LoadWord<std::uint64_t>(a.data() + n - 8) == LoadWord<std::uint64_t>(b.data() + n - 8);
  }
  if (n >= 4 && n < 8) {
    return LoadWord<std::uint32_t>(a.data()) == LoadWord<std::uint32_t>(b.data()) &&
           LoadWord<std::uint32_t>(a.data() + n - 4) == LoadWord<std::uint32_t>(b.data() + n - 4);
  }
  return a == b;
}

}  // namespace tolvane
