/*
 * Reads a filter text into channel conditions and marks which frames meet them. ReadFilterText
 * walks the text with FilterReader, one condition at a time, and stops at the first error with its
 * byte offset. FrameFilter::Mark starts every entry from `first` as passing and ANDs in each
 * condition's verdict, one store chunk's column at a time. For out-of-limits conditions, each
 * value is classified against ChannelBounds built from the limits passed in.
 */
#include "frame_filter.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "channel_table.h"
#include "frame_list.h"

namespace tolvane {

namespace {

// Each frame's value of `channel` from entry `first` on, with its `passes` byte: `judge` gives
// whether the value passes, and the byte is kept or cleared (`any`: kept or set).
template <typename Judge>
void MarkChannel(const FrameStore& store, std::size_t channel, std::size_t first,
                 std::vector<std::uint8_t>& passes, bool any, Judge judge) {
  // A chunk's column at a time: the compiler judges a few values per instruction.
  for (std::size_t frame = FrameOfEntry(first); frame <= store.FrameCount();) {
    // The span starts at `frame` and `marks` at that frame's entry, so marks[i] belongs to frame +
    // i.
    const std::span<const float> values = store.ValuesFrom(frame, channel);
    std::uint8_t* const marks = passes.data() + EntryOfFrame(frame);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The verdict is 0 or 1: AND clears a mark on a failing value, OR sets it on an out value.
      const auto holds = static_cast<std::uint8_t>(judge(values[i]));
      marks[i] = any ? marks[i] | holds : marks[i] & holds;
    }
    frame += values.size();
  }
}

}  // namespace

bool FrameFilter::UsesLimits() const {
  return std::any_of(conditions_.begin(), conditions_.end(), [](const ChannelCondition& c) {
    return c.comparison == ChannelCondition::Comparison::OutOfLimits;
  });
}

void FrameFilter::Mark(const FrameStore& store, std::size_t first,
                       std::vector<std::uint8_t>& passes, const Limits& limits) const {
  const std::size_t count = store.FrameCount();
  // Entries before `first` keep their earlier marks; only the entries from `first` on are judged
  // again.
  passes.resize(count);
  if (first >= count) return;
  // Everything starts as passing, so a filter with no conditions lets every frame through.
  std::fill(passes.begin() + static_cast<std::ptrdiff_t>(first), passes.end(), 1);
  std::vector<std::uint8_t> anyOut;
  for (const ChannelCondition& condition : conditions_) {
    if (condition.comparison != ChannelCondition::Comparison::OutOfLimits) {
      MarkChannel(store, condition.channel, first, passes, false,
                  [&condition](float value) { return condition.Holds(value); });
      continue;
    }
    const bool anyChannel = condition.channel == ChannelCondition::kAnyChannel;
    // Cleared for each any-channel condition, so two such conditions do not share their findings.
    if (anyChannel) anyOut.assign(count, 0);
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
      if (!anyChannel && channel != condition.channel) continue;
      const ChannelBounds bounds(limits[channel]);
      MarkChannel(store, channel, first, anyChannel ? anyOut : passes, anyChannel,
                  [&bounds](float value) { return IsOut(bounds.Classify(value)); });
    }
    // A frame meets "out of limits" alone when at least one channel is out: e.g. Battery 1 in and
    // internal Temp 3 out gives anyOut 1, and the mark stays.
    if (anyChannel)
      for (std::size_t entry = first; entry < count; ++entry) passes[entry] &= anyOut[entry];
  }
}

namespace {

using Comparison = ChannelCondition::Comparison;
using ErrorKind = FilterTextError::Kind;

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'z');
}

// Walks a filter text; every Take moves past what it took, and only then.
class FilterReader {
 public:
  FilterReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // This has a side effect: it skips spaces and tabs by moving offset_, so every Take starts at a
  // non-blank byte.
  std::size_t Offset() {
    while (offset_ < text_.size() && (text_[offset_] == ' ' || text_[offset_] == '\t')) ++offset_;
    return offset_;
  }
  bool AtEnd() { return Offset() == text_.size(); }

  // `word` in any case, not followed by a letter or digit when it ends in one.
  bool TakeWord(std::string_view word) {
    const std::size_t at = Offset();
    if (text_.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (Lower(text_[at + i]) != Lower(word[i])) return false;
    const std::size_t end = at + word.size();
    // The boundary test only applies when the word ends in a letter or digit: "and" does not match
    // the start of "andes", while "<" matches in "<5".
    if (IsWordByte(word.back()) && end < text_.size() && IsWordByte(text_[end])) return false;
    offset_ = end;
    return true;
  }

  // The channel whose name stands here (the longest, should one name begin another), and its
  // unit in brackets when one follows.
  std::optional<std::size_t> TakeChannel() {
    std::optional<std::size_t> found;
    std::size_t foundLength = 0;
    const std::size_t at = Offset();
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
      const std::string_view trimmed = ChannelLabel(Channels()[channel]);
      // TakeWord moves offset_ on success, so the reset below puts each channel's try back at the
      // same start.
      if (trimmed.size() > foundLength && TakeWord(trimmed)) {
        found = channel;
        foundLength = trimmed.size();
      }
      offset_ = at;
    }
    if (!found) return found;
    offset_ = at + foundLength;
    // Anything up to the next ']' is skipped as the unit; without a ']' nothing is skipped.
    if (Offset() < text_.size() && text_[offset_] == '[') {
      const std::size_t close = text_.find(']', offset_);
      if (close != std::string_view::npos) offset_ = close + 1;
    }
    return found;
  }

  // "out of limits", the words apart by any blanks.
  bool TakeOutOfLimits() {
    const std::size_t at = Offset();
    if (TakeWord("out") && TakeWord("of") && TakeWord("limits")) return true;
    offset_ = at;
    return false;
  }

  std::optional<Comparison> TakeComparison() {
    // The first match wins, so "<=" and "==" must stand before "<" and "=", or "<=" would read as
    // "<" followed by a stray "=".
    static constexpr std::pair<std::string_view, Comparison> kComparisons[] = {
        {"<=", Comparison::LessOrEqual},    {"\u2264", Comparison::LessOrEqual},
        {">=", Comparison::GreaterOrEqual}, {"\u2265", Comparison::GreaterOrEqual},
        {"==", Comparison::Equal},          {"<", Comparison::Less},
        {">", Comparison::Greater},         {"=", Comparison::Equal},
        {"between", Comparison::Between},
    };
    for (const auto& [word, comparison] : kComparisons)
      if (TakeWord(word)) return comparison;
    return std::nullopt;
  }

  // A decimal number with an optional sign, fraction and exponent, ending where the text or a
  // word ends. No other letters: "inf", "nan" and hex digits are not values a user compares with.
  std::optional<float> TakeNumber() {
    const std::size_t at = Offset();
    std::size_t end = at;
    std::string number;
    for (; end < text_.size(); ++end) {
      const char c = text_[end];
      if (!(IsWordByte(c) || c == '.' || c == separator_ || c == '-' || c == '+')) break;
      // A letter other than 'e' anywhere in the run refuses the whole number, so "5V" is not read
      // as 5.
      if (Lower(c) >= 'a' && Lower(c) <= 'z' && Lower(c) != 'e') return std::nullopt;
      // from_chars always expects '.', so the user's separator is mapped to it: with ',' the text
      // "3,5" becomes "3.5" and reads as 3.5.
      number += c == separator_ ? '.' : c;
    }
    // from_chars rejects a leading '+', so it is skipped here.
    const char* const begin = number.data() + (number.starts_with('+') ? 1 : 0);
    const char* const last = number.data() + number.size();
    float value = 0;
    const auto [ptr, error] = std::from_chars(begin, last, value);
    // The whole run must be one number: "1-2" and "1.2.3" leave bytes unread and are refused.
    if (number.empty() || error != std::errc() || ptr != last) return std::nullopt;
    offset_ = end;
    return value;
  }

 private:
  std::string_view text_;
  char separator_;
  std::size_t offset_ = 0;
};

FilterText Refused(ErrorKind kind, std::size_t offset) {
  // A refused text carries an empty filter alongside the error.
  return {FrameFilter(), FilterTextError{kind, offset}};
}

}  // namespace

FilterText ReadFilterText(std::string_view text, char decimalSeparator, bool limitsSet) {
  FilterReader reader(text, decimalSeparator);
  std::vector<ChannelCondition> conditions;
  while (!reader.AtEnd()) {
    // From the second condition on, each condition must be introduced by "and".
    if (!conditions.empty() && !reader.TakeWord("and"))
      return Refused(ErrorKind::Trailing, reader.Offset());
    ChannelCondition condition;
    const std::size_t conditionAt = reader.Offset();
    // "out of limits" at the start of a condition means any channel.
    const bool anyChannel = reader.TakeOutOfLimits();
    const std::optional<std::size_t> channel =
        anyChannel ? ChannelCondition::kAnyChannel : reader.TakeChannel();
    if (!channel) return Refused(ErrorKind::NoChannel, reader.Offset());
    condition.channel = *channel;
    if (anyChannel || reader.TakeOutOfLimits()) {
      // The error points at the condition's start, not at the words "out of limits".
      if (!limitsSet) return Refused(ErrorKind::NoLimits, conditionAt);
      condition.comparison = Comparison::OutOfLimits;
      conditions.push_back(condition);
      continue;
    }
    const std::optional<Comparison> comparison = reader.TakeComparison();
    if (!comparison) return Refused(ErrorKind::NoComparison, reader.Offset());
    condition.comparison = *comparison;
    const std::size_t valueAt = reader.Offset();
    const std::optional<float> value = reader.TakeNumber();
    if (!value) return Refused(ErrorKind::NotANumber, valueAt);
    // Both bounds are set so comparisons other than Between see `upTo` equal to `value`.
    condition.value = condition.upTo = *value;
    if (condition.comparison == Comparison::Between) {
      // The "and" inside "between" is taken here, so "X between 1 and 2 and Y > 3" still splits
      // correctly.
      if (!reader.TakeWord("and")) return Refused(ErrorKind::NoAnd, reader.Offset());
      const std::size_t upToAt = reader.Offset();
      const std::optional<float> upTo = reader.TakeNumber();
      if (!upTo) return Refused(ErrorKind::NotANumber, upToAt);
      // Equal bounds are accepted: "between 3 and 3" behaves like "= 3".
      if (*upTo < condition.value) return Refused(ErrorKind::ReversedBetween, upToAt);
      condition.upTo = *upTo;
    }
    conditions.push_back(condition);
  }
  return {FrameFilter(std::move(conditions)), {}};
}

}  // namespace tolvane
