/*
 * Holds the program's title, version and credit line as compile-time text constants for display.
 */
#pragma once

#include <string_view>

namespace tolvane {

inline constexpr std::string_view kProgramTitle = "Tolvane-1 Telemetry Decoder";
inline constexpr std::string_view kProgramVersion = "1.00";
inline constexpr std::string_view kAuthorCredit = "by the Tolvane-1 ground-station team";

}  // namespace tolvane
