/*
 * Checks the limits-file reader end to end. ParseLimits turns TOML text and a path into a
 * LimitsFileResult whose limits are filled only when its error is empty, and whose error names its
 * kind, the path as given, a line, a key and at times a second key. LimitsFileText writes limits
 * as text that ParseLimits reads back unchanged. ReadLimitsFile adds the checks of reading from
 * disk, and ReadLimitsFileToCheck also refuses a file that sets no bound, while bound text in a
 * file keeps the rule of BoundFromText.
 */
#include "scan/limits_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <limits>

#include "model/limits.h"
#include "test_files.h"

namespace tolvane {
namespace {

using Kind = LimitsFileError::Kind;

TEST(LimitsFileTest, ReadsChannelsByNumberOrName) {
  // A section names its channel by number or by its quoted name; blank lines and comments are
  // skipped, and an integer such as 45 is taken as a number.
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
      "yellow_low = -1e-400\n",
      "limits.toml");
  ASSERT_FALSE(read.error);
  Limits expected{};
  // Bounds are held in the order red low, yellow low, yellow high, red high, the order the four
  // keys are written in above.
  expected[1].bounds = {6.0f, 6.5f, 8.4f, 8.6f};
  // The name "internal Temp 3" is channel 6; only its red high is set and its other bounds stay
  // empty.
  expected[6][Bound::RedHigh] = 45.0f;
  // -1e-400 is too small for a double and reads as 0 rather than being refused.
  expected[10][Bound::YellowLow] = 0.0f;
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
  // otherKey is set only where a fault takes two keys: the earlier section of the same channel for
  // ChannelTwice (so "Battery 1" is channel 1), and the other bound of the pair for OutOfOrder.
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
      {"[channel.0]\nred_high = inf\n", Kind::NotANumber, 2, "channel.0.red_high", ""},
      {"[channel.0]\nred_low = -1e39\n", Kind::NotANumber, 2, "channel.0.red_low", ""},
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
    // A refused file leaves limits empty, even when sections before its fault were valid.
    EXPECT_EQ(read.limits, Limits{}) << c.text;
  }
}

// The TOML reader makes a key's tables by recursion: a key, a table or a value nested far deeper
// than a limits file needs is refused before the reader sees it, and so is one only a little too
// deep; dots inside quotes, strings and comments are no nesting.
TEST(LimitsFileTest, RefusesKeysNestedDeeperThanAnyLimitsFileNeeds) {
  // Joins count copies of part with dots: parts(3) is "a.a.a".
  const auto parts = [](std::size_t count, const std::string& part = "a") {
    std::string key = part;
    for (std::size_t i = 1; i < count; ++i) key += "." + part;
    return key;
  };
  // 50000 parts make one line of about 100000 bytes.
  const std::string deep = parts(50000);
  // An error key shows at most nine parts followed by "...", so the deep key comes back as its
  // first nine parts.
  const std::string shown = parts(9) + "...";
  // A key of nine parts is already too deep and is shown whole, with the spaces and tab around its
  // dots dropped and its quotes kept; the channel.1 of its section and the keys of enclosing
  // inline tables count among its parts. Nine nested arrays under y are too deep as well, while
  // the brackets inside the multi-line string and after the # are not counted.
  const struct {
    std::string text;
    std::size_t line;
    std::string key;
  } refused[] = {
      {deep + " = 1\n", 1, shown},
      {"# bounds\n[" + deep + "]\n", 2, shown},
      {"[[" + deep + "]]\n", 1, shown},
      {"[channel.1]\nred_low = 1\n" + deep + " = 1\n", 3,
       std::string("channel.1.") + parts(7) + "..."},
      {"[channel.1]\n\"a.b\" . 'c' .\td.e.f.g.h = 1\n", 2, "channel.1.\"a.b\".'c'.d.e.f.g.h"},
      {"channel = {1 = {x = {" + deep + " = 1}}}\n", 1,
       std::string("channel.1.x.") + parts(6) + "..."},
      {"x = " + std::string(50000, '[') + std::string(50000, ']') + "\n", 1, "x"},
      {"s = \"\"\"\n[a]\n\\\"\"\"\"\ny = [\n  # ]\n  [[[[[[[[1]]]]]]]]]\n", 4, "y"},
  };
  // Texts are cut to 80 characters in failure messages, as some are about 100000 bytes long.
  for (const auto& c : refused) {
    const LimitsFileResult read = ParseLimits(c.text, "limits.toml");
    ASSERT_TRUE(read.error) << c.text.substr(0, 80);
    EXPECT_EQ(read.error->kind, Kind::TooDeep) << c.text.substr(0, 80);
    EXPECT_EQ(read.error->line, c.line) << c.text.substr(0, 80);
    EXPECT_EQ(read.error->key, c.key) << c.text.substr(0, 80);
  }
  // Each of these is refused for another reason, such as an unknown channel or key or a string
  // where a number goes, but none as TooDeep; a table of eight parts is within the limit.
  const std::string notDeep[] = {
      "[channel.\"" + deep + "\"]\n",
      "# " + deep + "\n[channel.1]\nred_low = '" + deep + "'\n",
      "x = \"\"\"" + deep + "\n" + deep + "\"\"\"\n",
      std::string("[") + parts(8) + "]\n",
  };
  for (const std::string& text : notDeep) {
    const LimitsFileResult read = ParseLimits(text, "limits.toml");
    ASSERT_TRUE(read.error) << text.substr(0, 80);
    EXPECT_NE(read.error->kind, Kind::TooDeep) << text.substr(0, 80);
  }
}

// A bound's text is read by one rule in a file and in the Limits dialog: the nearest float, which
// must be finite; a number too small for a double is 0.
TEST(LimitsFileTest, ABoundsTextReadsAsTheDialogReadsIt) {
  // 3.4028235e38 is the greatest float; 1e400 and -1e400 lie beyond a double.
  for (const char* text : {"6.5", "-40", "1e-400", "-1e-400", "3.4028235e38", "3.41e38", "1e39",
                           "1e400", "-1e400", "inf", "-inf", "nan"}) {
    const LimitsFileResult read =
        ParseLimits(std::string("[channel.1]\nred_low = ") + text + "\n", "limits.toml");
    const std::optional<float> typed = BoundFromText(text);
    // A file is refused exactly where BoundFromText gives no bound for the same text.
    EXPECT_EQ(read.error.has_value(), !typed.has_value()) << text;
    if (!read.error) {
      // Where both accept the text, the file holds the same float BoundFromText gives.
      EXPECT_EQ(read.limits[1][Bound::RedLow], typed) << text;
    } else {  // beyond a double, the TOML reader refuses the number itself
      EXPECT_TRUE(read.error->kind == Kind::NotANumber || read.error->kind == Kind::NotToml)
          << text << " " << read.error->detail;
    }
  }
}

TEST(LimitsFileTest, TextReadsBackAsTheSameLimits) {
  // A missing bound between set ones, the lowest float and a large value must all read back equal
  // from the text.
  Limits limits{};
  limits[0][Bound::RedHigh] = 450.0f;
  limits[3].bounds = {2.9f, 3.1f, std::nullopt, 1e7f};
  limits[6].bounds = {-std::numeric_limits<float>::max(), -40.0f, 45.5f, 60.0f};
  const std::string text = LimitsFileText(limits);
  // Channel 6 is written under its quoted name, not its number.
  EXPECT_NE(text.find("[channel.\"internal Temp 3\"]\n"), std::string::npos) << text;
  const LimitsFileResult read = ParseLimits(text, "limits.toml");
  ASSERT_FALSE(read.error) << text;
  EXPECT_EQ(read.limits, limits);
}

TEST(LimitsFileTest, FilesThatCannotBeRead) {
  TestFolder folder;
  // errorNumber carries the system's error number: ENOENT for a missing file, EISDIR for a folder.
  const LimitsFileResult missing = ReadLimitsFile(folder.File("missing.toml"));
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->kind, Kind::CannotRead);
  EXPECT_EQ(missing.error->errorNumber, ENOENT);

  const LimitsFileResult folderRead = ReadLimitsFile(platform::Utf8Path(folder.Path()));
  ASSERT_TRUE(folderRead.error);
  EXPECT_EQ(folderRead.error->errorNumber, EISDIR);

#ifndef _WIN32  // named pipes in a folder are POSIX's
  // A named pipe is refused at once: no writer is waited for.
  const std::string pipe = folder.File("pipe.toml");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const LimitsFileResult pipeRead = ReadLimitsFile(pipe);
  ASSERT_TRUE(pipeRead.error);
  EXPECT_EQ(pipeRead.error->kind, Kind::NotAPlainFile);
#endif

  // One line of '#' is a valid comment, so only its size, one byte over kLimitsFileMax, makes it
  // refused.
  const std::string big = folder.Write("big.toml", std::string(kLimitsFileMax + 1, '#'));
  const LimitsFileResult tooLarge = ReadLimitsFile(big);
  ASSERT_TRUE(tooLarge.error);
  EXPECT_EQ(tooLarge.error->kind, Kind::TooLarge);

  const std::string file = folder.Write("limits.toml", "[channel.0]\nred_high = 450\n");
  const LimitsFileResult read = ReadLimitsFile(file);
  ASSERT_FALSE(read.error);
  EXPECT_EQ(read.limits[0][Bound::RedHigh], 450.0f);
}

// A file to check logs against must set a bound; the window's own file without one means no
// limits.
TEST(LimitsFileTest, AFileToCheckLogsAgainstSetsABound) {
  TestFolder folder;
  // An empty file, a comment alone and an empty channel section are each valid yet set no bound.
  for (const char* text : {"", "# nothing yet\n", "[channel.1]\n"}) {
    const std::string file = folder.Write("limits.toml", text);
    EXPECT_FALSE(ReadLimitsFile(file).error) << text;
    const LimitsFileResult checked = ReadLimitsFileToCheck(file);
    ASSERT_TRUE(checked.error) << text;
    EXPECT_EQ(checked.error->kind, Kind::NoBound) << text;
  }
  const std::string file = folder.Write("limits.toml", "[channel.1]\nred_low = 6\n");
  // One bound anywhere is enough.
  EXPECT_FALSE(ReadLimitsFileToCheck(file).error);
}

}  // namespace
}  // namespace tolvane
