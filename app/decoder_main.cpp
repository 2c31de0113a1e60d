#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QStyle>

#include "form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tolvane-1 Telemetry Decoder"));
  QApplication::setApplicationVersion(QStringLiteral("1.00"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Decodes Tolvane-1 telemetry frames from ground-station logs."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);

  tolvane::Form1 window;
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         window.screen()->availableGeometry()));
  window.show();
  return QApplication::exec();
}
