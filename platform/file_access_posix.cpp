/*
 * Carries out the file-access calls on POSIX, each through one or a few system calls on the
 * descriptor a File holds, with failure given back as errno. Reads and writes repeat a call that a
 * signal cut off. Temporary output is tried first as an unnamed O_TMPFILE file in the target's
 * folder, else under a fresh hidden name from UnderFreshName; PutAtName links an unnamed one to a
 * name before rename puts it at the path.
 */
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "file_access.h"
#include "temporary_name.h"

namespace tolvane::platform {

namespace {

int Descriptor(const File& file) {
  return static_cast<int>(file.Handle());
}

FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Folder;
  if (S_ISLNK(mode)) return FileType::Link;
  if (S_ISFIFO(mode)) return FileType::Pipe;
  if (S_ISSOCK(mode)) return FileType::Socket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileType::Device;
  return FileType::Other;
}

FileStatus StatusOf(const struct stat& info) {
  FileStatus status;
  status.type = TypeOf(info.st_mode);
  // Size is kept only for a regular file, so a pipe, device or folder reports 0.
  status.size = status.type == FileType::Regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  status.id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  status.links = static_cast<std::uint64_t>(info.st_nlink);
  return status;
}

// The folder a path names its file in.
std::string FolderOf(const std::string& path) {
  // For "out/log.txt" this gives "out", for "/log" the root "/", and for a bare "log" the current
  // folder ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int File::Close() {
  if (!IsOpen()) return 0;
  // The handle is marked closed before close runs, so the destructor never tries a failed close
  // again.
  const int fd = static_cast<int>(std::exchange(handle_, kClosed));
  return ::close(fd) == 0 ? 0 : errno;
}

int File::OpenForReading(const std::string& path) {
  Close();
  // O_NONBLOCK lets a named pipe open with no writer yet; O_NOCTTY keeps a terminal from becoming
  // the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  handle_ = fd;
  struct stat info {};
  // Read-ahead advice is given only for a regular file, and its result is ignored.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return 0;
}

int File::OpenForWriting(const std::string& path, bool create) {
  Close();
  // O_NONBLOCK keeps a named pipe from holding the open until a reader comes (writes to a plain
  // file ignore it).
  const int fd = ::open(
      path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return errno;
  handle_ = fd;
  return 0;
}

int File::Status(FileStatus& status) const {
  struct stat info {};
  if (::fstat(Descriptor(*this), &info) != 0) return errno;
  status = StatusOf(info);
  return 0;
}

std::int64_t File::Read(char* into, std::size_t size, int& error) {
  for (;;) {
    // A signal that arrives before any byte gives EINTR, and the read is simply repeated.
    const ssize_t got = ::read(Descriptor(*this), into, size);
    if (got >= 0) return got;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

std::int64_t File::ReadAt(char* into, std::size_t size, std::uint64_t offset, int& error) {
  for (;;) {
    const ssize_t got = ::pread(Descriptor(*this), into, size, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

// A pipe read before it has bytes would give 0, the end, also when its first writer has not come
// yet; poll() waits for the bytes or for the last writer to leave.
int File::WaitForBytes(int milliseconds) const {
  pollfd wanted{Descriptor(*this), POLLIN, 0};
  const int ready = ::poll(&wanted, 1, milliseconds);
  if (ready > 0) return 0;
  // An interrupting signal counts as the time running out, so a stop request returns like an
  // expired wait.
  if (ready == 0 || errno == EINTR) return ETIMEDOUT;
  return errno;
}

int File::WriteAll(const char* data, std::size_t size, std::size_t& written) {
  // A short write continues from where it stopped; a full pipe, opened non-blocking, ends the loop
  // with EAGAIN.
  for (written = 0; written < size;) {
    const ssize_t done = ::write(Descriptor(*this), data + written, size - written);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(done);
  }
  return 0;
}

int File::Truncate(std::uint64_t bytes) {
  return ::ftruncate(Descriptor(*this), static_cast<off_t>(bytes)) == 0 ? 0 : errno;
}

int File::Seek(std::uint64_t offset) {
  return ::lseek(Descriptor(*this), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int File::TryLock() {
  // flock locks belong to the open file, so a second open in this same process conflicts too.
  return ::flock(Descriptor(*this), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int File::TakePermissionsOf(const File& other) {
  struct stat info {};
  if (::fstat(Descriptor(other), &info) != 0) return errno;
  // Only the permission bits are copied; setuid, setgid and sticky bits are left off.
  return ::fchmod(Descriptor(*this), info.st_mode & 0777) == 0 ? 0 : errno;
}

int PathStatus(const std::string& path, FileStatus& status, bool followLinks) {
  struct stat info {};
  if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
    return errno;
  }
  status = StatusOf(info);
  return 0;
}

int RemoveName(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* const directory = ::opendir(folder.c_str());
  if (directory == nullptr) return errno;
  names.clear();
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(directory);
  return 0;
}

int CreateTemporaryBeside(const std::string& path, File& file, std::string& temporaryPath) {
  file.Close();
  temporaryPath.clear();
  // O_TMPFILE makes a file with no name in the target's folder, so it later links on the same file
  // system.
  const int unnamed = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    file = File(unnamed);
    return 0;
  }
  // These errors mean the kernel or file system lacks O_TMPFILE; only then is a named file tried.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  return UnderFreshName(path, temporaryPath, [&file](const std::string& name) {
    // O_EXCL fails with EEXIST at a taken name instead of opening a file already there.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    file = File(fd);
    return 0;
  });
}

// A link cannot replace a file: the unnamed file first takes a fresh hidden name.
int NameTemporary(File& file, const std::string& path, std::string& temporaryPath) {
  if (!temporaryPath.empty()) return 0;
  const int fd = Descriptor(file);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return UnderFreshName(path, temporaryPath, [&](const std::string& name) {
    // AT_SYMLINK_FOLLOW links the file the /proc entry leads to, not the entry itself.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    // Without /proc, the system links a descriptor itself for a user allowed to.
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
  });
}

// The file at `path` is replaced in one step; its lock is let go once it has.
int PutAtName(File& file, std::string& temporaryPath, const std::string& path, File& heldAtPath) {
  if (const int error = NameTemporary(file, path, temporaryPath); error != 0) return error;
  // On failure the temporary's name stays in temporaryPath, so it is still known.
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) return errno;
  temporaryPath.clear();
  // Closing the held file lets go of its lock only after the new file has taken the name.
  heldAtPath.Close();
  return 0;
}

std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(utf8);
}

std::string Utf8Path(const std::filesystem::path& path) {
  return path.native();
}

bool IsFolderSeparator(char c) {
  return c == '/';
}

std::uint32_t ProcessNumber() {
  return static_cast<std::uint32_t>(::getpid());
}

}  // namespace tolvane::platform
