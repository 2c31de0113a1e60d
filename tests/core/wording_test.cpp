#include <gtest/gtest.h>

#include "wording/names_as_utf8.h"
#include "wording/outcome_messages.h"

namespace tolvane {
namespace {

// A name's bytes as the windows show them: UTF-8 kept, every other byte one U+FFFD.
TEST(WordingTest, NamesAreWrittenAsUtf8) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"pass1.txt", "pass1.txt"},
      {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93 \xF0\x9F\x9B\xB0",
       "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93 \xF0\x9F\x9B\xB0"},
      {"\xFF\xFEpass.txt", r + r + "pass.txt"},
      {"a\xC3", "a" + r},                   // cut short
      {"\xC0\xAF", r + r},                  // overlong
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\x80x", r + "x"},                   // a stray continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(NamesAsUtf8(c.name), c.shown) << c.name;
}

TEST(WordingTest, CountsFramesAndRowsInTheSingularAndThePlural) {
  EXPECT_EQ(FrameCountText(0), "0 frames");
  EXPECT_EQ(FrameCountText(1), "1 frame");
  EXPECT_EQ(FrameCountText(2), "2 frames");
  EXPECT_EQ(RowCountText(1), "1 row");
  EXPECT_EQ(RowCountText(3), "3 rows");
}

}  // namespace
}  // namespace tolvane
