#include "tlm_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "beside_log.h"
#include "model/channel_table.h"
#include "model/program_info.h"
#include "model/text_forms.h"

namespace tolvane {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kStatusLabel = "Status             ";
static_assert(kStatusLabel.size() == kChannelNameWidth);

char* Put(char* out, std::string_view text) {
  return out + text.copy(out, text.size());
}
}  // namespace

std::string TlmPath(std::string_view logPath) {
  return PathBesideLog(logPath, ".tlm");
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
  error_.reset();
  fd_ = ::open(tlmPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    Fail(ScanError::Kind::CannotCreate, errno);
    return false;
  }
  const std::string header = TlmHeader();
  return WriteAll(header.data(), header.size());
}

bool TlmReport::AppendTlmFrame(const FrameRecord& frame) {
  if (fd_ < 0) return false;
  char block[kTlmBlockMax];
  return WriteAll(block, FormatTlmBlock(block, frame, decimalSeparator_));
}

bool TlmReport::Close() {
  if (fd_ < 0) return !error_;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {  // a file system may report a failed write only here
    Fail(ScanError::Kind::CannotWrite, errno);
    return false;
  }
  return true;
}

// Each block goes straight to the file, so a scan stopped at any point leaves a report that
// holds every frame decoded until then.
bool TlmReport::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(ScanError::Kind::CannotWrite, errno);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void TlmReport::Fail(ScanError::Kind kind, int errorNumber) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!error_) error_ = ScanError{ScanError::File::Report, kind, path_, errorNumber};
}

}  // namespace tolvane
