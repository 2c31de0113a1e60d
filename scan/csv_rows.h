#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/frame_record.h"
#include "model/frame_time.h"
#include "model/result_memo.h"

namespace tolvane {

// The rows of the CSV export: UTF-8 without a byte-order mark, comma-separated, CRLF line ends,
// fields quoted as RFC 4180 says. A header row, then one row per frame: its number, its time,
// the eleven values, the three status bytes, the raw text.

// The columns in order, in UTF-8: "frame", "time", each channel's name and unit
// ("Battery 1 [V]"), "status 1" to "status 3", "raw". Readers that take the frames another way
// (the Python module) name theirs the same.
std::vector<std::string> CsvColumnNames();

// The header row: the column names, CRLF-terminated.
std::string CsvHeader();

// A channel's column name as the header row gives it, in UTF-8 and unquoted: "Battery 1 [V]".
std::string CsvColumnName(std::size_t channel);

// A field of UTF-8 text, quoted as RFC 4180 says when it holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view utf8);

// A value as the rows write it: the shortest text that reads back as the same 32-bit float,
// with "." whatever the locale ("12.3", "1e+07", "inf", "-inf", "nan").
std::string CsvValueText(float value);

// Writes frame rows. The time as TimeText writes it, empty without one. Values are written as the
// shortest text that reads back as the same 32-bit float, with "." whatever the locale ("12.3",
// "1e+07", "inf", "-inf", "nan"); status bytes as HexText gives them, an empty field for a byte the
// frame text does not reach; the raw text converted from Windows-1252 to UTF-8, its control bytes
// as their pictures (NUL as U+2400).
class CsvRowFormatter {
 public:
  // Writes the row of frame `number`, CRLF-terminated, at `out` and returns its length. Pieces
  // are copied in fixed sizes, which may store bytes past the row's end: `out` needs kRowRoom
  // bytes of room.
  std::size_t Format(char* out, std::uint64_t number, const FrameRecord& frame);

  // Writes `value` as the rows write it at `out` and returns its length; `out` needs
  // kValueTextMax + 1 bytes of room.
  std::size_t FormatValue(char* out, float value) {
    const ValueText text = valueTexts_.Get(std::bit_cast<std::uint32_t>(value), MakeValueText);
    std::memcpy(out, &text, sizeof text);
    return text.length;
  }

  // Sign, 9 significant digits, point and exponent ("-1.00000075e-36"): the longest shortest
  // text of a float.
  static constexpr std::size_t kValueTextMax = 15;
  static constexpr std::size_t kRawFieldMax = 2 + kFrameTextLength * 3;  // quotes, UTF-8
  // Number, time, values, status bytes, raw text, line end, and a value's whole-size copy at
  // most.
  static constexpr std::size_t kRowRoom =
      20 + 1 + kTimeTextMax + kChannelCount * (1 + kValueTextMax) + kStatusByteCount * 3 + 1 +
      kRawFieldMax + 2 + kValueTextMax;

 private:
  friend std::string CsvValueText(float value);
  struct ValueText {
    char text[kValueTextMax];
    std::uint8_t length;
  };
  static ValueText MakeValueText(std::uint32_t bits);
  // Telemetry repeats a few hundred distinct values over millions of frames: each one's text is
  // made once.
  ResultMemo<std::uint32_t, ValueText, FloatBitsHash> valueTexts_;
  TimeTextWriter times_;
};

}  // namespace tolvane
