#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/limits.h"

namespace tolvane {

// Why a limits file was refused. A refused file is refused whole: none of it applies. No message
// text: the window and the tool each word their own.
struct LimitsFileError {
  enum class Kind {
    CannotRead,      // the system's error number tells why
    TooLarge,        // more than kLimitsFileMax bytes: not a limits file
    NotToml,         // `detail` is the TOML reader's description
    NotATable,       // `key` should hold a table: "channel", or a channel's bounds
    UnknownChannel,  // `key` names no channel
    ChannelTwice,    // `key` names a channel named before, at `otherKey`
    UnknownKey,      // `key` is none of the file's keys
    NotANumber,      // `key`'s value is not a finite number a bound can be (BoundFromNumber)
    OutOfOrder,      // `key`'s bound is below `otherKey`'s
    TooDeep,         // `key` (its first parts) nests deeper than kLimitsFileDepthMax
    NoBound,         // a file to check logs against sets no bound: it would check nothing
    NotAPlainFile,   // a named pipe, a device or a socket
  };
  Kind kind = Kind::CannotRead;
  std::string path;
  std::size_t line = 0;  // from 1; 0 when no line is to blame
  std::size_t column = 0;
  std::string key;  // the whole key, as in "channel.1.red_low"
  std::string otherKey;
  std::string detail;
  int errorNumber = 0;
};

struct LimitsFileResult {
  Limits limits{};  // when there is no error
  std::optional<LimitsFileError> error;
};

// A limits file holds one table per channel, named by its number or its name, with up to four
// bounds:
//
//     [channel.1]
//     red_low = 6.0
//     yellow_low = 6.5
//
//     [channel."internal Temp 3"]
//     red_high = 45
inline constexpr std::size_t kLimitsFileMax = std::size_t{1} << 20;

// A limits file needs keys three deep ("channel.1.red_low"). The TOML reader makes a key's
// tables one within another by recursion, so a small file of a key thousands of parts deep would
// overflow the stack: a key, a table or a value nested deeper than this is refused before the
// reader sees the file.
inline constexpr std::size_t kLimitsFileDepthMax = 8;

// Reads the limits in `text`, the contents of the file at `path` (named in the error only).
LimitsFileResult ParseLimits(std::string_view text, const std::string& path);

// Reads the limits file at `path`. Only a plain file is read: a named pipe, a device or a socket is
// refused (NotAPlainFile) without waiting for a writer.
LimitsFileResult ReadLimitsFile(const std::string& path);

// Reads the limits file at `path` to check logs against: one that sets no bound is refused too.
LimitsFileResult ReadLimitsFileToCheck(const std::string& path);

// The limits as the text of a limits file that reads back as the same limits: a table for each
// channel with a bound, named by its name, with the bounds in order.
std::string LimitsFileText(const Limits& limits);

}  // namespace tolvane
