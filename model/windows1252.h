#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// Logs and the channel table hold text as Windows-1252 bytes; files meant for other programs
// carry UTF-8. Every byte has a character: the five bytes Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, as Windows reads
// them, so no byte of a log is lost.
inline constexpr std::size_t kUtf8PerWindows1252Max = 3;

// How the control characters 0x00 to 0x1F and 0x7F are written: as they are, or as the
// characters that picture them (U+2400 + byte, U+2421 for 0x7F). A picture is still one
// character a byte, and other programs keep it where a NUL or a line end would cut the text.
enum class Controls { kAsTheyAre, kAsPictures };

// Writes the UTF-8 form of one byte (1 to 3 bytes) and returns its length. Stores
// kUtf8PerWindows1252Max bytes at `out` whatever the length, which spares a branch per byte.
std::size_t Windows1252ToUtf8(char* out, unsigned char byte,
                              Controls controls = Controls::kAsTheyAre);

// Writes the UTF-8 form of `text` and returns its length; `out` needs
// kUtf8PerWindows1252Max * text.size() bytes of room.
std::size_t Windows1252ToUtf8(char* out, std::string_view text,
                              Controls controls = Controls::kAsTheyAre);

std::string Windows1252ToUtf8(std::string_view text);

}  // namespace tolvane
