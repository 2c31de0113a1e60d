#include "contact_links.h"

#include <QDesktopServices>

#include <utility>

namespace tolvane {
namespace {

// No command line is ever built: the desktop service gets the URL as one value. Whether it
// could open the link is not reported; a link that does not open simply does nothing.
void OpenWithDesktop(const QString& link) {
  const QUrl url = LinkUrl(link);
  if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

LinkOpener& CurrentOpener() {
  static LinkOpener opener = OpenWithDesktop;
  return opener;
}

// Only the space character is removed, as the address labels are written; other white space
// is left to make the address invalid rather than be silently changed.
QString WithoutOuterSpaces(const QString& text) {
  qsizetype first = 0;
  qsizetype end = text.size();
  while (first < end && text.at(first) == u' ') ++first;
  while (end > first && text.at(end - 1) == u' ') --end;
  return text.sliced(first, end - first);
}

}  // namespace

LinkOpener ReplaceLinkOpener(LinkOpener opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

QUrl LinkUrl(const QString& link) {
  QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return {};
  return url;
}

void OpenWebLink(const QString& address) {
  CurrentOpener()(WithoutOuterSpaces(address));
}

void OpenMailLink(const QString& address) {
  CurrentOpener()(QStringLiteral("mailto:") + address);
}

}  // namespace tolvane
