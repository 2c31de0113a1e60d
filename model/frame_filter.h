#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frame_store.h"
#include "limits.h"

namespace tolvane {

// One condition on a channel's value: below, at most, equal to, at least, above `value`, or
// between `value` and `upTo`, both included, or out of the limits in force (see FrameFilter::Mark;
// for any channel when `channel` is kAnyChannel). A value that is not a number meets none.
struct ChannelCondition {
  enum class Comparison : std::uint8_t {
    Less,
    LessOrEqual,
    Equal,
    GreaterOrEqual,
    Greater,
    Between,
    OutOfLimits,
  };
  static constexpr std::size_t kAnyChannel = kChannelCount;
  std::size_t channel = 0;
  Comparison comparison = Comparison::Equal;
  float value = 0;
  float upTo = 0;

  bool Holds(float v) const {
    switch (comparison) {
      case Comparison::Less:
        return v < value;
      case Comparison::LessOrEqual:
        return v <= value;
      case Comparison::Equal:
        return v == value;
      case Comparison::GreaterOrEqual:
        return v >= value;
      case Comparison::Greater:
        return v > value;
      case Comparison::Between:
        return v >= value && v <= upTo;
      case Comparison::OutOfLimits:
        break;
    }
    return false;
  }
};

// What is wrong with a filter text, and where (a byte offset into the text).
struct FilterTextError {
  enum class Kind : std::uint8_t {
    None,
    NoChannel,        // no channel's name stands where a condition begins
    NoComparison,     // no <, <=, =, >=, >, "between" or "out of limits" after the channel
    NotANumber,       // no number stands where a value must
    NoAnd,            // "between" a value, but no "and" before the second
    ReversedBetween,  // "between" a value and a lower one
    Trailing,         // text after a condition that is not "and" and another condition
    NoLimits,         // "out of limits" while no limits are set
  };
  Kind kind = Kind::None;
  std::size_t offset = 0;
};

// Frames whose values meet every condition (none: every frame).
class FrameFilter {
 public:
  FrameFilter() = default;
  explicit FrameFilter(std::vector<ChannelCondition> conditions)
      : conditions_(std::move(conditions)) {}

  bool Empty() const { return conditions_.empty(); }
  const std::vector<ChannelCondition>& Conditions() const { return conditions_; }
  // Whether a condition asks for values out of limits: the frames it lets through change with
  // the limits.
  bool UsesLimits() const;

  // For each entry from `first` to the store's end, whether its frame meets every condition,
  // "out of limits" judged by `limits` (yellow or red, see ChannelBounds): `passes` is cut or
  // grown to the store's frames.
  void Mark(const FrameStore& store, std::size_t first, std::vector<std::uint8_t>& passes,
            const Limits& limits = {}) const;

 private:
  std::vector<ChannelCondition> conditions_;
};

// Reads a filter text: conditions joined by "and", each a channel's name (as the channel table
// has it, in any case, optionally followed by its unit in brackets), a comparison ("<", "<=" or
// "≤", "=", ">=" or "≥", ">", "between") and a value, or for "between" a value, "and" and a
// value not below the first; or a channel's name and "out of limits", or "out of limits" alone
// for any channel, accepted only when `limitsSet`. Values are decimal numbers written with
// `decimalSeparator` or a point. An empty text is no condition. The text is UTF-8.
struct FilterText {
  FrameFilter filter;
  FilterTextError error;
};
FilterText ReadFilterText(std::string_view text, char decimalSeparator, bool limitsSet = false);

}  // namespace tolvane
