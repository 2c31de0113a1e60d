/*
 * Builds the hidden name ".NAME.XXXXXX" beside `path`, shortening NAME so that the dot, the name,
 * the dot and six random letters fit in kFileNameMax bytes. The caller passes the same generator
 * on each retry, so each call draws new letters.
 */
#include "temporary_name.h"

namespace tolvane::platform {

namespace {

constexpr std::size_t kRandomLetters = 6;

}  // namespace

std::string TemporaryName(const std::string& path, std::minstd_rand& random) {
  const std::size_t nameStart = FileNameStart(path);
  std::string_view name = std::string_view(path).substr(nameStart);
  constexpr std::size_t kRoom = kFileNameMax - 2 - kRandomLetters;
  if (name.size() > kRoom) {
    std::size_t cut = kRoom;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  std::string temporary = path.substr(0, nameStart) + "." + std::string(name) + ".";
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = 0; i < kRandomLetters; ++i) {
    // sizeof counts the literal's terminating null, so this picks among its 62 letters and digits.
    temporary += kLetters[random() % (sizeof kLetters - 1)];
  }
  return temporary;
}

}  // namespace tolvane::platform
