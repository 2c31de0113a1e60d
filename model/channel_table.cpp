/*
 * Holds the satellite's fixed channels as a compile-time table. A static_assert stops the build if
 * any name is not padded to exactly kChannelNameWidth bytes. The table is handed out by copy or by
 * reference.
 */
#include "channel_table.h"

namespace tolvane {

namespace {
constexpr ChannelTable kChannels{{
    {"Solar Charge       ", "mA"},
    {"Battery 1          ", "V"},
    {"Battery 2          ", "V"},
    {"Alkaline Battery   ", "V"},
    {"internal Temp 1    ",
     "\xB0"
     "C"},
    {"internal Temp 2    ",
     "\xB0"
     "C"},
    {"internal Temp 3    ",
     "\xB0"
     "C"},
    {"internal Temp 4    ",
     "\xB0"
     "C"},
    {"internal Temp 5    ",
     "\xB0"
     "C"},
    {"internal Temp 6    ",
     "\xB0"
     "C"},
    {"internal Temp 7    ",
     "\xB0"
     "C"},
}};

// Being constexpr, this loop runs at compile time, so a badly padded name is a build error rather
// than a misaligned label at run time.
constexpr bool AllNamesPadded() {
  for (const ChannelInfo& channel : kChannels) {
    if (channel.Name.size() != kChannelNameWidth) return false;
  }
  return true;
}
static_assert(AllNamesPadded());
}  // namespace

void InitChannelTable(ChannelTable& table) {
  table = kChannels;
}

const ChannelTable& Channels() {
  return kChannels;
}

std::string ChannelWithUnit(const ChannelInfo& channel) {
  // The label is trimmed first; the unit's bytes are then appended unchanged, so the result stays
  // in the logs' code page.
  std::string named(ChannelLabel(channel));
  named += " [";
  named += channel.Unit;
  named += ']';
  return named;
}

}  // namespace tolvane
