#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ui/common/program_identity.h"
#include "ui/info_window/info_window.h"
#include "ui/main_window/command_line_log.h"
#include "ui/main_window/form1.h"

namespace {

// Help and version are answered on the terminal, so they need no display.
bool AsksForTextOnly(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;  // what follows is a log, whatever its name
    if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all" ||
        argument == "-v" || argument == "--version") {
      return true;
    }
  }
  return false;
}

// Exits after --help, --version or a command line the program does not take; gives the log to
// open, or an empty text for none.
QString ProcessCommandLine(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Decodes Tolvane-1 telemetry frames from ground-station logs (BETA).\n"
      "Opens LOG, when given, once the window is shown; other logs are opened from the\n"
      "window's File menu or dropped on the window."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("LOG"),
                               QStringLiteral("The log to open once the window is shown."),
                               QStringLiteral("[LOG]"));
  parser.process(app);
  const QStringList logs = parser.positionalArguments();
  if (logs.size() > 1) {
    std::fputs("tolvane-decoder opens one log at a time; open the others from the File menu\n",
               stderr);
    std::exit(2);
  }
  return logs.isEmpty() ? QString() : logs.front();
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
  const QString log = ProcessCommandLine(app);
  // Past a file-size limit a report's write fails with EFBIG and is told like any failed write,
  // instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  tolvane::Form1 window;
  QObject::connect(&window, &tolvane::Form1::infoRequested, [] { tolvane::ShowInfoWindow(); });
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         window.screen()->availableGeometry()));
  window.show();
  if (!log.isEmpty()) tolvane::OpenCommandLineLog(window, log);
  return QApplication::exec();
}
