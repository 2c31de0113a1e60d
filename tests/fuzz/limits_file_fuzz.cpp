// ParseLimits on any bytes. Rules:
// - a file read is refused whole (no bound kept) or accepted;
// - a refusal names a line from 1 on, and a key unless the text is not TOML;
// - accepted limits are in order, every bound is finite, and LimitsFileText writes them so that
// they
//   read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "scan/limits_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolvane::LimitsFileError;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tolvane::LimitsFileResult read = tolvane::ParseLimits(text, "fuzz.toml");
  if (read.error) {
    FUZZ_REQUIRE(read.limits == tolvane::Limits{});
    FUZZ_REQUIRE(read.error->path == "fuzz.toml");
    FUZZ_REQUIRE(read.error->line >= 1);
    FUZZ_REQUIRE(read.error->kind == LimitsFileError::Kind::NotToml || !read.error->key.empty());
    return 0;
  }
  for (const tolvane::ChannelLimits& channel : read.limits) {
    FUZZ_REQUIRE(!tolvane::BoundOutOfOrder(channel));
    for (const std::optional<float>& bound : channel.bounds)
      FUZZ_REQUIRE(!bound || std::isfinite(*bound));
  }
  const tolvane::LimitsFileResult again =
      tolvane::ParseLimits(tolvane::LimitsFileText(read.limits), "again.toml");
  FUZZ_REQUIRE(!again.error);
  FUZZ_REQUIRE(again.limits == read.limits);
  return 0;
}
