#pragma once

// Text at the Windows calls of the file-access layer: UTF-8 inside the program, UTF-16 at the
// system, and the system's error codes as errno values.

#include <windows.h>

#include <string>
#include <string_view>

namespace tolvane::platform {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// The errno value that tells the same as a Windows error code.
int ErrnoOf(DWORD code);

}  // namespace tolvane::platform
