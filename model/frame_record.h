#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "channel_table.h"
#include "frame_time.h"

namespace tolvane {

// "telemetry data:" marks a frame line; the frame text follows right after the colon.
inline constexpr std::string_view kFrameMarker = "telemetry data:";
inline constexpr std::size_t kFrameTextLength = 29;
// The last three bytes of the frame text are the status bytes, raw values 0 to 255.
inline constexpr std::size_t kStatusByteCount = 3;
inline constexpr std::size_t kFirstStatusByte = kFrameTextLength - kStatusByteCount;

// Status byte `index` (0 to 2) of a frame text, or nothing when the text ends before it (its
// line ended early).
inline std::optional<unsigned char> StatusByte(std::string_view frameText, std::size_t index) {
  const std::size_t position = kFirstStatusByte + index;
  if (position >= frameText.size()) return std::nullopt;
  return static_cast<unsigned char>(frameText[position]);
}

// One decoded frame. The raw text is kept inline so that a store of millions of frames needs
// no allocation per frame; the status text is derived from the raw status bytes on demand. The
// time is the one its line gives, which the frame text does not carry.
struct FrameRecord {
  std::array<float, kChannelCount> Values{};
  std::array<char, kFrameTextLength> RawBytes{};
  std::uint8_t RawLength = 0;
  FrameTime Time;

  // The frame text exactly as cut from the log line (29 bytes, fewer when the line ended early).
  std::string_view Raw() const { return {RawBytes.data(), RawLength}; }

  // The three status bytes in upper-case hex separated by single spaces ("41 5 FF"); a status
  // byte that the frame text does not reach reads "--".
  std::string Status() const;
  static constexpr std::size_t kStatusTextMax = 8;
  std::size_t StatusTo(char* out) const;
};

// Decodes a frame text (only its first 29 bytes are part of the frame).
FrameRecord DecodeFrame(std::string_view frameText);

// Reads a channel field: blanks (space, tab, line feed) are ignored wherever they stand; an
// optional sign; "&H" hex or "&O" octal digits, or a decimal number with optional fraction and
// an exponent introduced by E or D. Reading stops at the first byte that cannot continue the
// number; no digit at all gives 0.
double LeadingNumber(std::string_view text);

// The byte as upper-case hex without leading zeros ("0", "5", "1F", "FF").
std::string HexText(unsigned char byte);
std::size_t HexTextTo(char* out, unsigned char byte);

}  // namespace tolvane
