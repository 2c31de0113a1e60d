/*
 * Asks Windows for the user's decimal separator, then applies the same UTF-8 single-byte test as
 * POSIX.
 */
#include <windows.h>

#include "user_locale.h"
#include "win32_text.h"

namespace tolvane::platform {

char UserDecimalSeparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) == 0) return '.';
  return SeparatorOf(Utf8Text(separator).c_str());
}

}  // namespace tolvane::platform
