#include "csv_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "model/channel_table.h"
#include "model/windows1252.h"

namespace tolvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint64_t kEachByte = 0x0101010101010101;

// Nonzero when a byte of the word is `byte`: that byte of w is zero, and subtracting one from
// it borrows into its high bit.
std::uint64_t ByteFound(std::uint64_t word, char byte) {
  const std::uint64_t w = word ^ (kEachByte * static_cast<unsigned char>(byte));
  return (w - kEachByte) & ~w & (kEachByte << 7);
}

// A comma, a quote, CR or LF makes a field quoted; CR and LF only when they are written as
// they are.
bool HasSpecial(std::uint64_t word, Controls controls) {
  const std::uint64_t found = ByteFound(word, ',') | ByteFound(word, '"');
  if (controls == Controls::kAsPictures) return found != 0;
  return (found | ByteFound(word, '\r') | ByteFound(word, '\n')) != 0;
}

bool IsSpecial(char c, Controls controls) {
  return c == ',' || c == '"' || (controls == Controls::kAsTheyAre && (c == '\r' || c == '\n'));
}

// A text of eight bytes or more is checked eight bytes at a time, its last eight with the word
// that ends it.
bool NeedsQuotes(std::string_view text, Controls controls) {
  if (text.size() < 8)
    return std::any_of(text.begin(), text.end(),
                       [controls](char c) { return IsSpecial(c, controls); });
  const char* const last = text.data() + text.size() - 8;
  std::uint64_t word;
  for (const char* p = text.data(); p < last; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if (HasSpecial(word, controls)) return true;
  }
  std::memcpy(&word, last, sizeof word);
  return HasSpecial(word, controls);
}

// One field holding Windows-1252 text, in UTF-8, quoted when it must be: at most
// 2 + 3 * text.size() bytes.
char* PutTextField(char* out, std::string_view windows1252,
                   Controls controls = Controls::kAsTheyAre) {
  if (!NeedsQuotes(windows1252, controls))
    return out + Windows1252ToUtf8(out, windows1252, controls);
  *out++ = '"';
  for (const char c : windows1252) {
    if (c == '"') *out++ = '"';
    out += Windows1252ToUtf8(out, static_cast<unsigned char>(c), controls);
  }
  *out++ = '"';
  return out;
}

void AppendTextField(std::string& row, std::string_view windows1252) {
  if (!row.empty()) row += ',';
  std::string field(2 + windows1252.size() * kUtf8PerWindows1252Max, '\0');
  field.resize(static_cast<std::size_t>(PutTextField(field.data(), windows1252) - field.data()));
  row += field;
}

struct StatusText {
  char text[2];
  std::uint8_t length;
};

// HexText of every byte, made once for the status fields of millions of rows.
const std::array<StatusText, 256> kStatusTexts = [] {
  std::array<StatusText, 256> texts{};
  for (std::size_t byte = 0; byte < texts.size(); ++byte)
    texts[byte].length =
        static_cast<std::uint8_t>(HexTextTo(texts[byte].text, static_cast<unsigned char>(byte)));
  return texts;
}();

// The column names as Windows-1252 text, as the channel table holds its names and units.
std::vector<std::string> ColumnNames() {
  std::vector<std::string> names = {"frame", "time"};
  for (const ChannelInfo& channel : Channels()) names.push_back(ChannelWithUnit(channel));
  names.insert(names.end(), {"status 1", "status 2", "status 3", "raw"});
  return names;
}

}  // namespace

std::vector<std::string> CsvColumnNames() {
  std::vector<std::string> names = ColumnNames();
  for (std::string& name : names) name = Windows1252ToUtf8(name);
  return names;
}

std::string CsvHeader() {
  std::string row;
  for (const std::string& name : ColumnNames()) AppendTextField(row, name);
  row += kLineEnd;
  return row;
}

CsvRowFormatter::ValueText CsvRowFormatter::MakeValueText(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  ValueText made{};
  if (std::isnan(value)) {  // whatever its sign and payload
    made.length = 3;
    std::memcpy(made.text, "nan", made.length);
  } else {
    made.length = static_cast<std::uint8_t>(
        std::to_chars(made.text, made.text + kValueTextMax, value).ptr - made.text);
  }
  return made;
}

std::string CsvColumnName(std::size_t channel) {
  return Windows1252ToUtf8(ChannelWithUnit(Channels()[channel]));
}

std::string CsvField(std::string_view utf8) {
  if (!NeedsQuotes(utf8, Controls::kAsTheyAre)) return std::string(utf8);
  std::string field = "\"";
  for (const char c : utf8) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::string CsvValueText(float value) {
  const auto made = CsvRowFormatter::MakeValueText(std::bit_cast<std::uint32_t>(value));
  return {made.text, made.length};
}

std::size_t CsvRowFormatter::Format(char* out, std::uint64_t number, const FrameRecord& frame) {
  char* p = std::to_chars(out, out + 20, number).ptr;
  *p++ = ',';
  p += times_.Write(p, frame.Time);
  for (const float value : frame.Values) {
    *p++ = ',';
    p += FormatValue(p, value);
  }
  for (std::size_t i = 0; i < kStatusByteCount; ++i) {
    *p++ = ',';
    if (const std::optional<unsigned char> byte = StatusByte(frame.Raw(), i)) {
      const StatusText& hex = kStatusTexts[*byte];
      std::memcpy(p, hex.text, sizeof hex.text);
      p += hex.length;
    }
  }
  *p++ = ',';
  // Status bytes are often NUL or other control bytes, which spreadsheets and pandas' reader
  // take as the end of the text: they are written as their pictures.
  p = PutTextField(p, frame.Raw(), Controls::kAsPictures);
  p = std::copy(kLineEnd.begin(), kLineEnd.end(), p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace tolvane
