#pragma once

#include <string>

namespace tolvane {

// The operators' reference frame: 27 characters, then the raw status bytes 0x05 and 0xFF. It
// decodes to Solar Charge 100, Battery 1 12.3, Battery 2 12.5, Alkaline Battery 3.5, internal
// Temp 1 to 7 the values 20 to 26, and status "41 5 FF"; its 24th byte ('X') is not read.
inline const std::string kWorkedFrame("10012312520212223242526X35A\x05\xFF", 29);

}  // namespace tolvane
