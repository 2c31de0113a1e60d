#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "model/frame_list.h"
#include "model/text_forms.h"

namespace tolvane {

// The frame list's entries in turn (' 1', ' 2', ' 3', ...), each text made from the one before,
// for walking a frame list of millions of entries. The text ends with the last of three machine
// words and changes a word at a time: a reader that loads several of its bytes at once then gets
// them straight from that write, where byte-wise changes would make it wait.
class FrameNumberTexts {
  static_assert(std::endian::native == std::endian::little, "digits are placed by byte order");

 public:
  // Next() gives entry `firstEntry` first, then each entry after it. The text held is always the
  // one before the next: Next() counts up, then gives it.
  explicit FrameNumberTexts(std::uint64_t firstEntry = 0) { Rewrite(FrameOfEntry(firstEntry) - 1); }

  std::string_view Next() {
    // Nine times in ten only the last digit goes up.
    const std::uint64_t word = words_[kLast];
    if ((word >> 56) != '9') {
      words_[kLast] = word + (std::uint64_t{1} << 56);
      return View();
    }
    return Carry();
  }

 private:
  static constexpr std::size_t kLast = 2;
  static constexpr std::size_t kBytes = 3 * sizeof(std::uint64_t);
  static_assert(kFrameNumberTextMax <= kBytes);

  // The last digits that are '9' become '0' and the digit before them goes up by one; a space
  // there becomes '1', after a new leading space. Numbers whose carry leaves the last word are
  // written out afresh.
  std::string_view Carry() {
    std::uint64_t word = words_[kLast];
    constexpr std::uint64_t kNines = 0x3939393939393939u;
    const std::uint64_t notNine = word ^ kNines;
    if (notNine == 0) return Rewrite(ReadFrameNumber(View()) + 1);
    const unsigned nines = static_cast<unsigned>(std::countl_zero(notNine)) / 8;
    const unsigned carryShift = 8 * (7 - nines);
    const bool grows = (word >> carryShift & 0xFF) == ' ';
    if (grows && carryShift == 0) return Rewrite(ReadFrameNumber(View()) + 1);
    const std::uint64_t nineBytes = ~std::uint64_t{0} << (63 - 8 * nines) << 1;
    word -= 0x0909090909090909u & nineBytes;
    word += grows ? (std::uint64_t{0x11} << carryShift) + (std::uint64_t{' '} << (carryShift - 8))
                  : std::uint64_t{1} << carryShift;
    length_ += grows;
    words_[kLast] = word;
    return View();
  }
  std::string_view Rewrite(std::uint64_t number) {
    char text[kFrameNumberTextMax];
    length_ = FrameNumberTextTo(text, number);
    words_ = {};
    std::memcpy(reinterpret_cast<char*>(words_.data()) + kBytes - length_, text, length_);
    return View();
  }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(words_.data()) + kBytes - length_, length_};
  }

  std::array<std::uint64_t, 3> words_{};
  std::size_t length_ = 0;
};

}  // namespace tolvane
