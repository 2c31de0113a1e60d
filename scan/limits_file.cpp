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
      const std::optional<float> value = number ? BoundFromNumber(*number) : std::nullopt;
      if (!value) {
        Refuse(LimitsFileError::Kind::NotANumber, key, keyText);
        continue;
      }
      const std::size_t bound = static_cast<std::size_t>(known - kBoundKeys.begin());
      limits.bounds[bound] = value;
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

// Finds the first key, table or value nested deeper than kLimitsFileDepthMax, by TOML's rules
// as far as nesting goes: table headers, dotted keys, arrays and inline tables, with strings and
// comments passed over. A file that stops being TOML is read on line by line; the TOML reader
// stops at that point anyway. Its own recursion is bounded by the depth it refuses.
class DeepKeyFinder {
 public:
  explicit DeepKeyFinder(std::string_view text) : text_(text) {}

  // The line and the key (its parts up to the first one too deep) of the first such key.
  std::optional<std::pair<std::size_t, std::string>> Find() {
    std::string table;
    std::size_t tableDepth = 0;
    while (!found_) {
      SkipBlanksLinesAndComments();
      if (at_ >= text_.size()) break;
      const std::size_t line = line_;
      if (Peek() == '[') {
        const bool arrayOfTables = Peek(1) == '[';
        at_ += arrayOfTables ? 2 : 1;
        table.clear();
        tableDepth = ReadKey(0, table) + (arrayOfTables ? 1 : 0);
        if (!TooDeep(tableDepth, table, line)) SkipRestOfLine();
        continue;
      }
      ReadKeyValue(tableDepth, table, line);
      SkipRestOfLine();
    }
    return found_;
  }

 private:
  char Peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }

  static bool InBareKey(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || static_cast<unsigned char>(c) >= 0x80;
  }

  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++at_;
  }

  void SkipBlanksLinesAndComments() {
    for (;;) {
      SkipBlanks();
      if (Peek() == '#') SkipRestOfLine();
      if (Peek() == '\r') ++at_;
      if (Peek() != '\n') return;
      ++at_;
      ++line_;
    }
  }

  // Up to the line's end, which is left to be read.
  void SkipRestOfLine() {
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
  }

  // A basic or literal string, on one line or several.
  void SkipString() {
    const char quote = Peek();
    const bool multiline = Peek(1) == quote && Peek(2) == quote;
    at_ += multiline ? 3 : 1;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        if (!multiline) return;  // not TOML: the reader stops here
        ++line_;
      } else if (c == '\\' && quote == '"') {
        ++at_;  // and past the escaped character below, which may be a line's end
        if (Peek() == '\n') ++line_;
      } else if (c == quote && (!multiline || (Peek(1) == quote && Peek(2) == quote))) {
        at_ += multiline ? 3 : 1;
        while (multiline && Peek() == quote) ++at_;  // up to two quotes end the text
        return;
      }
      ++at_;
    }
  }

  // Reads a dotted key whose table is `depth` deep and appends its parts to `key`, as far as the
  // first part too deep; the depth it reaches (`depth` when there is no key).
  std::size_t ReadKey(std::size_t depth, std::string& key) {
    for (;;) {
      SkipBlanks();
      const std::size_t start = at_;
      if (Peek() == '"' || Peek() == '\'') {
        SkipString();
      } else {
        while (InBareKey(Peek())) ++at_;
      }
      if (at_ == start) return depth;
      if (++depth <= kLimitsFileDepthMax + 1) {
        if (!key.empty()) key += '.';
        key.append(text_.substr(start, at_ - start));
      } else if (depth == kLimitsFileDepthMax + 2) {
        key += "...";
      }
      SkipBlanks();
      if (Peek() != '.') return depth;
      ++at_;
    }
  }

  // A dotted key in the table `table`, `depth` deep, then "=" and its value.
  void ReadKeyValue(std::size_t depth, std::string table, std::size_t line) {
    const std::size_t keyDepth = ReadKey(depth, table);
    if (TooDeep(keyDepth, table, line)) return;
    SkipBlanks();
    if (keyDepth > depth && Peek() == '=') {
      ++at_;
      ReadValue(keyDepth, table, line);
    }
  }

  // The value of a key `depth` deep.
  void ReadValue(std::size_t depth, const std::string& key, std::size_t line) {
    SkipBlanks();
    const char first = Peek();
    if (first == '"' || first == '\'') return SkipString();
    if (first != '[' && first != '{') {  // a number, a date or a truth value
      while (at_ < text_.size() &&
             std::string_view(",]}#\r\n").find(Peek()) == std::string_view::npos)
        ++at_;
      return;
    }
    ++at_;
    if (first == '[' && TooDeep(depth + 1, key, line)) return;
    const char end = first == '[' ? ']' : '}';
    while (!found_) {
      SkipBlanksLinesAndComments();
      if (at_ >= text_.size() || Peek() == end) break;
      const std::size_t before = at_;
      if (Peek() == ',') {
        ++at_;
      } else if (first == '[') {
        ReadValue(depth + 1, key, line);
      } else {
        ReadKeyValue(depth, key, line);
      }
      if (at_ == before) ++at_;  // not TOML: the reader stops here
    }
    ++at_;
  }

  bool TooDeep(std::size_t depth, const std::string& key, std::size_t line) {
    if (depth > kLimitsFileDepthMax) found_.emplace(line, key);
    return found_.has_value();
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::optional<std::pair<std::size_t, std::string>> found_;
};

LimitsFileError Refusal(LimitsFileError::Kind kind, const std::string& path) {
  LimitsFileError error;
  error.kind = kind;
  error.path = path;
  return error;
}

LimitsFileError CannotRead(const std::string& path, int errorNumber) {
  LimitsFileError error = Refusal(LimitsFileError::Kind::CannotRead, path);
  error.errorNumber = errorNumber;
  return error;
}

// Opens the limits file without waiting, as the logs are opened: a named pipe in its place would
// otherwise hold the program until a writer came. 0 with `file` open for a plain file (or a
// folder, which reading then tells), 0 with `file` closed for anything else, or the errno value.
int OpenLimitsFileToRead(const std::string& path, platform::File& file) {
  if (const int error = file.OpenForReading(path); error != 0) return error;
  platform::FileStatus status;
  if (const int error = file.Status(status); error != 0) return error;
  if (status.type != platform::FileType::Regular && status.type != platform::FileType::Folder) {
    file.Close();
  }
  return 0;
}

}  // namespace

LimitsFileResult ParseLimits(std::string_view text, const std::string& path) {
  if (auto deep = DeepKeyFinder(text).Find()) {
    LimitsFileError error = Refusal(LimitsFileError::Kind::TooDeep, path);
    error.line = deep->first;
    error.key = std::move(deep->second);
    return {Limits{}, error};
  }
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
  if (const int error = OpenLimitsFileToRead(path, file); error != 0) {
    return {Limits{}, CannotRead(path, error)};
  }
  if (!file.IsOpen()) return {Limits{}, Refusal(LimitsFileError::Kind::NotAPlainFile, path)};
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
  if (got > kLimitsFileMax) return {Limits{}, Refusal(LimitsFileError::Kind::TooLarge, path)};
  text.resize(got);
  return ParseLimits(text, path);
}

LimitsFileResult ReadLimitsFileToCheck(const std::string& path) {
  LimitsFileResult read = ReadLimitsFile(path);
  if (!read.error && !AnyBound(read.limits))
    read.error = Refusal(LimitsFileError::Kind::NoBound, path);
  return read;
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
