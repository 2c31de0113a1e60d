/*
 * Sets the application's name and version. Where the running application is a QGuiApplication, it
 * also sets the desktop entry and the window icon.
 */
#include "program_identity.h"

#include <QApplication>

#include "model/program_info.h"

namespace tolvane {

QIcon ProgramIcon() {
  return QIcon(QStringLiteral(":/tolvane/icon.svg"));
}

void ApplyProgramIdentity() {
  QCoreApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kProgramVersion));
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace tolvane
