/*
 * Sets the application's name and version; the desktop entry and window icon are set only when a
 * GUI application is running.
 */
#include "program_identity.h"

#include <QApplication>
#include <QIcon>

#include "model/program_info.h"

namespace tolvane {

void ApplyProgramIdentity() {
  QCoreApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kProgramVersion));
  // A plain QCoreApplication, or none at all, stops here.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kProgramIcon)));
}

}  // namespace tolvane
