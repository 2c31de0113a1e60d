/*
 * Writes the text report of a scan beside its log. The report holds a header, then one block per
 * decoded frame, and each block is written to the file as soon as it is formatted. TlmReport keeps
 * the open file, its path, the frame count and wholeBytes_, the length of the header plus every
 * complete block. Only a write that succeeds advances that length, and ReplaceLastTlmFrame cuts
 * the file back by the previous frame's block length. A report is begun or continued before frames
 * are appended. Any failure goes through Fail, which closes the file, so later appends return
 * false.
 */
#include "tlm_report.h"

#include <cerrno>

#include "beside_log.h"
#include "model/channel_table.h"
#include "model/program_info.h"
#include "model/text_forms.h"
#include "output_file.h"

namespace tolvane {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kStatusLabel = "Status             ";
// Keeps the status text starting in the same column as the channel values when the names are this
// wide.
static_assert(kStatusLabel.size() == kChannelNameWidth);

// Copies the text without a terminator and returns the position just past it. The caller must have
// room for it.
char* Put(char* out, std::string_view text) {
  return out + text.copy(out, text.size());
}

}  // namespace

std::string TlmPath(std::string_view logPath) {
  return PathBesideLog(logPath, ".tlm");
}

std::optional<ScanError> RefusalOfReport(const std::string& logPath, const std::string& reportPath,
                                         const RunLogs* runLogs) {
  if (IsTheLog(logPath, reportPath))
    return ScanError{ScanError::File::Report, ScanError::Kind::Refused, reportPath, 0};
  if (runLogs != nullptr && runLogs->Holds(reportPath))
    return ScanError{ScanError::File::Report, ScanError::Kind::AnotherLog, reportPath, 0};
  return std::nullopt;
}

std::string TlmHeader() {
  std::string header(kProgramTitle);
  header += "   ";
  header += kAuthorCredit;
  header += kLineEnd;
  header.append(57, '=');
  header += kLineEnd;
  header += kLineEnd;
  return header;
}

// `out` needs kTlmBlockMax bytes. The same frame and separator always give the same length, which
// ReplaceLastTlmFrame relies on.
std::size_t FormatTlmBlock(char* out, const FrameRecord& frame, char decimalSeparator) {
  char* p = Put(out, frame.Raw());
  p = Put(p, kLineEnd);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const ChannelInfo& info = Channels()[channel];
    p = Put(p, info.Name);
    p += ValueTextTo(p, frame.Values[channel], decimalSeparator);
    p = Put(p, info.Unit);
    p = Put(p, kLineEnd);
  }
  p = Put(p, kStatusLabel);
  p += frame.StatusTo(p);
  p = Put(p, kLineEnd);
  p = Put(p, kLineEnd);
  return static_cast<std::size_t>(p - out);
}

TlmReport::~TlmReport() {
  Close();
}

bool TlmReport::BeginTlmReport(const std::string& tlmPath) {
  Close();
  path_ = tlmPath;
  // Reset after Close, so a failure in closing an earlier report does not count against this one.
  error_.reset();
  frames_ = 0;
  wholeBytes_ = 0;
  // Opened as it is, not emptied (O_TRUNC), so that nothing changes before the file is known to
  // be a plain file that no other scan writes.
  OpenedOutput opened = OpenOutput(tlmPath, true);
  if (opened.refusal) {
    Fail(opened.refusal->kind, opened.refusal->errorNumber, opened.refusal->found);
    return false;
  }
  file_ = std::move(opened.file);
  // The file is emptied only after OpenOutput has accepted it.
  if (const int error = file_.Truncate(0); error != 0) {
    Fail(ScanError::Kind::CannotCreate, error);
    return false;
  }
  const std::string header = TlmHeader();
  return WriteWhole(header.data(), header.size());
}

bool TlmReport::ContinueTlmReport(const std::string& tlmPath, std::uint64_t bytes,
                                  std::size_t frames) {
  Close();
  file_ = OpenOutput(tlmPath, false).file;
  if (!file_.IsOpen()) return false;
  platform::FileStatus status;
  // The file must end exactly where the recorded report ended. Any other size means it is not that
  // report, and it is left untouched without recording an error.
  if (file_.Status(status) != 0 || status.size != bytes || file_.Seek(bytes) != 0) {
    file_.Close();
    return false;
  }
  path_ = tlmPath;
  error_.reset();
  frames_ = frames;
  wholeBytes_ = bytes;
  return true;
}

bool TlmReport::AppendTlmFrame(const FrameRecord& frame) {
  if (!file_.IsOpen()) return false;
  char block[kTlmBlockMax];
  if (!WriteWhole(block, FormatTlmBlock(block, frame, decimalSeparator_))) return false;
  ++frames_;
  return true;
}

bool TlmReport::ReplaceLastTlmFrame(const FrameRecord& previous, const FrameRecord& frame) {
  if (!file_.IsOpen()) return false;
  char block[kTlmBlockMax];
  // The block of `previous` is formatted again only to learn its length. For example, with 1000
  // bytes written and a 400-byte last block, the file is cut to 600. `previous` must be the frame
  // last appended, or the cut lands inside a block.
  const std::uint64_t kept = wholeBytes_ - FormatTlmBlock(block, previous, decimalSeparator_);
  int error = file_.Truncate(kept);
  if (error == 0) error = file_.Seek(kept);
  if (error != 0) {
    Fail(ScanError::Kind::CannotWrite, error);
    return false;
  }
  wholeBytes_ = kept;
  // AppendTlmFrame counts the frame again. If that append fails, the count stays at the blocks the
  // file still holds.
  --frames_;
  return AppendTlmFrame(frame);
}

bool TlmReport::Close() {
  // An already closed report succeeds unless a failure has been recorded.
  if (!file_.IsOpen()) return !error_;
  if (const int error = file_.Close(); error != 0) {  // a failed write may be told only here
    Fail(ScanError::Kind::CannotWrite, error);
    return false;
  }
  return true;
}

bool TlmReport::StillAtItsName() {
  if (!file_.IsOpen()) return false;
  int errorNumber = 0;
  if (tolvane::StillAtItsName(file_, path_, errorNumber)) return true;
  Fail(ScanError::Kind::Gone, errorNumber);
  return false;
}

// Each block goes straight to the file, so a scan stopped at any point leaves a report that
// holds every frame decoded until then. A write that failed part-way (a full disk, a file-size
// limit) is cut back to the report's last whole block.
bool TlmReport::WriteWhole(const char* data, std::size_t size) {
  std::size_t whole = 0;
  if (const int error = WriteWholePieces(file_, wholeBytes_, {data, size}, {&size, 1}, whole);
      error != 0) {
    Fail(ScanError::Kind::CannotWrite, error);
    return false;
  }
  // The length advances only after the whole block is written.
  wholeBytes_ += size;
  return true;
}

void TlmReport::Fail(ScanError::Kind kind, int errorNumber, ScanError::Found found) {
  file_.Close();
  // Only the first failure is kept, with the number of frames the report held at that moment.
  if (!error_) {
    error_ = ScanError{ScanError::File::Report, kind, path_, errorNumber, frames_, found};
  }
}

}  // namespace tolvane
