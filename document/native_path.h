#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace tolvane {

// Paths travel from the dialog, a drop or the command line down to the system as the system's
// bytes, so that a file name that is not UTF-8 (an old log from another computer) still opens;
// only what the user sees shows such bytes as replacement characters.

// The local file an address names (a dialog's or a file manager's "file:" address), as bytes.
std::string NativePathOf(const QUrl& url);

// A path as the user sees it.
QString DisplayPath(const std::string& path);

}  // namespace tolvane
