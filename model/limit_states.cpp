#include "limit_states.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tolvane {

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::size_t kWordStates = sizeof(std::uint64_t);

// Eight states from `at` as one word: a word equal to the one a frame earlier holds no change.
std::uint64_t WordAt(const LimitState* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// How many of the word's eight states have the flag at bit `bit`: the multiplication adds the
// eight bytes up into the top one (the baseline x86-64 has no popcount instruction).
std::size_t CountFlag(std::uint64_t word, int bit) {
  return static_cast<std::size_t>((((word >> bit) & kEachByte) * kEachByte) >> 56);
}

}  // namespace

void LimitStates::Compute(const FrameStore& store, const Limits& limits) {
  limits_ = limits;
  Update(store, 1);
}

void LimitStates::Update(const FrameStore& store, std::size_t firstFrame) {
  const std::size_t count = store.FrameCount();
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    std::vector<LimitState>& states = states_[channel];
    states.resize(count);
    const ChannelBounds bounds(limits_[channel]);
    // A chunk's column at a time: the compiler classifies a few values per instruction.
    for (std::size_t frame = firstFrame; frame <= count;) {
      const std::span<const float> values = store.ValuesFrom(frame, channel);
      LimitState* const out = states.data() + (frame - 1);
      for (std::size_t i = 0; i < values.size(); ++i) out[i] = bounds.Classify(values[i]);
      frame += values.size();
    }
  }
}

bool LimitStates::RisesAt(std::size_t channel, std::size_t index) const {
  const std::vector<LimitState>& states = states_[channel];
  return IsRise(index == 0 ? LimitState::Within : states[index - 1], states[index]);
}

// A rise needs a change from the frame before, so runs of eight unchanged states are passed
// over a word at a time: a search through a million frames takes a fraction of a millisecond.
std::size_t LimitStates::NextRise(std::size_t channel, std::size_t frame) const {
  const std::vector<LimitState>& states = states_[channel];
  const std::size_t count = states.size();
  std::size_t index = frame;  // the index of the frame after `frame`
  if (index == 0 && count > 0 && RisesAt(channel, 0)) return 1;
  index = std::max<std::size_t>(index, 1);
  while (index < count) {
    if (count - index >= kWordStates && WordAt(&states[index]) == WordAt(&states[index - 1])) {
      index += kWordStates;
      continue;
    }
    if (RisesAt(channel, index)) return index + 1;
    ++index;
  }
  return 0;
}

std::size_t LimitStates::PreviousRise(std::size_t channel, std::size_t frame) const {
  const std::vector<LimitState>& states = states_[channel];
  // Indexes below `end` are the frames before `frame`.
  std::size_t end = std::min(frame == 0 ? 0 : frame - 1, states.size());
  while (end > 0) {
    if (end > kWordStates &&
        WordAt(&states[end - kWordStates]) == WordAt(&states[end - kWordStates - 1])) {
      end -= kWordStates;
      continue;
    }
    --end;
    if (RisesAt(channel, end)) return end + 1;
  }
  return 0;
}

// Each side's worst is gathered eight states at a time without a branch: a state's bit 0 says
// out, bit 1 red and bit 2 high, so shifting a word by one or two brings a state's red or high
// flag to its bit 0.
LimitStates::Worst LimitStates::WorstIn(std::size_t channel, std::size_t first,
                                        std::size_t last) const {
  last = std::min(last, states_[channel].size());
  if (first == 0 || first > last) return {};
  std::uint64_t lowOut = 0, lowRed = 0, highOut = 0, highRed = 0;
  const auto gather = [&](std::uint64_t word) {
    const std::uint64_t red = word >> 1;
    const std::uint64_t high = word >> 2;
    lowOut |= word & ~high;
    lowRed |= word & red & ~high;
    highOut |= word & high;
    highRed |= word & red & high;
  };
  const LimitState* p = states_[channel].data() + (first - 1);
  const LimitState* const end = states_[channel].data() + last;
  for (; end - p >= static_cast<std::ptrdiff_t>(kWordStates); p += kWordStates) gather(WordAt(p));
  for (; p != end; ++p) gather(static_cast<std::uint8_t>(*p));
  const auto side = [](std::uint64_t out, std::uint64_t red, LimitState yellow,
                       LimitState redState) {
    return (red & kEachByte) != 0 ? redState : (out & kEachByte) != 0 ? yellow : LimitState::Within;
  };
  return {side(lowOut, lowRed, LimitState::YellowLow, LimitState::RedLow),
          side(highOut, highRed, LimitState::YellowHigh, LimitState::RedHigh)};
}

LimitStates::Counts LimitStates::CountsIn(std::size_t channel, std::size_t first,
                                          std::size_t last) const {
  Counts counts;
  last = std::min(last, states_[channel].size());
  if (first == 0 || first > last) return counts;
  const LimitState* p = states_[channel].data() + (first - 1);
  const LimitState* const end = states_[channel].data() + last;
  std::size_t out = 0;
  for (; end - p >= static_cast<std::ptrdiff_t>(kWordStates); p += kWordStates) {
    const std::uint64_t word = WordAt(p);
    out += CountFlag(word, std::countr_zero(kOutFlag));
    counts.red += CountFlag(word, std::countr_zero(kRedFlag));
    counts.notANumber +=
        CountFlag(word, std::countr_zero(static_cast<std::uint8_t>(LimitState::NotANumber)));
  }
  for (; p != end; ++p) {
    out += IsOut(*p);
    counts.red += IsRed(*p);
    counts.notANumber += *p == LimitState::NotANumber;
  }
  counts.yellow = out - counts.red;
  return counts;
}

}  // namespace tolvane
