#include "csv_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "beside_log.h"
#include "model/channel_table.h"
#include "model/windows1252.h"

namespace tolvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Rows go to the file in blocks of this size, written while the next block is filled.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::uint64_t kProgressRows = 16384;

constexpr std::uint64_t kEachByte = 0x0101010101010101;

// Nonzero when a byte of the word is `byte`: that byte of w is zero, and subtracting one from
// it borrows into its high bit.
std::uint64_t ByteFound(std::uint64_t word, char byte) {
  const std::uint64_t w = word ^ (kEachByte * static_cast<unsigned char>(byte));
  return (w - kEachByte) & ~w & (kEachByte << 7);
}

bool HasSpecial(std::uint64_t word) {
  return (ByteFound(word, ',') | ByteFound(word, '"') | ByteFound(word, '\r') |
          ByteFound(word, '\n')) != 0;
}

bool IsSpecial(char c) {
  return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// A comma, a quote, CR or LF makes a field quoted. A text of eight bytes or more is checked
// eight bytes at a time, its last eight with the word that ends it.
bool NeedsQuotes(std::string_view text) {
  if (text.size() < 8) return std::any_of(text.begin(), text.end(), IsSpecial);
  const char* const last = text.data() + text.size() - 8;
  std::uint64_t word;
  for (const char* p = text.data(); p < last; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if (HasSpecial(word)) return true;
  }
  std::memcpy(&word, last, sizeof word);
  return HasSpecial(word);
}

// One field holding Windows-1252 text, in UTF-8, quoted when it must be: at most
// 2 + 3 * text.size() bytes.
char* PutTextField(char* out, std::string_view windows1252) {
  if (!NeedsQuotes(windows1252)) return out + Windows1252ToUtf8(out, windows1252);
  *out++ = '"';
  for (const char c : windows1252) {
    if (c == '"') *out++ = '"';
    out += Windows1252ToUtf8(out, static_cast<unsigned char>(c));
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

std::string_view WithoutPadding(std::string_view name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// A name for the temporary file, hidden beside the CSV: ".NAME.XXXXXX".
std::string TemporaryName(const std::string& path, std::minstd_rand& random) {
  const std::size_t nameStart = path.rfind('/') + 1;  // npos + 1 == 0: no folder part
  std::string name = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".";
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Creates a file of a fresh name beside `path`, with the permissions a new file of the user's
// gets (unlike mkstemp's owner-only ones). Returns the descriptor and sets `temporaryPath`, or
// returns -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath) {
  std::minstd_rand random(static_cast<std::uint_fast32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = TemporaryName(path, random);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporaryPath = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

std::string CsvPath(std::string_view logPath) {
  return PathBesideLog(logPath, ".csv");
}

std::string CsvHeader() {
  std::string row = "frame";
  for (const ChannelInfo& channel : Channels()) {
    std::string field(WithoutPadding(channel.Name));
    field += " [";
    field += channel.Unit;
    field += "]";
    AppendTextField(row, field);
  }
  for (const std::string_view field : {"status 1", "status 2", "status 3", "raw"})
    AppendTextField(row, field);
  row += kLineEnd;
  return row;
}

CsvRowFormatter::ValueText CsvRowFormatter::MakeValueText(std::uint32_t bits) {
  static_assert(std::endian::native == std::endian::little, "the length is the tail's top byte");
  const float value = std::bit_cast<float>(bits);
  char text[sizeof(ValueText)] = {};
  if (std::isnan(value)) {  // whatever its sign and payload
    text[kValueTextMax] = 3;
    std::memcpy(text, "nan", 3);
  } else {
    text[kValueTextMax] =
        static_cast<char>(std::to_chars(text, text + kValueTextMax, value).ptr - text);
  }
  return std::bit_cast<ValueText>(text);
}

std::size_t CsvRowFormatter::Format(char* out, std::uint64_t number, const FrameRecord& frame) {
  char* p = std::to_chars(out, out + 20, number).ptr;
  for (const float value : frame.Values) {
    *p++ = ',';
    const ValueText text = valueTexts_.Get(std::bit_cast<std::uint32_t>(value), MakeValueText);
    std::memcpy(p, &text, sizeof text);
    p += text.Length();
  }
  for (std::size_t i = 0; i < kStatusByteCount; ++i) {
    *p++ = ',';
    const std::size_t position = kFirstStatusByte + i;
    if (position < frame.RawLength) {
      const StatusText& hex = kStatusTexts[static_cast<unsigned char>(frame.RawBytes[position])];
      std::memcpy(p, hex.text, sizeof hex.text);
      p += hex.length;
    }
  }
  *p++ = ',';
  p = PutTextField(p, frame.Raw());
  p = std::copy(kLineEnd.begin(), kLineEnd.end(), p);
  return static_cast<std::size_t>(p - out);
}

CsvWriter::~CsvWriter() {
  RemoveTemporary();
}

bool CsvWriter::Begin(const std::string& csvPath, const std::string& logPath) {
  RemoveTemporary();
  result_ = CsvResult{};
  result_.path = csvPath;
  if (IsTheLog(logPath, csvPath)) return Fail(CsvResult::Failure::IsTheLog, 0);
  fd_ = CreateTemporaryBeside(csvPath, temporaryPath_);
  if (fd_ < 0) return Fail(CsvResult::Failure::CannotCreate, errno);
  blocks_ = std::make_unique<BlockWriter>(fd_, kBlockBytes);
  const std::string header = CsvHeader();
  filled_ = header.copy(blocks_->Block(), header.size());
  return true;
}

bool CsvWriter::Append(const FrameRecord& frame) {
  if (fd_ < 0) return false;
  if (kBlockBytes - filled_ < CsvRowFormatter::kRowRoom) {
    if (!blocks_->HandOver(filled_)) return Fail(CsvResult::Failure::CannotWrite, blocks_->Error());
    filled_ = 0;
  }
  filled_ += formatter_.Format(blocks_->Block() + filled_, result_.rowsWritten + 1, frame);
  ++result_.rowsWritten;
  return true;
}

CsvResult CsvWriter::Finish() {
  if (fd_ < 0) return result_;
  if (const int error = blocks_->Finish(filled_); error != 0) {
    Fail(CsvResult::Failure::CannotWrite, error);
    return result_;
  }
  blocks_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(CsvResult::Failure::CannotWrite, errno);
  } else if (std::rename(temporaryPath_.c_str(), result_.path.c_str()) != 0) {
    Fail(CsvResult::Failure::CannotReplace, errno);
  } else {
    temporaryPath_.clear();
  }
  return result_;
}

CsvResult CsvWriter::Cancel() {
  if (fd_ >= 0) {
    RemoveTemporary();
    result_.outcome = CsvResult::Outcome::Cancelled;
  }
  return result_;
}

bool CsvWriter::Fail(CsvResult::Failure failure, int systemError) {
  RemoveTemporary();
  result_.outcome = CsvResult::Outcome::Failed;
  result_.failure = failure;
  result_.systemError = systemError;
  return false;
}

void CsvWriter::RemoveTemporary() {
  blocks_.reset();  // its thread no longer writes to the file
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

CsvResult ExportCsv(const FrameStore& store, const std::string& csvPath, const std::string& logPath,
                    const CsvProgress& progress) {
  CsvWriter writer;
  if (!writer.Begin(csvPath, logPath)) return writer.Finish();
  const std::size_t count = store.FrameCount();
  for (std::size_t number = 1; number <= count; ++number) {
    if (!writer.Append(store.Frame(number))) break;
    if (number % kProgressRows == 0 && progress && !progress(number, count)) return writer.Cancel();
  }
  return writer.Finish();
}

}  // namespace tolvane
