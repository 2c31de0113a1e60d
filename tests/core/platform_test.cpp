// The file-access layer's rules that differ between the systems: where a file name starts, what
// a report beside a log is called, and the decimal separator of the user's locale.

#include <gtest/gtest.h>

#include "platform/file_access.h"
#include "platform/user_locale.h"
#include "scan/beside_log.h"

namespace tolvane {
namespace {

TEST(PlatformTest, TakesTheLocalesDecimalSeparatorWhenItIsOneByte) {
  EXPECT_EQ(platform::SeparatorOf("."), '.');
  EXPECT_EQ(platform::SeparatorOf(","), ',');
  EXPECT_EQ(platform::SeparatorOf("\xD9\xAB"), '.');  // Arabic decimal separator
  EXPECT_EQ(platform::SeparatorOf(""), '.');
  EXPECT_EQ(platform::SeparatorOf(nullptr), '.');
}

// A report and a CSV land beside their log, named by the first "." of the log's file name; the
// folders keep their dots.
TEST(PlatformTest, NamesTheFilesBesideALogOnThisSystem) {
  const struct {
    const char* log;
    const char* report;
  } cases[] = {
      {"/logs/v1.2/pass1.day2.txt", "/logs/v1.2/pass1.tlm"},
      {"/logs/.hidden.txt", "/logs/.hidden.tlm"},
      {"pass", "pass.tlm"},
#ifdef _WIN32
      {"C:\\logs\\v1.2\\pass1.day2.txt", "C:\\logs\\v1.2\\pass1.tlm"},
      {"C:\\logs\\.hidden.txt", "C:\\logs\\.hidden.tlm"},
      {"C:\\my.logs/pass1.txt", "C:\\my.logs/pass1.tlm"},
      {"C:pass1.txt", "C:pass1.tlm"},
      {"C:.hidden.txt", "C:.hidden.tlm"},
#else
      // A backslash is a letter of a file name here.
      {"/logs/a\\b.c\\d.txt", "/logs/a\\b.tlm"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathBesideLog(c.log, ".tlm"), c.report) << c.log;
  }
}

}  // namespace
}  // namespace tolvane
