/*
 * Keeps the user's settings, window places and recent opens in an INI file, opening a fresh
 * QSettings for each read or write. Every access goes through SettingValue or SetSetting, which
 * report a failing file through CheckStatus. The teller state behind those reports is one static
 * object shared by all calls. The recent list is stored as a string list whose entries RecentText
 * encodes and ReadRecent decodes.
 */
#include "program_settings.h"

#include <QByteArray>
#include <QEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <utility>

namespace tolvane {
namespace {

struct SettingsTeller {
  std::function<void(const QString&)> tell;
  bool told = false;
};

SettingsTeller& Teller() {
  static SettingsTeller teller;
  return teller;
}

// A failed read or write is told once; one that succeeds again lets a later failure be told.
void CheckStatus(const QSettings& settings) {
  SettingsTeller& teller = Teller();
  if (settings.status() == QSettings::NoError) {
    teller.told = false;
    return;
  }
  // With no teller set, nothing is told and told stays false, so a teller set later still hears of
  // the next failure.
  if (teller.told || !teller.tell) return;
  teller.told = true;
  teller.tell(QStringLiteral("The settings file \"%1\" cannot be %2: the program goes on with "
                             "what it has, and keeps nothing for the next run.")
                  .arg(settings.fileName(), settings.status() == QSettings::FormatError
                                                ? QStringLiteral("read")
                                                : QStringLiteral("read or written")));
}

QSettings OpenSettings() {
  return QSettings(SettingsFilePath(), QSettings::IniFormat);
}

const QString kRecentKey = QStringLiteral("recent");

// A recent open as one text: its kind, then its paths, each percent-encoded so that any bytes
// of a name come back as they were.
QString RecentText(const RecentOpen& open) {
  QStringList parts{open.season ? QStringLiteral("season") : QStringLiteral("log")};
  for (const std::string& path : open.paths)
    parts << QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/"));
  return parts.join(u' ');
}

std::optional<RecentOpen> ReadRecent(const QString& text) {
  const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
  // An entry with an unknown kind or no paths yields nothing and is skipped by RecentOpens.
  if (parts.size() < 2 || (parts[0] != "log" && parts[0] != "season")) return std::nullopt;
  RecentOpen open{parts[0] == "season", {}};
  for (qsizetype i = 1; i < parts.size(); ++i)
    open.paths.push_back(QByteArray::fromPercentEncoding(parts[i].toLatin1()).toStdString());
  return open;
}

class WindowPlaceKeeper : public QObject {
 public:
  WindowPlaceKeeper(QWidget& window, QString key) : QObject(&window), key_(std::move(key)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide)
      SetSetting(key_, static_cast<QWidget*>(watched)->saveGeometry());
    // Returning false lets the hide reach the window as usual.
    return false;
  }

 private:
  QString key_;
};

}  // namespace

QString SettingsFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/tolvane-decoder/settings.ini");
}

QVariant SettingValue(const QString& key, const QVariant& fallback) {
  const QSettings settings = OpenSettings();
  CheckStatus(settings);
  return settings.value(key, fallback);
}

void SetSetting(const QString& key, const QVariant& value) {
  QSettings settings = OpenSettings();
  settings.setValue(key, value);
  // sync writes at once and sets the status that CheckStatus reads right after.
  settings.sync();
  CheckStatus(settings);
}

void SetSettingsTeller(std::function<void(const QString& message)> tell) {
  Teller() = {std::move(tell), false};
}

void KeepWindowPlace(QWidget& window, const QString& key) {
  window.restoreGeometry(SettingValue(key).toByteArray());
  window.installEventFilter(new WindowPlaceKeeper(window, key));
}

std::vector<RecentOpen> RecentOpens() {
  std::vector<RecentOpen> recent;
  for (const QString& text : SettingValue(kRecentKey).toStringList())
    if (const std::optional<RecentOpen> open = ReadRecent(text)) recent.push_back(*open);
  return recent;
}

void AddRecentOpen(const RecentOpen& opened) {
  std::vector<RecentOpen> recent = RecentOpens();
  // Reopening an entry moves it to the front instead of listing it twice. With ten stored, a new
  // one pushes the oldest out.
  recent.erase(std::remove(recent.begin(), recent.end(), opened), recent.end());
  recent.insert(recent.begin(), opened);
  if (recent.size() > kRecentOpens) recent.resize(kRecentOpens);
  SetRecentOpens(recent);
}

void SetRecentOpens(const std::vector<RecentOpen>& recent) {
  QStringList texts;
  for (const RecentOpen& open : recent) texts << RecentText(open);
  SetSetting(kRecentKey, texts);
}

}  // namespace tolvane
