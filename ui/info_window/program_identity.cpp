#include "program_identity.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "model/program_info.h"

namespace tolvane {

void ApplyProgramIdentity() {
  QCoreApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kProgramVersion));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kProgramIcon)));
}

void HandleProgramOptions(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kProgramTitle) + QStringLiteral(" (BETA)"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);
}

}  // namespace tolvane
