#pragma once

namespace tolvane {

// The desktop entry that launches the program (tolvane-decoder.desktop).
inline constexpr char kDesktopFileName[] = "tolvane-decoder";
inline constexpr char kProgramIcon[] = ":/tolvane/icon.svg";

// Names the program: application name "Tolvane-1 Telemetry Decoder" and version "1.00"; with a
// window application, also its desktop entry and icon.
void ApplyProgramIdentity();

}  // namespace tolvane
