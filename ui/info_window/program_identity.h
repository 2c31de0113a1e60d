#pragma once

class QCoreApplication;

namespace tolvane {

// The desktop entry that launches the program (tolvane-decoder.desktop).
inline constexpr char kDesktopFileName[] = "tolvane-decoder";
inline constexpr char kProgramIcon[] = ":/tolvane/icon.svg";

// Names the program to the desktop: application name "Tolvane-1 Telemetry Decoder", version
// "1.00", its desktop entry and its icon. Call once the QApplication exists.
void ApplyProgramIdentity();

// Answers --help and --version (and rejects unknown options) the way desktop programs do,
// ending the process after answering. Call after ApplyProgramIdentity.
void HandleProgramOptions(const QCoreApplication& app);

}  // namespace tolvane
