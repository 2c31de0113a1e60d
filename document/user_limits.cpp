/*
 * Keeps the limits in force and moves them to and from the user's limits file. Set emits changed
 * only on a real difference. ReadUserFile treats a missing file as no limits. SaveUserFile writes
 * a commented header followed by LimitsFileText through QSaveFile.
 */
#include "user_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>

namespace tolvane {

void UserLimits::Set(const Limits& limits) {
  // Equal limits emit nothing, so listeners are told only of a real change.
  if (limits == limits_) return;
  limits_ = limits;
  emit changed();
}

QString UserLimits::UserFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/tolvane-decoder/limits.toml");
}

std::optional<LimitsFileError> UserLimits::ReadUserFile() {
  // QFile::encodeName turns the path into the file system's local encoding for the byte-path
  // reader.
  const LimitsFileResult read = ReadLimitsFile(QFile::encodeName(UserFilePath()).toStdString());
  if (!read.error) {
    Set(read.limits);
    return std::nullopt;
  }
  // The user never saved limits: there are none.
  if (read.error->kind == LimitsFileError::Kind::CannotRead && read.error->errorNumber == ENOENT) {
    // A missing file clears the limits in force; any other read failure leaves them as they were.
    Set(Limits{});
    return std::nullopt;
  }
  return read.error;
}

std::optional<QString> UserLimits::SaveUserFile() const {
  const QString path = UserFilePath();
  const QString folder = QFileInfo(path).path();
  if (!QDir().mkpath(folder))
    return QStringLiteral("The limits were not saved: the folder \"%1\" cannot be made.")
        .arg(folder);
  const QByteArray text =
      QByteArrayLiteral(
          "# Tolvane-1 limits, saved by the decoder's Settings > Limits dialog: values below\n"
          "# red_low or above red_high are red, else below yellow_low or above yellow_high are "
          "yellow.\n\n") +
      QByteArray::fromStdString(LimitsFileText(limits_));
  // QSaveFile writes aside and replaces the file only on commit, and a short write counts as
  // failure, so the old file stays whole on any error.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    return QStringLiteral("The limits were not saved in \"%1\": %2").arg(path, file.errorString());
  return std::nullopt;
}

}  // namespace tolvane
