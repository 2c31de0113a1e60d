#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "model/limits.h"
#include "scan/limits_file.h"

namespace tolvane {

// Where the operator's limits live while the program runs: one object that every document and
// window showing limits shares (the main window makes it and hands it on). It holds the limits
// in force and says when they change; the user's limits file is read and written through it.
class UserLimits : public QObject {
  Q_OBJECT

 public:
  explicit UserLimits(QObject* parent = nullptr) : QObject(parent) {}

  const Limits& Current() const { return limits_; }
  // Puts `limits` in force; changed() when they differ from those before.
  void Set(const Limits& limits);

  // The user's limits file: limits.toml in the program's configuration folder,
  // $XDG_CONFIG_HOME/tolvane-decoder (~/.config/tolvane-decoder when it is not set).
  static QString UserFilePath();
  // Reads the user's limits file and puts its limits in force; without the file, no limits are.
  // A file that cannot be read or is refused changes nothing: why is returned.
  std::optional<LimitsFileError> ReadUserFile();
  // Saves the limits in force as the user's limits file, which is replaced only by a complete
  // file; the reason, worded for the user, when it could not be saved.
  std::optional<QString> SaveUserFile() const;

 signals:
  void changed();

 private:
  Limits limits_{};
};

}  // namespace tolvane
