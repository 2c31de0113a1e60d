#pragma once

// The one place where the program asks the system for files: a POSIX side and a Win32 side
// behind the same calls. Paths are UTF-8 bytes everywhere in the program and become UTF-16 only
// at a Windows call; files are read and written as bytes (binary mode, 64-bit offsets). Failures
// are errno values on both systems, so that the rest of the program words them one way.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::platform {

// What stands at a name.
enum class FileType { Regular, Folder, Pipe, Socket, Device, Link, Other };

// A file's identity, whatever name it is reached by: device and inode on POSIX, volume serial
// number and file index on Windows.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

struct FileStatus {
  FileType type = FileType::Other;
  std::uint64_t size = 0;  // a regular file's; 0 for others
  FileId id;
  std::uint64_t links = 1;  // the names the file has
  bool deleted = false;     // deleted, its name kept until no one has it open (Windows)
};

// An open file; closed when it goes out of scope. Move-only.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return handle_ != kClosed; }
  // Closes the file; 0, or the errno value of a write the system failed only now.
  int Close();

  // Opens a file for reading from start to end, never waiting: a named pipe opens before it has
  // a writer. Others may write, rename and delete it meanwhile. 0 or the errno value.
  int OpenForReading(const std::string& path);

  // Opens the plain file at `path` to be written, without emptying it, creating it when
  // `create`. A symbolic link at the name itself is not followed and a pipe does not hold the
  // open until a reader comes: the caller looks at what it opened. ENOENT when there was no
  // file and none was to be created.
  int OpenForWriting(const std::string& path, bool create);

  int Status(FileStatus& status) const;

  // Bytes read (0 at the end), or -1 with `error` set. A pipe or device may give EAGAIN:
  // WaitForBytes first.
  std::int64_t Read(char* into, std::size_t size, int& error);
  // Bytes read at `offset`, without moving the file's position; -1 with `error` set.
  std::int64_t ReadAt(char* into, std::size_t size, std::uint64_t offset, int& error);
  // Waits up to `milliseconds` for a pipe or a device to have bytes (or its writer to leave):
  // 0 when it has, ETIMEDOUT when the time ran out, else the errno value.
  int WaitForBytes(int milliseconds) const;

  // Writes all of `data` at the file's position; 0, or the errno value, with `written` telling
  // how much reached the file.
  int WriteAll(const char* data, std::size_t size, std::size_t& written);
  // Makes the file `bytes` long; the position stays where it was.
  int Truncate(std::uint64_t bytes);
  int Seek(std::uint64_t offset);

  // Takes the file's writing lock without waiting: 0, EWOULDBLOCK while another open of it
  // (in this process or another) holds it, or another errno value.
  int TryLock();

  // Gives this newly made file the permissions `other` has (nothing on Windows, where a new file
  // takes its folder's).
  int TakePermissionsOf(const File& other);

  // The system's handle, for the file-access layer's own use: a descriptor or a HANDLE.
  std::intptr_t Handle() const { return handle_; }
  // Takes over a handle the system gave otherwise, such as a pipe's end.
  static File Adopt(std::intptr_t handle) { return File(handle); }

 private:
  friend int CreateTemporaryBeside(const std::string&, File&, std::string&);
  friend int NameTemporary(File&, const std::string&, std::string&);
  friend int PutAtName(File&, std::string&, const std::string&, File&);

  static constexpr std::intptr_t kClosed = -1;
  explicit File(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kClosed;
};

// What stands at `path`: the file a link leads to when `followLinks`, else the link itself.
// 0 or the errno value (ENOENT when nothing is there).
int PathStatus(const std::string& path, FileStatus& status, bool followLinks);

// Whether two names reach the same file (false when either cannot be looked at).
bool SameFile(const std::string& a, const std::string& b);

// Removes the name `path`; 0 or the errno value.
int RemoveName(const std::string& path);

// The names in a folder, "." and ".." left out; 0 or the errno value.
int ListFolder(const std::string& folder, std::vector<std::string>& names);

// A file's output beside `path` that will take `path`'s place when complete: where the system
// allows, a file without a name (`temporaryPath` left empty), else one under a fresh hidden name
// ".NAME.XXXXXX" in the same folder, with the permissions a new file of the user's gets. Opened
// for writing. 0 or the errno value.
int CreateTemporaryBeside(const std::string& path, File& file, std::string& temporaryPath);
// Gives a temporary file without a name a fresh hidden name beside `path`; nothing when it has
// one. 0 or the errno value.
int NameTemporary(File& file, const std::string& path, std::string& temporaryPath);
// Puts the temporary file at `path`, replacing the file there, which `heldAtPath` may hold open
// (and locked; it is closed once replaced). The temporary may be open, and then stays open for
// writing at its new name, or closed (once named). `temporaryPath` is emptied once it took
// `path`. 0 or the errno value.
int PutAtName(File& file, std::string& temporaryPath, const std::string& path, File& heldAtPath);

// A path for the standard library's file calls (UTF-8 inside, the system's form at the call).
std::filesystem::path NativePath(const std::string& utf8);
// A path from the standard library as UTF-8 bytes.
std::string Utf8Path(const std::filesystem::path& path);

// The longest file name the systems allow, in bytes of UTF-8 (NAME_MAX; Windows counts UTF-16
// units, of which a name has 255 at most, each at least a byte).
inline constexpr std::size_t kFileNameMax = 255;

// Where a folder part ends: '/' on both systems; on Windows also '\\', and ':' after a drive.
bool IsFolderSeparator(char c);
// Where the file name of `path` starts: after its last folder separator, else at 0.
std::size_t FileNameStart(std::string_view path);

// This process's number, for names that differ between processes.
std::uint32_t ProcessNumber();

}  // namespace tolvane::platform
