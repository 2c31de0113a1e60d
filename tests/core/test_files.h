/*
 * Gives each test a fresh folder in the system's temporary directory, file paths in the program's
 * UTF-8 form, and a way to read any file back whole as bytes. A TestFolder cannot be copied, so
 * only one object ever removes its folder.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/file_access.h"

// A fresh folder for one test's files, removed with everything in it afterwards.
class TestFolder {
 public:
  TestFolder() {
    std::random_device random;
    // create_directory returns false when the name already exists, so another random number is
    // drawn until a new folder is made.
    do {
      path_ = std::filesystem::temp_directory_path() / ("tolvane-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TestFolder() { std::filesystem::remove_all(path_); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // A file's path as the program takes paths: UTF-8 bytes.
  std::string File(const std::string& name) const {
    // The UTF-8 name goes through NativePath, so names with non-ASCII letters join the folder
    // correctly on every system.
    return tolvane::platform::Utf8Path(path_ / tolvane::platform::NativePath(name));
  }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(tolvane::platform::NativePath(File(name)), std::ios::binary) << bytes;
    return File(name);
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(tolvane::platform::NativePath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
