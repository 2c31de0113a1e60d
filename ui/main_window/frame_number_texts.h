#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/text_forms.h"

namespace tolvane {

// The frame-number texts ' 1', ' 2', ' 3', ... in turn, each made from the one before by
// counting up its digits, for walking the frame list of millions of entries.
class FrameNumberTexts {
 public:
  // Next() gives the text of `last` + 1 first.
  explicit FrameNumberTexts(std::uint64_t last = 0) {
    if (last == 0) return;
    char text[kFrameNumberTextMax];
    const std::size_t length = FrameNumberTextTo(text, last) - 1;  // without the space
    firstDigit_ = kFrameNumberTextMax - length;
    std::copy_n(text + 1, length, text_.data() + firstDigit_);
  }

  std::string_view Next() {
    std::size_t position = text_.size();
    while (position > firstDigit_ && text_[position - 1] == '9') text_[--position] = '0';
    if (position == firstDigit_) {
      text_[--firstDigit_] = '1';
    } else {
      ++text_[position - 1];
    }
    text_[firstDigit_ - 1] = ' ';
    return {text_.data() + firstDigit_ - 1, text_.size() - firstDigit_ + 1};
  }

 private:
  std::array<char, kFrameNumberTextMax> text_{};
  std::size_t firstDigit_ = kFrameNumberTextMax;  // no digits yet: the number 0
};

}  // namespace tolvane
