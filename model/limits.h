#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "channel_table.h"

namespace tolvane {

// The operator's bounds of one channel. Each may be left out; where given they are in order,
// red low <= yellow low <= yellow high <= red high. A bound is held as a 32-bit float, the
// precision of the values it is compared with.
enum class Bound { RedLow, YellowLow, YellowHigh, RedHigh };
inline constexpr std::size_t kBoundCount = 4;
// The bounds' names in a limits file, in Bound order.
inline constexpr std::array<std::string_view, kBoundCount> kBoundKeys = {"red_low", "yellow_low",
                                                                         "yellow_high", "red_high"};

struct ChannelLimits {
  std::array<std::optional<float>, kBoundCount> bounds;

  std::optional<float>& operator[](Bound bound) { return bounds[static_cast<std::size_t>(bound)]; }
  const std::optional<float>& operator[](Bound bound) const {
    return bounds[static_cast<std::size_t>(bound)];
  }
  bool operator==(const ChannelLimits&) const = default;
  // Whether any of the four bounds is given: without one, no value is ever out of limits.
  bool AnyBound() const { return bounds[0] || bounds[1] || bounds[2] || bounds[3]; }
};

// The bounds of every channel, by channel number. No bound given: nothing is ever out of limits.
using Limits = std::array<ChannelLimits, kChannelCount>;

// Whether any channel has a bound: without one no value is ever out of limits.
bool AnyBound(const Limits& limits);

// A number as written in a limits file, rounded to the nearest 32-bit float; nothing when that
// is not a finite float (an infinity, not a number, a number beyond the floats). A number too
// small for a double is 0, as the TOML reader reads it.
std::optional<float> BoundFromNumber(double number);

// A bound as the user types it: a decimal number ("6.5", "-40", "+1e3"), blanks around it
// allowed, by BoundFromNumber's rule; nothing when the text is not such a number.
std::optional<float> BoundFromText(std::string_view text);

// The range of a bound, as a refusal of a number beyond it words it.
inline constexpr std::string_view kBoundRangeText = "between -3.4e38 and 3.4e38";

// The first given bound that is below a given bound before it, if any: that bound, then the
// one before it that it is below.
std::optional<std::pair<Bound, Bound>> BoundOutOfOrder(const ChannelLimits& limits);

// The channel a limits file names: its number ("0" to "10") or its name without the padding
// ("internal Temp 3").
std::optional<std::size_t> ChannelNamed(std::string_view name);

// Where a value stands against its channel's bounds, as flags so that it fits one byte.
enum class LimitState : std::uint8_t {
  Within = 0,
  YellowLow = 1,
  YellowHigh = 1 | 4,
  RedLow = 1 | 2,
  RedHigh = 1 | 2 | 4,
  NotANumber = 8,  // never out of limits, counted apart
};
inline constexpr std::uint8_t kOutFlag = 1;
inline constexpr std::uint8_t kRedFlag = 2;
inline constexpr std::uint8_t kHighFlag = 4;

inline bool IsOut(LimitState state) {
  return (static_cast<std::uint8_t>(state) & kOutFlag) != 0;
}
inline bool IsRed(LimitState state) {
  return (static_cast<std::uint8_t>(state) & kRedFlag) != 0;
}
// Out of limits on the high side (only meaningful when out).
inline bool IsHigh(LimitState state) {
  return (static_cast<std::uint8_t>(state) & kHighFlag) != 0;
}

// A frame where the channel goes out of limits, from within (or not a number) to out, from one
// side to the other, or from yellow to red; the first frame counts as coming from within.
inline bool IsRise(LimitState before, LimitState now) {
  return IsOut(now) &&
         (!IsOut(before) || IsHigh(now) != IsHigh(before) || (IsRed(now) && !IsRed(before)));
}

// One channel's bounds ready for comparing: a bound left out is an infinity that no value passes.
// A value is red when below redLow or above redHigh, else yellow when below yellowLow or above
// yellowHigh; strict comparisons, so a value equal to a bound is within it.
struct ChannelBounds {
  explicit ChannelBounds(const ChannelLimits& limits);

  float redLow, yellowLow, yellowHigh, redHigh;
  // The values within limits are those from withinLow to withinHigh, both included.
  float withinLow, withinHigh;

  // Without branches, so that a column of values is classified a few values at a time.
  LimitState Classify(float value) const {
    const bool low = value < withinLow;
    const bool high = value > withinHigh;
    const bool red = (value < redLow) | (value > redHigh);
    const bool notANumber = value != value;
    return static_cast<LimitState>((low | high) * kOutFlag + red * kRedFlag + high * kHighFlag +
                                   notANumber * 8);
  }
};

}  // namespace tolvane
