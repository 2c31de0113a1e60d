#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "beside_log.h"
#include "model/frame_record.h"
#include "platform/file_access.h"
#include "scan_error.h"

namespace tolvane {

// The report's path: the log's path up to the first "." of its file name, then ".tlm"; a file
// name without "." gets ".tlm" appended. Folders keep their dots, so the report lands beside the
// log.
std::string TlmPath(std::string_view logPath);

// A report at `reportPath` would replace the log at `logPath` itself, or one of `runLogs` (when
// given): the refusal to write it, else nothing.
std::optional<ScanError> RefusalOfReport(const std::string& logPath, const std::string& reportPath,
                                         const RunLogs* runLogs = nullptr);

// The three header lines, CRLF-terminated.
std::string TlmHeader();

// Longest block FormatTlmBlock can write.
inline constexpr std::size_t kTlmBlockMax = 640;

// Writes the 14-line report block of one frame (CRLF line ends) and returns its length.
std::size_t FormatTlmBlock(char* out, const FrameRecord& frame, char decimalSeparator);

// Writes a TLM report: the header when it begins, then one block per frame. Each block is
// handed to the file as it is written, so that at every moment of a scan the report holds the
// header and the blocks of every frame decoded so far; a block that cannot be written whole is
// cut off again, so the report never ends inside a block.
class TlmReport {
 public:
  explicit TlmReport(char decimalSeparator) : decimalSeparator_(decimalSeparator) {}
  ~TlmReport();
  TlmReport(const TlmReport&) = delete;
  TlmReport& operator=(const TlmReport&) = delete;

  // Creates the file, or empties an existing one, and writes the header. Only a plain file is
  // written, reached without following a symbolic link at the report's own name; anything else
  // there (a link, a folder, a pipe, a device) is left as it is. The report is locked until
  // Close: a report that another scan holds is left as it is too. False on failure, with
  // Error() saying what failed.
  bool BeginTlmReport(const std::string& tlmPath);

  // Takes up a report that was left holding `bytes` bytes, the header and the blocks of `frames`
  // frames, to append further blocks; it is locked as a report begun. False, with nothing changed
  // and nothing told, when the file at `tlmPath` is not such a report or another scan holds it.
  bool ContinueTlmReport(const std::string& tlmPath, std::uint64_t bytes, std::size_t frames);

  // Appends the frame's block. False on failure (the report is then closed; later calls do
  // nothing and return false).
  bool AppendTlmFrame(const FrameRecord& frame);

  // Replaces the last block, that of `previous`, by the block of `frame`.
  bool ReplaceLastTlmFrame(const FrameRecord& previous, const FrameRecord& frame);

  // Closes the file; false when the last bytes could not be written.
  bool Close();

  bool IsOpen() const { return file_.IsOpen(); }

  // Whether the report still stands at its name. A report deleted or replaced meanwhile (by the
  // user, or by another program) is closed, and Error() says so: it is not written further.
  bool StillAtItsName();

  // The frames whose blocks the report holds, and its bytes: the header and those blocks.
  std::size_t FrameCount() const { return frames_; }
  std::uint64_t Bytes() const { return wholeBytes_; }

  // The first failure since the report began, if any.
  const std::optional<ScanError>& Error() const { return error_; }

 private:
  bool WriteWhole(const char* data, std::size_t size);
  void Fail(ScanError::Kind kind, int errorNumber, ScanError::Found found = {});

  char decimalSeparator_;
  platform::File file_;
  std::string path_;
  std::size_t frames_ = 0;
  std::uint64_t wholeBytes_ = 0;  // the header's and every whole block's bytes
  std::optional<ScanError> error_;
};

}  // namespace tolvane
