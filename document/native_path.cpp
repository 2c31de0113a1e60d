#include "native_path.h"

#include <QByteArray>
#include <QFile>

namespace tolvane {

// The address's encoded path holds the name's bytes as they are; Qt's own local file text would
// have replaced those that are not UTF-8.
std::string NativePathOf(const QUrl& url) {
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

QString DisplayPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace tolvane
