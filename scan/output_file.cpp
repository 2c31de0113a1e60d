#include "output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvane {

namespace {

ScanError::Found FoundOf(mode_t mode) {
  if (S_ISLNK(mode)) return ScanError::Found::Link;
  if (S_ISDIR(mode)) return ScanError::Found::Folder;
  if (S_ISFIFO(mode)) return ScanError::Found::Pipe;
  if (S_ISSOCK(mode)) return ScanError::Found::Socket;
  return ScanError::Found::Device;
}

// A plain file with other names (hard links) than the one it was opened by: writing it would
// change what they name too.
bool HasOtherNames(const struct stat& info) {
  return info.st_nlink > 1;
}

// What stands at `path` itself when it is something other than a plain file.
std::optional<ScanError::Found> NotAPlainFileAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return FoundOf(info.st_mode);
}

OpenedOutput Refused(int& fd, OutputRefusal refusal) {
  if (fd >= 0) ::close(fd);
  fd = -1;
  return {-1, refusal};
}

}  // namespace

OpenedOutput OpenOutput(const std::string& path, bool create) {
  // O_NONBLOCK keeps a named pipe from holding the open until a reader comes (writes to a plain
  // file ignore it).
  int fd = ::open(path.c_str(),
                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) {
    const int error = errno;
    if (const auto found = NotAPlainFileAt(path)) {
      return Refused(fd, {ScanError::Kind::NotAPlainFile, 0, *found});
    }
    if (error == ENOENT && !create) return {};
    return Refused(fd, {ScanError::Kind::CannotCreate, error});
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Refused(fd, {ScanError::Kind::CannotCreate, errno});
  if (!S_ISREG(info.st_mode)) {
    return Refused(fd, {ScanError::Kind::NotAPlainFile, 0, FoundOf(info.st_mode)});
  }
  if (HasOtherNames(info)) {
    return Refused(fd, {ScanError::Kind::NotAPlainFile, 0, ScanError::Found::OtherNames});
  }
  if (!LockOutput(fd)) {
    if (errno == EWOULDBLOCK) return Refused(fd, {ScanError::Kind::InUse});
    return Refused(fd, {ScanError::Kind::CannotCreate, errno});
  }
  return {fd, std::nullopt};
}

bool LockOutput(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

int WriteAll(int fd, const char* data, std::size_t size, std::size_t& written) {
  for (written = 0; written < size;) {
    const ssize_t done = ::write(fd, data + written, size - written);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(done);
  }
  return 0;
}

void CutBackTo(int fd, std::uint64_t bytes) {
  [[maybe_unused]] const int ignored = ::ftruncate(fd, static_cast<off_t>(bytes));
}

bool StillAtItsName(int fd, const std::string& path, int& errorNumber) {
  struct stat open {};
  struct stat named {};
  errorNumber = 0;
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return true;  // out of sight, not known to be gone
    errorNumber = ENOENT;
    return false;
  }
  return ::fstat(fd, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace tolvane
