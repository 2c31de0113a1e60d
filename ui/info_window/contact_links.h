#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tolvane {

// Hands a link text to the program the desktop associates with it. Tests put their own in place
// to see the exact text handed over without launching anything.
using LinkOpener = std::function<void(const QString& link)>;

// Puts `opener` in place for every later link and gives back the one it replaces.
LinkOpener ReplaceLinkOpener(LinkOpener opener);

// The address a link text is opened as. Only a text that is, character for character, a complete
// absolute URL qualifies; anything else gives an empty QUrl and is not opened, so the desktop
// never sees a guessed or repaired address.
QUrl LinkUrl(const QString& link);

// Opens a web address with the leading and trailing spaces removed.
void OpenWebLink(const QString& address);

// Opens the mail program on "mailto:" followed by the address exactly as given.
void OpenMailLink(const QString& address);

}  // namespace tolvane
