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

std::optional<float> BoundFromNumber(double number) {
  if (!(std::abs(number) < kRoundsToInfinity)) return std::nullopt;
  if (std::abs(number) > std::numeric_limits<float>::max())
    return number < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  return static_cast<float>(number);  // a cast beyond the floats would be undefined
}

namespace {

// Whether a decimal number that a double cannot hold is below a double's range, not above it:
// its first significant digit's place, moved by its exponent, is below the units.
bool BelowADouble(std::string_view number) {
  const std::size_t e = std::min(number.find_first_of("eE"), number.size());
  long exponent = 0;
  for (std::size_t i = e + 1; i < number.size(); ++i) {
    if (number[i] >= '0' && number[i] <= '9')
      exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000L);
  }
  if (e + 1 < number.size() && number[e + 1] == '-') exponent = -exponent;
  const std::string_view digits = number.substr(0, e);
  const std::size_t point = std::min(digits.find('.'), digits.size());
  const std::size_t first = digits.find_first_of("123456789");
  if (first == std::string_view::npos) return true;  // zero: never out of range, but below
  const long place =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  return place + exponent < 0;
}

}  // namespace

std::optional<float> BoundFromText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (error == std::errc::result_out_of_range)
    return BelowADouble(text) ? std::optional<float>(0.0f) : std::nullopt;
  if (error != std::errc()) return std::nullopt;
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
