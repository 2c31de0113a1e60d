/*
 * Accepts only one byte between space and DEL, exclusive; null, empty or longer text gives '.'.
 */
#include <cstring>

#include "user_locale.h"

namespace tolvane::platform {

char SeparatorOf(const char* text) {
  if (text != nullptr && std::strlen(text) == 1 && text[0] > 0x20 && text[0] < 0x7F) return text[0];
  return '.';
}

}  // namespace tolvane::platform
