// Inputs that once broke a rule of the fuzz targets in tests/fuzz, kept with the results they
// must give.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/frame_record.h"

namespace tolvane {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string Zeros(std::size_t count) {
  return std::string(count, '0');
}

struct NumberCase {
  const char* what;
  std::string text;
  double expected;
};

// A number beyond the range of a double reads as infinity when it is too large and as 0 when it
// is too small, whichever way its exponent field points.
TEST(FuzzRegression, NumbersBeyondTheDoubleRangeReadByTheirSize) {
  const NumberCase cases[] = {
      {"tiny fraction, no exponent (found by the fuzzer)", "0." + Zeros(323) + "1097", 0},
      {"tiny fraction, positive exponent", "0." + Zeros(400) + "1E5", 0},
      {"huge integer, negative exponent", "1" + Zeros(400) + "D-5", kInfinity},
      {"huge integer, exponent sign without digits", "1" + Zeros(400) + "e-", kInfinity},
      {"negative huge integer", "-1" + Zeros(400) + "E-1", -kInfinity},
      {"huge exponent", "1E400", kInfinity},
      {"tiny exponent", "1E-400", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LeadingNumber(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tolvane
