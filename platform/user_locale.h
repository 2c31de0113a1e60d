#pragma once

namespace tolvane::platform {

// The decimal separator the user's locale writes numbers with: on POSIX the locale the
// environment names for numbers (LC_ALL, LC_NUMERIC, LANG), on Windows the user's regional
// settings. A separator that is not a single printable ASCII byte cannot stand in the 8-bit
// report and falls back to '.'. The window and the tool both ask here.
char UserDecimalSeparator();

// The choice above for a separator's text.
char SeparatorOf(const char* text);

}  // namespace tolvane::platform
