#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace tolvane {

// A few bytes of `text` from a little before `at`, with control and non-ASCII bytes written as
// escapes, so that a report's CRLFs and raw status bytes keep a failure message on one line.
inline std::string Excerpt(std::string_view text, std::size_t at) {
  constexpr std::size_t kBefore = 24, kAfter = 40;
  const std::size_t begin = at > kBefore ? at - kBefore : 0;
  const std::size_t end = std::min(text.size(), at + kAfter);
  std::string excerpt = begin > 0 ? "..." : "";
  for (std::size_t i = begin; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      excerpt += "\\r";
    } else if (byte == '\n') {
      excerpt += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      excerpt += escape;
    } else {
      excerpt += static_cast<char>(byte);
    }
  }
  if (end < text.size()) excerpt += "...";
  return excerpt;
}

// Compares texts that may be megabytes long. A failure names the first byte that differs and
// shows a little of both texts there, instead of a line diff of the whole.
inline ::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (e == expected.end() && a == actual.end()) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(e - expected.begin());
  return ::testing::AssertionFailure()
         << "the texts differ first at byte " << at << " (expected " << expected.size()
         << " bytes, actual " << actual.size() << ")\n  expected: " << Excerpt(expected, at)
         << "\n  actual:   " << Excerpt(actual, at);
}

}  // namespace tolvane
