#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

inline constexpr std::size_t kChannelCount = 11;

// Texts are bytes in the logs' 8-bit code page (Windows-1252): "\xB0" is the degree sign.
struct ChannelInfo {
  std::string_view Name;  // label padded with spaces to exactly kChannelNameWidth bytes
  std::string_view Unit;
};

inline constexpr std::size_t kChannelNameWidth = 19;

using ChannelTable = std::array<ChannelInfo, kChannelCount>;

// Fills every entry with the satellite's fixed channel description; the index is the channel
// number used everywhere (frame values, value boxes, chart).
void InitChannelTable(ChannelTable& table);

// The fixed description itself, for readers that need no table of their own.
const ChannelTable& Channels();

// A channel's label as its name shows it, without the padding ("internal Temp 3").
inline std::string_view ChannelLabel(const ChannelInfo& channel) {
  return channel.Name.substr(0, channel.Name.find_last_not_of(' ') + 1);
}

// A channel named with its unit, as the CSV header, the charts and the Limits dialog name it:
// "Battery 1 [V]".
std::string ChannelWithUnit(const ChannelInfo& channel);

}  // namespace tolvane
