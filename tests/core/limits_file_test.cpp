#include "scan/limits_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include "test_files.h"

namespace tolvane {
namespace {

using Kind = LimitsFileError::Kind;

TEST(LimitsFileTest, ReadsChannelsByNumberOrName) {
  const LimitsFileResult read = ParseLimits(
      "# bounds of the example\n"
      "[channel.1]\n"
      "red_low = 6.0\n"
      "yellow_low = 6.5\n"
      "yellow_high = 8.4\n"
      "red_high = 8.6\n"
      "\n"
      "[channel.\"internal Temp 3\"]\n"
      "red_high = 45\n"
      "[channel.10]\n"
      "yellow_low = -inf\n",
      "limits.toml");
  ASSERT_FALSE(read.error);
  Limits expected{};
  expected[1].bounds = {6.0f, 6.5f, 8.4f, 8.6f};
  expected[6][Bound::RedHigh] = 45.0f;
  expected[10][Bound::YellowLow] = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(read.limits, expected);
}

TEST(LimitsFileTest, EmptyFileHasNoBounds) {
  const LimitsFileResult read = ParseLimits("# nothing yet\n", "limits.toml");
  EXPECT_FALSE(read.error);
  EXPECT_EQ(read.limits, Limits{});
}

// Each refusal names the line and the key to blame; a file with several faults is refused by its
// first, and nothing of it is applied.
TEST(LimitsFileTest, RefusesWholeFilesNamingLineAndKey) {
  struct Case {
    const char* text;
    Kind kind;
    std::size_t line;
    const char* key;
    const char* otherKey;
  } cases[] = {
      {"[channel.1]\nred_low = 6.0\nred_high 8\n", Kind::NotToml, 3, "", ""},
      {"[channel.1]\nred_low = 1\n[channel.11]\nred_low = 1\n", Kind::UnknownChannel, 3,
       "channel.11", ""},
      {"[channel.\"Battery 9\"]\n", Kind::UnknownChannel, 1, "channel.\"Battery 9\"", ""},
      {"[channel.1]\nred_low = 1\n\n[channel.\"Battery 1\"]\n", Kind::ChannelTwice, 4,
       "channel.\"Battery 1\"", "channel.1"},
      {"[channel.2]\nred_lo = 1\n", Kind::UnknownKey, 2, "channel.2.red_lo", ""},
      {"title = \"pass 3\"\n", Kind::UnknownKey, 1, "title", ""},
      {"channel = 3\n", Kind::NotATable, 1, "channel", ""},
      {"[channel]\n0 = 5\n", Kind::NotATable, 2, "channel.0", ""},
      {"[channel.0]\nred_high = \"500\"\n", Kind::NotANumber, 2, "channel.0.red_high", ""},
      {"[channel.0]\n\nred_high = true\n", Kind::NotANumber, 3, "channel.0.red_high", ""},
      {"[channel.0]\nred_high = nan\n", Kind::NotANumber, 2, "channel.0.red_high", ""},
      {"[channel.4]\nred_high = 40\nyellow_high = 45\n", Kind::OutOfOrder, 2, "channel.4.red_high",
       "channel.4.yellow_high"},
      {"[channel.4]\nyellow_low = 5\nred_low = 6\n", Kind::OutOfOrder, 2, "channel.4.yellow_low",
       "channel.4.red_low"},
      {"[channel.5]\nred_hgh = 1\n[channel.4]\nred_low = 2\nyellow_low = 1\n", Kind::UnknownKey, 2,
       "channel.5.red_hgh", ""},
  };
  for (const Case& c : cases) {
    const LimitsFileResult read = ParseLimits(c.text, "/home/op/limits.toml");
    ASSERT_TRUE(read.error) << c.text;
    EXPECT_EQ(read.error->kind, c.kind) << c.text;
    EXPECT_EQ(read.error->path, "/home/op/limits.toml");
    EXPECT_EQ(read.error->line, c.line) << c.text;
    EXPECT_EQ(read.error->key, c.key) << c.text;
    EXPECT_EQ(read.error->otherKey, c.otherKey) << c.text;
    EXPECT_EQ(read.limits, Limits{}) << c.text;
  }
}

TEST(LimitsFileTest, TextReadsBackAsTheSameLimits) {
  Limits limits{};
  limits[0][Bound::RedHigh] = 450.0f;
  limits[3].bounds = {2.9f, 3.1f, std::nullopt, 1e7f};
  limits[6].bounds = {-std::numeric_limits<float>::infinity(), -40.0f, 45.5f, 60.0f};
  const std::string text = LimitsFileText(limits);
  EXPECT_NE(text.find("[channel.\"internal Temp 3\"]\n"), std::string::npos) << text;
  const LimitsFileResult read = ParseLimits(text, "limits.toml");
  ASSERT_FALSE(read.error) << text;
  EXPECT_EQ(read.limits, limits);
}

TEST(LimitsFileTest, FilesThatCannotBeRead) {
  TestFolder folder;
  const LimitsFileResult missing = ReadLimitsFile(folder.File("missing.toml"));
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->kind, Kind::CannotRead);
  EXPECT_EQ(missing.error->errorNumber, ENOENT);

  const LimitsFileResult folderRead = ReadLimitsFile(folder.Path().string());
  ASSERT_TRUE(folderRead.error);
  EXPECT_EQ(folderRead.error->errorNumber, EISDIR);

  const std::string big = folder.Write("big.toml", std::string(kLimitsFileMax + 1, '#'));
  const LimitsFileResult tooLarge = ReadLimitsFile(big);
  ASSERT_TRUE(tooLarge.error);
  EXPECT_EQ(tooLarge.error->kind, Kind::TooLarge);

  const std::string file = folder.Write("limits.toml", "[channel.0]\nred_high = 450\n");
  const LimitsFileResult read = ReadLimitsFile(file);
  ASSERT_FALSE(read.error);
  EXPECT_EQ(read.limits[0][Bound::RedHigh], 450.0f);
}

}  // namespace
}  // namespace tolvane
