/*
 * Tests turning raw log bytes into text for display. FromCodePage decodes single-byte text, and
 * ForOneLineBox also replaces control bytes with their Unicode control pictures.
 */
#include "ui/common/display_text.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(DisplayTextTest, DecodesWindows1252) {
  EXPECT_EQ(FromCodePage("internal Temp 1    \xB0"
                         "C"),
            QString::fromUtf8("internal Temp 1    °C"));
  EXPECT_EQ(FromCodePage("\x80\xFF"), QString::fromUtf8("€ÿ"));
}

TEST(DisplayTextTest, ShowsControlBytesAsTheirPictures) {
  // The explicit length keeps the embedded zero byte.
  EXPECT_EQ(ForOneLineBox(std::string_view("A\x0A\x00\x0D\x7F\xB0", 6)),
            QString::fromUtf8("A\u240A\u2400\u240D\u2421°"));
  // None of these bytes may come out as a control character.
  for (const QChar ch : ForOneLineBox("\x81\x8D\x8F\x90\x9D")) {
    EXPECT_NE(ch.category(), QChar::Other_Control);
  }
}

}  // namespace
}  // namespace tolvane
