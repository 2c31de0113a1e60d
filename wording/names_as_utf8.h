#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Text naming files (their names are the system's bytes) as UTF-8, the names as the windows show
// them: each byte that is not part of a well-formed UTF-8 character becomes the replacement
// character U+FFFD.
std::string NamesAsUtf8(std::string_view text);

}  // namespace tolvane
