#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tolvane {

// Logs and the channel table are bytes in Windows-1252; this is where they become display text.
QString FromCodePage(std::string_view bytes);

// As FromCodePage, for one-line boxes: control bytes (status bytes may be 0x00, 0x0A, ...) are
// shown as their Unicode control pictures (U+2400 to U+2421) so they neither break nor hide in
// the line.
QString ForOneLineBox(std::string_view bytes);

// Text naming files (their names are the system's bytes) as UTF-8, the names as the windows show
// them: bytes that are not UTF-8 become the replacement character U+FFFD.
std::string NamesAsUtf8(std::string_view text);

}  // namespace tolvane
