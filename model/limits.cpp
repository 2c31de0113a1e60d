#include "limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tolvane {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Halfway between the largest float and 2^128: from here on a number rounds to infinity.
constexpr double kRoundsToInfinity = 0x1.ffffffp127;
}  // namespace

bool AnyBound(const Limits& limits) {
  return std::any_of(limits.begin(), limits.end(),
                     [](const ChannelLimits& channel) { return channel.AnyBound(); });
}

float BoundFromNumber(double number) {
  // A cast of a number beyond the floats is undefined, so those are rounded here.
  const float sign = number < 0 ? -1.0f : 1.0f;
  if (std::abs(number) >= kRoundsToInfinity) return sign * kInfinity;
  if (std::abs(number) > std::numeric_limits<float>::max())
    return sign * std::numeric_limits<float>::max();
  return static_cast<float>(number);
}

std::optional<float> BoundFromText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Beyond a double's range is still a number: its infinity.
  if (error == std::errc::result_out_of_range && end == text.data() + text.size())
    return BoundFromNumber(text[0] == '-' ? -HUGE_VAL : HUGE_VAL);
  if (error != std::errc() || end != text.data() + text.size() || std::isnan(number))
    return std::nullopt;
  return BoundFromNumber(number);
}

std::optional<std::pair<Bound, Bound>> BoundOutOfOrder(const ChannelLimits& limits) {
  std::optional<std::size_t> highestSoFar;  // given bounds in order are each the highest so far
  for (std::size_t i = 0; i < kBoundCount; ++i) {
    const std::optional<float>& bound = limits.bounds[i];
    if (!bound) continue;
    if (highestSoFar && *bound < *limits.bounds[*highestSoFar])
      return std::pair{static_cast<Bound>(i), static_cast<Bound>(*highestSoFar)};
    highestSoFar = i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ChannelNamed(std::string_view name) {
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    if (name == ChannelLabel(Channels()[channel]) || name == std::to_string(channel))
      return channel;
  }
  return std::nullopt;
}

ChannelBounds::ChannelBounds(const ChannelLimits& limits)
    : redLow(limits[Bound::RedLow].value_or(-kInfinity)),
      yellowLow(limits[Bound::YellowLow].value_or(-kInfinity)),
      yellowHigh(limits[Bound::YellowHigh].value_or(kInfinity)),
      redHigh(limits[Bound::RedHigh].value_or(kInfinity)),
      withinLow(std::max(redLow, yellowLow)),
      withinHigh(std::min(redHigh, yellowHigh)) {}

}  // namespace tolvane
