/*
 * Checks that InitChannelTable fills a ChannelTable with each channel's name and unit, sampling
 * the first, fourth and last entries shown.
 */
#include "model/channel_table.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ChannelTableTest, HoldsTheSatellitesElevenChannels) {
  ChannelTable table{};
  InitChannelTable(table);
  EXPECT_EQ(table[0].Name, "Solar Charge       ");
  EXPECT_EQ(table[0].Unit, "mA");
  EXPECT_EQ(table[3].Name, "Alkaline Battery   ");
  EXPECT_EQ(table[3].Unit, "V");
  EXPECT_EQ(table[10].Name, "internal Temp 7    ");
  EXPECT_EQ(table[10].Unit,
            "\xB0"
            "C");  // the degree sign as one Windows-1252 byte
  // Every name, not only those sampled, must have the fixed width, trailing spaces included.
  for (const ChannelInfo& channel : table) EXPECT_EQ(channel.Name.size(), kChannelNameWidth);
}

}  // namespace
}  // namespace tolvane
