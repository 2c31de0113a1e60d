#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "file_access.h"

namespace tolvane::platform {

// A name for a temporary file, hidden beside `path`: ".NAME.XXXXXX". A NAME too long for that to
// fit in a file name is shortened (at a character's start), so that every name that fits has a
// temporary one.
std::string TemporaryName(const std::string& path, std::minstd_rand& random);

// Makes a file under a fresh temporary name beside `path` with `make` (0, or the errno value)
// and sets `temporaryPath`; the errno value when no name could be had.
template <typename Make>
int UnderFreshName(const std::string& path, std::string& temporaryPath, Make make) {
  std::minstd_rand random(static_cast<std::uint_fast32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ProcessNumber()));
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = TemporaryName(path, random);
    const int error = make(name);
    if (error == 0) {
      temporaryPath = std::move(name);
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

}  // namespace tolvane::platform
