#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "block_writer.h"
#include "model/frame_store.h"
#include "model/result_memo.h"

namespace tolvane {

// The decoded frames as a CSV file for spreadsheets and analysis tools: UTF-8 without a
// byte-order mark, comma-separated, CRLF line ends, fields quoted as RFC 4180 says. A header row,
// then one row per frame: its number, the eleven values, the three status bytes, the raw text.

// The CSV file's path beside a log, named as the report is: "pass1.day2.txt" gives "pass1.csv".
std::string CsvPath(std::string_view logPath);

// The header row: "frame", each channel's name and unit ("Battery 1 [V]"), "status 1" to
// "status 3", "raw"; CRLF-terminated.
std::string CsvHeader();

// Writes frame rows. Values are written as the shortest text that reads back as the same 32-bit
// float, with "." whatever the locale ("12.3", "1e+07", "inf", "-inf", "nan"); status bytes as
// HexText gives them, an empty field for a byte the frame text does not reach; the raw text
// converted from Windows-1252 to UTF-8.
class CsvRowFormatter {
 public:
  // Writes the row of frame `number`, CRLF-terminated, at `out` and returns its length. Pieces
  // are copied in fixed sizes, which may store bytes past the row's end: `out` needs kRowRoom
  // bytes of room.
  std::size_t Format(char* out, std::uint64_t number, const FrameRecord& frame);

  // Sign, 9 significant digits, point and "e-38": the longest shortest text of a float.
  static constexpr std::size_t kValueTextMax = 15;
  static constexpr std::size_t kRawFieldMax = 2 + kFrameTextLength * 3;  // quotes, UTF-8
  static constexpr std::size_t kRowRoom = 20 + kChannelCount * (1 + kValueTextMax) +
                                          kStatusByteCount * 3 + 1 + kRawFieldMax + 2 +
                                          kValueTextMax;

 private:
  // The text in the first 15 bytes, its length in the last. Held as two words, a row takes the
  // length from a register: read back from memory, it stalled every field on the one before.
  struct ValueText {
    std::uint64_t head;
    std::uint64_t tail;
    std::size_t Length() const { return tail >> 56; }
  };
  static_assert(sizeof(ValueText) == kValueTextMax + 1);
  static ValueText MakeValueText(std::uint32_t bits);
  struct FloatBitsHash {
    std::uint64_t operator()(std::uint32_t bits) const { return bits * 0x9E3779B97F4A7C15u; }
  };
  // Telemetry repeats a few hundred distinct values over millions of frames: each one's text is
  // made once.
  ResultMemo<std::uint32_t, ValueText, FloatBitsHash> valueTexts_;
};

// How an export ended. No message text: the window and the tool each word their own.
struct CsvResult {
  enum class Outcome { Completed, Cancelled, Failed };
  enum class Failure {
    None,
    IsTheLog,       // the CSV's path names the log the frames come from
    CannotCreate,   // no temporary file could be made beside the CSV's path
    CannotWrite,    // writing the temporary file failed
    CannotReplace,  // the finished file could not be put in place under the CSV's path
  };
  Outcome outcome = Outcome::Completed;
  std::uint64_t rowsWritten = 0;  // frame rows, the header not counted
  std::string path;               // the CSV file's path
  Failure failure = Failure::None;
  int systemError = 0;  // errno of the failed step, 0 with IsTheLog
};

// Writes a CSV file frame by frame, for callers that decode, write and forget. The rows go to a
// temporary file beside the CSV's path, which replaces any earlier file of that name only when
// Finish succeeds: a failed or cancelled export leaves the earlier file as it was and no
// temporary behind.
class CsvWriter {
 public:
  CsvWriter() = default;
  ~CsvWriter();  // an unfinished export is cancelled
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // Begins the export to `csvPath` with the header row. `logPath` is the log the frames come
  // from, which the CSV never replaces. False when the export failed; Finish then tells why.
  bool Begin(const std::string& csvPath, const std::string& logPath);

  // Writes the row of the next frame (numbered from 1). False once the export has failed.
  bool Append(const FrameRecord& frame);

  // Writes what is left and puts the file in place.
  CsvResult Finish();

  // Ends the export and removes the temporary file.
  CsvResult Cancel();

 private:
  bool Fail(CsvResult::Failure failure, int systemError);
  void RemoveTemporary();

  CsvRowFormatter formatter_;
  int fd_ = -1;
  std::unique_ptr<BlockWriter> blocks_;  // while fd_ is open
  std::size_t filled_ = 0;               // bytes of the block being filled
  std::string temporaryPath_;
  CsvResult result_;
};

// Called (when not empty) every few thousand rows with the rows written so far and the store's
// frame count; returning false cancels the export.
using CsvProgress = std::function<bool(std::uint64_t rowsWritten, std::uint64_t rowCount)>;

// Writes every frame of `store` to a CSV file at `csvPath` as CsvWriter does.
CsvResult ExportCsv(const FrameStore& store, const std::string& csvPath, const std::string& logPath,
                    const CsvProgress& progress);

}  // namespace tolvane
