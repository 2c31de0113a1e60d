#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <initializer_list>

#include "user_locale.h"

namespace tolvane::platform {

namespace {

// The locale the environment names for numbers, in the order the C library takes them.
const char* NumbersLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* const value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

// Asked of a locale of its own, so that the program's C locale (and every number it reads or
// writes through it) stays as it is.
char UserDecimalSeparator() {
  const locale_t numbers =
      newlocale(LC_NUMERIC_MASK, NumbersLocaleName(), static_cast<locale_t>(0));
  if (numbers == static_cast<locale_t>(0)) return '.';
  const char separator = SeparatorOf(nl_langinfo_l(RADIXCHAR, numbers));
  freelocale(numbers);
  return separator;
}

}  // namespace tolvane::platform
