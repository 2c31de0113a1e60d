#pragma once

#include <QIcon>

namespace tolvane {

// The desktop entry that launches the program (installed as org.example.tolvane_decoder.desktop
// from app/tolvane-decoder.desktop); also the program's name in the icon theme and the software
// centre.
inline constexpr char kDesktopFileName[] = "org.example.tolvane_decoder";

// The program's icon, for the program and for each of its windows.
QIcon ProgramIcon();

// Names the program: application name "Tolvane-1 Telemetry Decoder" and version "1.00"; with a
// window application, also its desktop entry and icon.
void ApplyProgramIdentity();

}  // namespace tolvane
