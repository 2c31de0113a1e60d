#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tolvane {

// The user's settings, kept between runs in "settings.ini" beside the limits file (under
// $XDG_CONFIG_HOME/tolvane-decoder). Each use reads and writes the file through a QSettings of
// its own, as Qt means it to be used, so that any window keeps what it needs without an object
// handed round. A file that cannot be read or written never stops the program: it goes on with
// what it has, and the teller is told once.
QString SettingsFilePath();
QVariant SettingValue(const QString& key, const QVariant& fallback = {});
void SetSetting(const QString& key, const QVariant& value);
// Who tells the user that the settings file cannot be read or written, once for as long as it
// stands; none tells nobody.
void SetSettingsTeller(std::function<void(const QString& message)> tell);

// Restores the size and place of `window` kept under `key`, and keeps them whenever it is hidden.
void KeepWindowPlace(QWidget& window, const QString& key);

// A log or a season opened lately, newest first.
struct RecentOpen {
  bool season = false;
  std::vector<std::string> paths;  // the system's bytes: a log, or a season's folder or files
  bool operator==(const RecentOpen&) const = default;
};
inline constexpr std::size_t kRecentOpens = 10;
std::vector<RecentOpen> RecentOpens();
// `opened` becomes the newest; the oldest beyond kRecentOpens are forgotten.
void AddRecentOpen(const RecentOpen& opened);
void SetRecentOpens(const std::vector<RecentOpen>& recent);

}  // namespace tolvane
