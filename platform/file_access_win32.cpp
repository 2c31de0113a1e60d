#include <windows.h>

#include <cerrno>
#include <utility>

#include "file_access.h"
#include "temporary_name.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

HANDLE HandleOf(const File& file) {
  return reinterpret_cast<HANDLE>(file.Handle());
}

// Others may read, write, rename and delete a file the program has open, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The byte the writing lock covers: far past any file's end, so that the lock never stands in
// the way of reading or writing the file's bytes (Windows locks are mandatory).
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

std::uint64_t Join(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

FileType TypeOfOpen(HANDLE handle, const BY_HANDLE_FILE_INFORMATION* info) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      return FileType::Pipe;
    case FILE_TYPE_CHAR:
      return FileType::Device;
    case FILE_TYPE_DISK:
      break;
    default:
      return FileType::Other;
  }
  if (info == nullptr) return FileType::Other;
  if (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileType::Link;
  if (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileType::Folder;
  return FileType::Regular;
}

int StatusOfHandle(HANDLE handle, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info{};
  const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
  if (onDisk && !GetFileInformationByHandle(handle, &info)) return ErrnoOf(GetLastError());
  status = FileStatus{};
  status.type = TypeOfOpen(handle, onDisk ? &info : nullptr);
  if (!onDisk) return 0;
  if (status.type == FileType::Regular) status.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  status.id = {info.dwVolumeSerialNumber, Join(info.nFileIndexHigh, info.nFileIndexLow)};
  status.links = info.nNumberOfLinks;
  // A file deleted while open keeps its name until its last handle closes.
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    status.deleted = standard.DeletePending != FALSE;
  }
  return 0;
}

// Opens `path` only to look at it; a folder and a link at the name itself included.
HANDLE OpenToLookAt(const std::string& path, bool followLinks) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(WideText(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                     OPEN_EXISTING, flags, nullptr);
}

}  // namespace

int File::Close() {
  if (!IsOpen()) return 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(handle_, kClosed));
  return CloseHandle(handle) ? 0 : ErrnoOf(GetLastError());
}

int File::OpenForReading(const std::string& path) {
  Close();
  // Backup semantics let a folder open too, so that it is told as a folder.
  const HANDLE handle =
      CreateFileW(WideText(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return 0;
}

int File::OpenForWriting(const std::string& path, bool create) {
  Close();
  const HANDLE handle = CreateFileW(
      WideText(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
      create ? OPEN_ALWAYS : OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return 0;
}

int File::Status(FileStatus& status) const {
  return StatusOfHandle(HandleOf(*this), status);
}

std::int64_t File::Read(char* into, std::size_t size, int& error) {
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(HandleOf(*this), into, wanted, &got, nullptr)) return got;
  const DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;  // the writer has left
  FileStatus status;
  error = Status(status) == 0 && status.type == FileType::Folder ? EISDIR : ErrnoOf(code);
  return -1;
}

std::int64_t File::ReadAt(char* into, std::size_t size, std::uint64_t offset, int& error) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  // A positioned ReadFile moves the file's position too; it is put back.
  LARGE_INTEGER position{};
  SetFilePointerEx(HandleOf(*this), LARGE_INTEGER{}, &position, FILE_CURRENT);
  const bool read = ReadFile(HandleOf(*this), into, wanted, &got, &at);
  const DWORD code = GetLastError();
  SetFilePointerEx(HandleOf(*this), position, nullptr, FILE_BEGIN);
  if (read) return got;
  if (code == ERROR_HANDLE_EOF) return 0;
  error = ErrnoOf(code);
  return -1;
}

// Windows has no poll() for pipes: the pipe is peeked at in short steps until bytes came, its
// writer left or the time ran out. A device (a console) is taken as ready.
int File::WaitForBytes(int milliseconds) const {
  if (GetFileType(HandleOf(*this)) != FILE_TYPE_PIPE) return 0;
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(HandleOf(*this), nullptr, 0, nullptr, &available, nullptr)) {
      const DWORD code = GetLastError();
      return code == ERROR_BROKEN_PIPE ? 0 : ErrnoOf(code);
    }
    if (available > 0) return 0;
    if (GetTickCount64() >= end) return ETIMEDOUT;
    Sleep(5);
  }
}

int File::WriteAll(const char* data, std::size_t size, std::size_t& written) {
  for (written = 0; written < size;) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - written, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(HandleOf(*this), data + written, piece, &done, nullptr)) {
      return ErrnoOf(GetLastError());
    }
    if (done == 0) return ENOSPC;
    written += done;
  }
  return 0;
}

int File::Truncate(std::uint64_t bytes) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
  if (!SetFileInformationByHandle(HandleOf(*this), FileEndOfFileInfo, &end, sizeof end)) {
    return ErrnoOf(GetLastError());
  }
  return 0;
}

int File::Seek(std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(HandleOf(*this), to, nullptr, FILE_BEGIN) ? 0 : ErrnoOf(GetLastError());
}

int File::TryLock() {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(HandleOf(*this), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &at)) {
    return 0;
  }
  const DWORD code = GetLastError();
  return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOf(code);
}

int File::TakePermissionsOf(const File& /*other*/) {
  return 0;
}

int PathStatus(const std::string& path, FileStatus& status, bool followLinks) {
  const HANDLE handle = OpenToLookAt(path, followLinks);
  if (handle == INVALID_HANDLE_VALUE) {
    // A pipe of the pipe file system cannot be opened to be looked at without taking it.
    const DWORD code = GetLastError();
    if (code == ERROR_PIPE_BUSY) {
      status = FileStatus{};
      status.type = FileType::Pipe;
      return 0;
    }
    return ErrnoOf(code);
  }
  const int error = StatusOfHandle(handle, status);
  CloseHandle(handle);
  return error;
}

int RemoveName(const std::string& path) {
  return DeleteFileW(WideText(path).c_str()) ? 0 : ErrnoOf(GetLastError());
}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
  std::string pattern = folder.empty() ? std::string(".") : folder;
  if (!IsFolderSeparator(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(WideText(pattern).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {  // a folder with no entries at all
      names.clear();
      return 0;
    }
    return ErrnoOf(code == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : code);
  }
  names.clear();
  do {
    const std::string name = Utf8Text(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}

int CreateTemporaryBeside(const std::string& path, File& file, std::string& temporaryPath) {
  file.Close();
  temporaryPath.clear();
  return UnderFreshName(path, temporaryPath, [&file](const std::string& name) {
    const HANDLE handle =
        CreateFileW(WideText(name).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? EEXIST : ErrnoOf(code);
    }
    file = File(reinterpret_cast<std::intptr_t>(handle));
    return 0;
  });
}

int NameTemporary(File& /*file*/, const std::string& /*path*/, std::string& /*temporaryPath*/) {
  return 0;  // temporary files always have a name here
}

// Windows will not replace a file that is open, so the file held at the name is let go just
// before the temporary file takes its name. An open temporary is then opened anew at its new
// name, at the same position and locked, and the old handle let go: a handle outlives a rename
// on Windows, but Wine forgets its volume, and with it the file's identity.
int PutAtName(File& file, std::string& temporaryPath, const std::string& path, File& heldAtPath) {
  heldAtPath.Close();
  if (!MoveFileExW(WideText(temporaryPath).c_str(), WideText(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return ErrnoOf(GetLastError());
  }
  temporaryPath.clear();
  if (!file.IsOpen()) return 0;
  LARGE_INTEGER position{};
  SetFilePointerEx(HandleOf(file), LARGE_INTEGER{}, &position, FILE_CURRENT);
  File moved;
  if (const int error = moved.OpenForWriting(path, false); error != 0) return error;
  if (const int error = moved.Seek(static_cast<std::uint64_t>(position.QuadPart)); error != 0) {
    return error;
  }
  file.Close();
  file = std::move(moved);
  return file.TryLock();
}

std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(WideText(utf8));
}

std::string Utf8Path(const std::filesystem::path& path) {
  return Utf8Text(path.native());
}

bool IsFolderSeparator(char c) {
  return c == '/' || c == '\\' || c == ':';  // "C:name" names a file on drive C
}

std::uint32_t ProcessNumber() {
  return GetCurrentProcessId();
}

}  // namespace tolvane::platform
