#include "frame_filter.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "channel_table.h"
#include "frame_list.h"

namespace tolvane {

void FrameFilter::Mark(const FrameStore& store, std::size_t first,
                       std::vector<std::uint8_t>& passes) const {
  const std::size_t count = store.FrameCount();
  passes.resize(count);
  std::fill(passes.begin() + static_cast<std::ptrdiff_t>(std::min(first, count)), passes.end(), 1);
  for (const ChannelCondition& condition : conditions_) {
    FrameStore::ChannelReader values(store, condition.channel);
    for (std::size_t entry = first; entry < count; ++entry)
      passes[entry] = static_cast<std::uint8_t>(
          passes[entry] &
          static_cast<std::uint8_t>(condition.Holds(values.Value(FrameOfEntry(entry)))));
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
      const std::string_view name = Channels()[channel].Name;
      const std::string_view trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
      if (trimmed.size() > foundLength && TakeWord(trimmed)) {
        found = channel;
        foundLength = trimmed.size();
      }
      offset_ = at;
    }
    if (!found) return found;
    offset_ = at + foundLength;
    if (Offset() < text_.size() && text_[offset_] == '[') {
      const std::size_t close = text_.find(']', offset_);
      if (close != std::string_view::npos) offset_ = close + 1;
    }
    return found;
  }

  std::optional<Comparison> TakeComparison() {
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
      if (Lower(c) >= 'a' && Lower(c) <= 'z' && Lower(c) != 'e') return std::nullopt;
      number += c == separator_ ? '.' : c;
    }
    const char* const begin = number.data() + (number.starts_with('+') ? 1 : 0);
    const char* const last = number.data() + number.size();
    float value = 0;
    const auto [ptr, error] = std::from_chars(begin, last, value);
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
  return {FrameFilter(), FilterTextError{kind, offset}};
}

}  // namespace

FilterText ReadFilterText(std::string_view text, char decimalSeparator) {
  FilterReader reader(text, decimalSeparator);
  std::vector<ChannelCondition> conditions;
  while (!reader.AtEnd()) {
    if (!conditions.empty() && !reader.TakeWord("and"))
      return Refused(ErrorKind::Trailing, reader.Offset());
    ChannelCondition condition;
    const std::optional<std::size_t> channel = reader.TakeChannel();
    if (!channel) return Refused(ErrorKind::NoChannel, reader.Offset());
    condition.channel = *channel;
    const std::optional<Comparison> comparison = reader.TakeComparison();
    if (!comparison) return Refused(ErrorKind::NoComparison, reader.Offset());
    condition.comparison = *comparison;
    const std::size_t valueAt = reader.Offset();
    const std::optional<float> value = reader.TakeNumber();
    if (!value) return Refused(ErrorKind::NotANumber, valueAt);
    condition.value = condition.upTo = *value;
    if (condition.comparison == Comparison::Between) {
      if (!reader.TakeWord("and")) return Refused(ErrorKind::NoAnd, reader.Offset());
      const std::size_t upToAt = reader.Offset();
      const std::optional<float> upTo = reader.TakeNumber();
      if (!upTo) return Refused(ErrorKind::NotANumber, upToAt);
      if (*upTo < condition.value) return Refused(ErrorKind::ReversedBetween, upToAt);
      condition.upTo = *upTo;
    }
    conditions.push_back(condition);
  }
  return {FrameFilter(std::move(conditions)), {}};
}

}  // namespace tolvane
