#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ui/common/program_identity.h"
#include "ui/info_window/info_window.h"
#include "ui/main_window/form1.h"

namespace {

// Help and version are answered on the terminal, so they need no display.
bool AsksForTextOnly(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all" ||
        argument == "-v" || argument == "--version") {
      return true;
    }
  }
  return false;
}

// Exits after --help, --version or anything the program does not take.
void ProcessCommandLine(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Decodes Tolvane-1 telemetry frames from ground-station logs (BETA).\n"
                     "Logs are opened from the window's File menu."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);
  if (!parser.positionalArguments().isEmpty()) {
    std::fputs("tolvane-decoder takes no arguments; open logs from the File menu\n", stderr);
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AsksForTextOnly(argc, argv)) {
    const QCoreApplication app(argc, argv);
    tolvane::ApplyProgramIdentity();
    ProcessCommandLine(app);
    return 0;
  }

  QApplication app(argc, argv);
  tolvane::ApplyProgramIdentity();
  ProcessCommandLine(app);
  tolvane::Form1 window;
  QObject::connect(&window, &tolvane::Form1::infoRequested, [] { tolvane::ShowInfoWindow(); });
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         window.screen()->availableGeometry()));
  window.show();
  return QApplication::exec();
}
