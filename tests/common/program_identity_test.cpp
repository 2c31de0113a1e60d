#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMap>

#include <gtest/gtest.h>

#include "ui/common/program_identity.h"

namespace tolvane {
namespace {

// The keys of the [Desktop Entry] group; the file has no other group.
QMap<QString, QString> ReadDesktopEntry(const QString& path) {
  QMap<QString, QString> keys;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (const qsizetype equals = line.indexOf(u'='); equals > 0)
      keys.insert(line.left(equals), line.mid(equals + 1));
  }
  return keys;
}

TEST(ProgramIdentityTest, NamesTheProgramAndItsVersionToTheDesktop) {
  ApplyProgramIdentity();
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tolvane-1 Telemetry Decoder"));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.00"));
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.example.tolvane_decoder"));
  EXPECT_FALSE(QApplication::windowIcon().pixmap(32).isNull());
}

TEST(ProgramIdentityTest, DesktopEntryAgreesWithTheProgram) {
  ApplyProgramIdentity();
  const QMap<QString, QString> entry = ReadDesktopEntry(QStringLiteral(TOLVANE_DESKTOP_ENTRY));
  // The entry is installed under the program's desktop name.
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(TOLVANE_APP_ID));
  EXPECT_EQ(entry.value(QStringLiteral("Name")), QCoreApplication::applicationName());
  EXPECT_EQ(entry.value(QStringLiteral("X-Tolvane-Version")),
            QCoreApplication::applicationVersion());
  EXPECT_TRUE(entry.value(QStringLiteral("Comment")).contains(u"BETA"));
  EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("tolvane-decoder %f"));
  // A file manager offers it for logs and for folders, which open as seasons.
  EXPECT_EQ(entry.value(QStringLiteral("MimeType")), QStringLiteral("text/plain;inode/directory;"));
  EXPECT_EQ(entry.value(QStringLiteral("Icon")), QGuiApplication::desktopFileName());
}

}  // namespace
}  // namespace tolvane
