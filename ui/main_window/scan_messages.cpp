/*
 * Turns a ScanError into one sentence. The sentence names the file kind and the quoted path,
 * decoded from the file system's encoding. When errorNumber is set, it adds the C library's text
 * for that number.
 */
#include "scan_messages.h"

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace tolvane {

QString ScanErrorMessage(const ScanError& error) {
  using Kind = ScanError::Kind;
  const QString file =
      error.file == ScanError::File::Log ? QStringLiteral("log") : QStringLiteral("report");
  const QString path = u'"' + QFile::decodeName(QByteArray::fromStdString(error.path)) + u'"';
  // An errorNumber of zero adds no reason. Refused and Incomplete never add one.
  const QString reason =
      error.errorNumber != 0
          ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error.errorNumber))
          : QString();
  switch (error.kind) {
    case Kind::CannotOpen:
    case Kind::CannotRead:
    case Kind::OutOfMemory:
      return QStringLiteral("Cannot read the %1 %2").arg(file, path) + reason;
    case Kind::CannotCreate:
      return QStringLiteral("The %1 %2 cannot be created").arg(file, path) + reason;
    case Kind::CannotWrite:
      return QStringLiteral("The %1 %2 could not be written").arg(file, path) + reason;
    case Kind::Refused:
      return QStringLiteral("No %1 written: %2 is the log itself, and the log is never replaced")
          .arg(file, path);
    case Kind::Incomplete:
      return QStringLiteral("The %1 %2 is incomplete because the log could not be read to its end")
          .arg(file, path);
  }
  // Reached only by a kind with no case above; the message is then empty.
  return {};
}

}  // namespace tolvane
