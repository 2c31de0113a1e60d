/*
 * Checks that ApplyProgramIdentity gives the desktop the program's name, version, desktop file
 * name and a window icon.
 */
#include <QApplication>
#include <QIcon>

#include <gtest/gtest.h>

#include "ui/info_window/program_identity.h"

namespace tolvane {
namespace {

TEST(ProgramIdentityTest, NamesTheProgramAndItsVersionToTheDesktop) {
  // The values below are read from the application-wide settings that this single call sets.
  ApplyProgramIdentity();
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tolvane-1 Telemetry Decoder"));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.00"));
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tolvane-decoder"));
  EXPECT_FALSE(QApplication::windowIcon().pixmap(32).isNull());
}

}  // namespace
}  // namespace tolvane
