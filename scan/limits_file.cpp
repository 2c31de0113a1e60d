#include "limits_file.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "csv_rows.h"
#include "platform/file_access.h"

namespace tolvane {

namespace {

constexpr std::string_view kChannelsKey = "channel";

// A key as it is written in the file: bare when it can be, else quoted.
std::string KeyText(std::string_view key) {
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  if (bare) return std::string(key);
  std::string quoted = "\"";
  for (const char c : key) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Dotted(std::string_view parent, const toml::key& key) {
  return std::string(parent) + "." + KeyText(key.str());
}

// Reads the tables of a parsed file into limits, keeping the refusal that comes first in the
// file: a file with several faults is told by its first.
class LimitsReader {
 public:
  explicit LimitsReader(const std::string& path) : path_(path) {}

  LimitsFileResult Read(const toml::table& file) {
    for (const auto& [key, node] : file) {
      if (key.str() != kChannelsKey) {
        Refuse(LimitsFileError::Kind::UnknownKey, key, KeyText(key.str()));
      } else if (const toml::table* channels = node.as_table()) {
        ReadChannels(*channels);
      } else {
        Refuse(LimitsFileError::Kind::NotATable, key, KeyText(key.str()));
      }
    }
    if (error_) return {Limits{}, error_};
    return {limits_, std::nullopt};
  }

 private:
  void ReadChannels(const toml::table& channels) {
    std::array<const toml::key*, kChannelCount> namedAt{};
    for (const auto& [key, node] : channels) {
      const std::string keyText = Dotted(kChannelsKey, key);
      const std::optional<std::size_t> channel = ChannelNamed(key.str());
      if (!channel) {
        Refuse(LimitsFileError::Kind::UnknownChannel, key, keyText);
        continue;
      }
      if (const toml::key* before = namedAt[*channel]) {
        // The later of the two in the file is the one to blame.
        const bool thisLater = key.source().begin > before->source().begin;
        Refuse(LimitsFileError::Kind::ChannelTwice, thisLater ? key : *before,
               thisLater ? keyText : Dotted(kChannelsKey, *before),
               thisLater ? Dotted(kChannelsKey, *before) : keyText);
        continue;
      }
      namedAt[*channel] = &key;
      if (const toml::table* bounds = node.as_table()) {
        ReadBounds(*bounds, keyText, limits_[*channel]);
      } else {
        Refuse(LimitsFileError::Kind::NotATable, key, keyText);
      }
    }
  }

  void ReadBounds(const toml::table& table, const std::string& tableKey, ChannelLimits& limits) {
    std::array<const toml::key*, kBoundCount> givenAt{};
    for (const auto& [key, node] : table) {
      const std::string keyText = tableKey + "." + KeyText(key.str());
      const auto known = std::find(kBoundKeys.begin(), kBoundKeys.end(), key.str());
      if (known == kBoundKeys.end()) {
        Refuse(LimitsFileError::Kind::UnknownKey, key, keyText);
        continue;
      }
      const std::optional<double> number = node.is_number() ? node.value<double>() : std::nullopt;
      if (!number || std::isnan(*number)) {
        Refuse(LimitsFileError::Kind::NotANumber, key, keyText);
        continue;
      }
      const std::size_t bound = static_cast<std::size_t>(known - kBoundKeys.begin());
      limits.bounds[bound] = BoundFromNumber(*number);
      givenAt[bound] = &key;
    }
    if (const auto outOfOrder = BoundOutOfOrder(limits)) {
      const auto [bound, before] = *outOfOrder;
      Refuse(LimitsFileError::Kind::OutOfOrder, *givenAt[static_cast<std::size_t>(bound)],
             tableKey + "." + std::string(kBoundKeys[static_cast<std::size_t>(bound)]),
             tableKey + "." + std::string(kBoundKeys[static_cast<std::size_t>(before)]));
    }
  }

  void Refuse(LimitsFileError::Kind kind, const toml::key& at, std::string key,
              std::string otherKey = {}) {
    const toml::source_position position = at.source().begin;
    if (error_ &&
        !(position < toml::source_position{static_cast<toml::source_index>(error_->line),
                                           static_cast<toml::source_index>(error_->column)}))
      return;
    error_ = LimitsFileError{
        kind, path_, position.line, position.column, std::move(key), std::move(otherKey), {}, 0};
  }

  const std::string& path_;
  Limits limits_{};
  std::optional<LimitsFileError> error_;
};

LimitsFileError CannotRead(const std::string& path, int errorNumber) {
  LimitsFileError error;
  error.kind = LimitsFileError::Kind::CannotRead;
  error.path = path;
  error.errorNumber = errorNumber;
  return error;
}

}  // namespace

LimitsFileResult ParseLimits(std::string_view text, const std::string& path) {
  toml::table file;
  try {
    file = toml::parse(text, path);
  } catch (const toml::parse_error& fault) {
    LimitsFileError error;
    error.kind = LimitsFileError::Kind::NotToml;
    error.path = path;
    error.line = fault.source().begin.line;
    error.column = fault.source().begin.column;
    error.detail = std::string(fault.description());
    return {Limits{}, error};
  }
  return LimitsReader(path).Read(file);
}

LimitsFileResult ReadLimitsFile(const std::string& path) {
  platform::File file;
  if (const int error = file.OpenForReading(path); error != 0) {
    return {Limits{}, CannotRead(path, error)};
  }
  std::string text(kLimitsFileMax + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    int error = 0;
    const std::int64_t n = file.Read(text.data() + got, text.size() - got, error);
    if (n == 0) break;
    if (n < 0) return {Limits{}, CannotRead(path, error)};
    got += static_cast<std::size_t>(n);
  }
  file.Close();
  if (got > kLimitsFileMax) {
    LimitsFileError error;
    error.kind = LimitsFileError::Kind::TooLarge;
    error.path = path;
    return {Limits{}, error};
  }
  text.resize(got);
  return ParseLimits(text, path);
}

std::string LimitsFileText(const Limits& limits) {
  std::string text;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const ChannelLimits& bounds = limits[channel];
    if (std::none_of(bounds.bounds.begin(), bounds.bounds.end(),
                     [](const std::optional<float>& bound) { return bound.has_value(); }))
      continue;
    if (!text.empty()) text += '\n';
    text.append("[").append(kChannelsKey).append(".");
    text.append(KeyText(ChannelLabel(Channels()[channel]))).append("]\n");
    for (std::size_t bound = 0; bound < kBoundCount; ++bound) {
      if (!bounds.bounds[bound]) continue;
      // The CSV's form of a number is also TOML's: "6.5", "45", "1e+07", "-inf".
      text.append(kBoundKeys[bound]).append(" = ");
      text.append(CsvValueText(*bounds.bounds[bound])).append("\n");
    }
  }
  return text;
}

}  // namespace tolvane
