#include "csv_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <new>
#include <random>

#include "beside_log.h"
#include "csv_pipeline.h"
#include "output_file.h"

namespace tolvane {

namespace {

constexpr std::uint64_t kProgressRows = 16384;
constexpr std::size_t kRandomLetters = 6;

// The folder a path names its file in.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name for a temporary file, hidden beside the CSV: ".NAME.XXXXXX". A NAME too long for that
// to fit in a file name is shortened (at a character's start), so that every CSV name that fits
// has a temporary one.
std::string TemporaryName(const std::string& path, std::minstd_rand& random) {
  const std::size_t nameStart = path.rfind('/') + 1;  // npos + 1 == 0: no folder part
  std::string_view name = std::string_view(path).substr(nameStart);
  constexpr std::size_t kRoom = NAME_MAX - 2 - kRandomLetters;
  if (name.size() > kRoom) {
    std::size_t cut = kRoom;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  std::string temporary = path.substr(0, nameStart) + "." + std::string(name) + ".";
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = 0; i < kRandomLetters; ++i) {
    temporary += kLetters[random() % (sizeof kLetters - 1)];
  }
  return temporary;
}

// Makes a file under a fresh temporary name beside `path` with `make` (true, or false with
// errno set) and sets `temporaryPath`; false with errno set when no name could be had.
template <typename Make>
bool UnderFreshName(const std::string& path, std::string& temporaryPath, Make make) {
  std::minstd_rand random(static_cast<std::uint_fast32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = TemporaryName(path, random);
    if (make(name)) {
      temporaryPath = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Creates the temporary file the CSV at `path` is written to, with the permissions a new file of
// the user's gets (unlike mkstemp's owner-only ones): without a name where the file system
// allows, else under a fresh hidden name beside the CSV (set in `temporaryPath`). Returns the
// descriptor, or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath) {
  const int unnamed = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
  int fd = -1;
  UnderFreshName(path, temporaryPath, [&fd](const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  return fd;
}

// Gives the unnamed temporary file `fd` a fresh hidden name beside `path`, the step before it
// takes the CSV's name (a link cannot replace a file). False with errno set.
bool NameTemporary(int fd, const std::string& path, std::string& temporaryPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return UnderFreshName(path, temporaryPath, [&](const std::string& name) {
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    // Without /proc, the system links a descriptor itself for a user allowed to.
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  });
}

CsvResult::Failure FailureOf(ScanError::Kind refusal) {
  switch (refusal) {
    case ScanError::Kind::NotAPlainFile:
      return CsvResult::Failure::NotAPlainFile;
    case ScanError::Kind::InUse:
      return CsvResult::Failure::InUse;
    default:
      return CsvResult::Failure::CannotCreate;
  }
}

}  // namespace

std::string CsvPath(std::string_view logPath) {
  return PathBesideLog(logPath, ".csv");
}

CsvWriter::CsvWriter() = default;

CsvWriter::~CsvWriter() {
  RemoveTemporary();
}

bool CsvWriter::Begin(const std::string& csvPath, const std::string& logPath,
                      const RunLogs* runLogs) {
  RemoveTemporary();
  result_ = CsvResult{};
  result_.path = csvPath;
  if (IsTheLog(logPath, csvPath)) return Fail(CsvResult::Failure::Refused, 0);
  if (runLogs != nullptr && runLogs->Holds(csvPath)) return Fail(CsvResult::Failure::AnotherLog, 0);
  // The file at the name is looked at, and held, as the report is.
  const OpenedOutput earlier = OpenOutput(csvPath, false);
  if (earlier.refusal) {
    return Fail(FailureOf(earlier.refusal->kind), earlier.refusal->errorNumber,
                earlier.refusal->found);
  }
  replaced_ = earlier.fd;
  fd_ = CreateTemporaryBeside(csvPath, temporaryPath_);
  if (fd_ < 0) return Fail(CsvResult::Failure::CannotCreate, errno);
  unnamed_ = temporaryPath_.empty();
  struct stat info {};
  if (replaced_ >= 0 &&
      (::fstat(replaced_, &info) != 0 || ::fchmod(fd_, info.st_mode & 0777) != 0)) {
    return Fail(CsvResult::Failure::CannotCreate, errno);
  }
  if (!LockOutput(fd_)) return Fail(CsvResult::Failure::CannotCreate, errno);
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

bool CsvWriter::AppendEntries(const FrameStore& store, std::span<const std::uint32_t> entries) {
  if (fd_ < 0) return false;
  if (!pipeline_->AddEntries(store, entries.data(), entries.size()))
    return Fail(CsvResult::Failure::CannotWrite, pipeline_->Error());
  result_.rowsWritten += entries.size();
  return true;
}

bool CsvWriter::PutInPlace() {
  if (fd_ < 0 || !StillInPlace()) return false;
  if (const int error = pipeline_->Flush(); error != 0) {
    return Fail(CsvResult::Failure::CannotWrite, error);
  }
  return MoveInPlace();
}

CsvResult CsvWriter::Finish() {
  if (fd_ < 0 || !StillInPlace()) return result_;
  if (const int error = pipeline_->Finish(); error != 0) {
    Fail(CsvResult::Failure::CannotWrite, error);
    return result_;
  }
  // An unnamed file would be lost when closed.
  if (unnamed_ && !NameTemporary(fd_, result_.path, temporaryPath_)) {
    Fail(CsvResult::Failure::CannotReplace, errno);
    return result_;
  }
  unnamed_ = false;
  pipeline_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {  // a file system may report a failed write only here
    Fail(CsvResult::Failure::CannotWrite, errno);
  } else {
    MoveInPlace();
  }
  return result_;
}

// The temporary file takes the CSV's name, unless it has already; the earlier file's lock is
// then let go.
bool CsvWriter::MoveInPlace() {
  if (result_.inPlace) return true;
  if (unnamed_ && !NameTemporary(fd_, result_.path, temporaryPath_)) {
    return Fail(CsvResult::Failure::CannotReplace, errno);
  }
  unnamed_ = false;
  if (std::rename(temporaryPath_.c_str(), result_.path.c_str()) != 0) {
    return Fail(CsvResult::Failure::CannotReplace, errno);
  }
  temporaryPath_.clear();
  result_.inPlace = true;
  if (replaced_ >= 0) ::close(replaced_);
  replaced_ = -1;
  return true;
}

// A file put in place that no longer stands at its name is someone else's affair now: the
// export stops, and says so.
bool CsvWriter::StillInPlace() {
  int errorNumber = 0;
  if (!result_.inPlace || StillAtItsName(fd_, result_.path, errorNumber)) return true;
  return Fail(CsvResult::Failure::Gone, errorNumber);
}

CsvResult CsvWriter::Cancel() {
  if (fd_ >= 0) {
    RemoveTemporary();
    result_.outcome = CsvResult::Outcome::Cancelled;
  }
  return result_;
}

bool CsvWriter::Fail(CsvResult::Failure failure, int errorNumber, ScanError::Found found) {
  // A file in place that could not be written further holds the rows written whole.
  result_.inPlace = result_.inPlace && failure == CsvResult::Failure::CannotWrite;
  if (result_.inPlace && pipeline_) result_.rowsWritten = pipeline_->RowsWritten();
  RemoveTemporary();
  result_.outcome = CsvResult::Outcome::Failed;
  result_.failure = failure;
  result_.errorNumber = errorNumber;
  result_.found = found;
  return false;
}

void CsvWriter::RemoveTemporary() {
  pipeline_.reset();  // its threads no longer write to the file
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  unnamed_ = false;
  if (replaced_ >= 0) ::close(replaced_);
  replaced_ = -1;
}

namespace {

// Begins an export and has `append(first, end)` add rows [first, end) of `count`, a step at a
// time, asking `progress` between the steps.
template <typename Append>
CsvResult ExportInSteps(const std::string& csvPath, const std::string& logPath, std::size_t count,
                        const CsvProgress& progress, Append append) {
  CsvWriter writer;
  if (!writer.Begin(csvPath, logPath)) return writer.Finish();
  for (std::size_t first = 0; first < count; first += kProgressRows) {
    const std::size_t end = std::min(count, first + kProgressRows);
    if (!append(writer, first, end)) break;
    if (end < count && progress && !progress(end, count)) return writer.Cancel();
  }
  return writer.Finish();
}

}  // namespace

CsvResult ExportCsv(const FrameStore& store, const std::string& csvPath, const std::string& logPath,
                    const CsvProgress& progress) {
  return ExportInSteps(csvPath, logPath, store.FrameCount(), progress,
                       [&](CsvWriter& writer, std::size_t first, std::size_t end) {
                         return writer.AppendFrames(store, first + 1, end);
                       });
}

CsvResult ExportCsvEntries(const FrameStore& store, std::span<const std::uint32_t> entries,
                           const std::string& csvPath, const std::string& logPath,
                           const CsvProgress& progress) {
  return ExportInSteps(csvPath, logPath, entries.size(), progress,
                       [&](CsvWriter& writer, std::size_t first, std::size_t end) {
                         return writer.AppendEntries(store, entries.subspan(first, end - first));
                       });
}

}  // namespace tolvane
