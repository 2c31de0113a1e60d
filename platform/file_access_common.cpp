/*
 * Parts shared by both systems: File's destructor and moves, which leave the source closed so that
 * one owner closes each handle, plus comparing names and splitting off the file name.
 */
#include <system_error>
#include <utility>

#include "file_access.h"

namespace tolvane::platform {

File::~File() {
  Close();
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return std::filesystem::equivalent(NativePath(a), NativePath(b), ignored);
}

std::size_t FileNameStart(std::string_view path) {
  // For "a/b/c.txt" the scan stops at the '/' before c and returns 4.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsFolderSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace tolvane::platform
