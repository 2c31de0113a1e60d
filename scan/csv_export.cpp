#include "csv_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <random>

#include "beside_log.h"
#include "csv_pipeline.h"

namespace tolvane {

namespace {

constexpr std::uint64_t kProgressRows = 16384;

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

CsvWriter::CsvWriter() = default;

CsvWriter::~CsvWriter() {
  RemoveTemporary();
}

bool CsvWriter::Begin(const std::string& csvPath, const std::string& logPath) {
  RemoveTemporary();
  result_ = CsvResult{};
  result_.path = csvPath;
  if (IsTheLog(logPath, csvPath)) return Fail(CsvResult::Failure::Refused, 0);
  fd_ = CreateTemporaryBeside(csvPath, temporaryPath_);
  if (fd_ < 0) return Fail(CsvResult::Failure::CannotCreate, errno);
  try {
    pipeline_ = std::make_unique<CsvPipeline>(fd_);
  } catch (const std::bad_alloc&) {
    return Fail(CsvResult::Failure::CannotWrite, ENOMEM);
  }
  return true;
}

bool CsvWriter::Append(const FrameRecord& frame) {
  if (fd_ < 0) return false;
  if (!pipeline_->Add(frame)) return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  ++result_.rowsWritten;
  return true;
}

bool CsvWriter::AppendFrames(const FrameStore& store, std::size_t first, std::size_t last) {
  if (fd_ < 0) return false;
  if (!pipeline_->AddFrames(store, first, last))
    return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  result_.rowsWritten += last + 1 - first;
  return true;
}

bool CsvWriter::PutInPlace() {
  if (fd_ < 0) return false;
  if (const int error = pipeline_->Flush(); error != 0) {
    return Fail(CsvResult::Failure::CannotWrite, error);
  }
  return MoveInPlace();
}

CsvResult CsvWriter::Finish() {
  if (fd_ < 0) return result_;
  if (const int error = pipeline_->Finish(); error != 0) {
    Fail(CsvResult::Failure::CannotWrite, error);
    return result_;
  }
  pipeline_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(CsvResult::Failure::CannotWrite, errno);
  } else {
    MoveInPlace();
  }
  return result_;
}

// The temporary file takes the CSV's name, unless it has already.
bool CsvWriter::MoveInPlace() {
  if (temporaryPath_.empty()) return true;
  if (std::rename(temporaryPath_.c_str(), result_.path.c_str()) != 0) {
    return Fail(CsvResult::Failure::CannotReplace, errno);
  }
  temporaryPath_.clear();
  return true;
}

CsvResult CsvWriter::Cancel() {
  if (fd_ >= 0) {
    RemoveTemporary();
    result_.outcome = CsvResult::Outcome::Cancelled;
  }
  return result_;
}

bool CsvWriter::Fail(CsvResult::Failure failure, int errorNumber) {
  RemoveTemporary();
  result_.outcome = CsvResult::Outcome::Failed;
  result_.failure = failure;
  result_.errorNumber = errorNumber;
  return false;
}

void CsvWriter::RemoveTemporary() {
  pipeline_.reset();  // its threads no longer write to the file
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
  for (std::size_t first = 1; first <= count; first += kProgressRows) {
    const std::size_t last = std::min(count, first + kProgressRows - 1);
    if (!writer.AppendFrames(store, first, last)) break;
    if (last < count && progress && !progress(last, count)) return writer.Cancel();
  }
  return writer.Finish();
}

}  // namespace tolvane
