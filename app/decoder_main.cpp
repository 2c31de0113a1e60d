#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QFile>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/common/program_identity.h"
#include "ui/info_window/info_window.h"
#include "ui/main_window/command_line_log.h"
#include "ui/main_window/form1.h"

namespace {

constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 2;

// What the command line asks of the program.
struct CommandLine {
  enum class Ask { Start, TextOnly, Refused };
  Ask ask = Ask::Start;
  QStringList logs;  // Start: the logs to open (several: a season), or none
  QString refusal;   // Refused: why, in one line
};

struct ToolkitOption {
  const char* name;
  bool takesValue;
};

// The options every Qt program takes, which QApplication and its display platform read from the
// command line themselves. They are known here so that the command line is judged before any
// window, and so before a display is needed.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"nograb", false},
    {"dograb", false},
};

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Decodes Tolvane-1 telemetry frames from ground-station logs (BETA).\n"
      "Opens LOG, when given, once the window is shown; several logs open as a season in a\n"
      "window of their own. Other logs are opened from the window's File menu or dropped on\n"
      "the window."));
  // Qt's own options are single-dash words ("-platform offscreen").
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("LOG"),
                               QStringLiteral("The log to open once the window is shown; "
                                              "several logs open as a season."),
                               QStringLiteral("[LOG...]"));
  for (const ToolkitOption& toolkit : kToolkitOptions) {
    QCommandLineOption option(QString::fromLatin1(toolkit.name));
    if (toolkit.takesValue) option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// The one place that decides what a command line asks for; it needs no display.
CommandLine JudgeCommandLine(QCommandLineParser& parser, const QStringList& arguments) {
  DescribeCommandLine(parser);
  CommandLine judged;
  if (!parser.parse(arguments)) {
    judged.ask = CommandLine::Ask::Refused;
    judged.refusal = QStringLiteral("tolvane-decoder: ") + parser.errorText();
  } else if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
             parser.isSet(QStringLiteral("version"))) {
    judged.ask = CommandLine::Ask::TextOnly;
  } else {
    judged.logs = parser.positionalArguments();
  }
  return judged;
}

QStringList ArgumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

// Help, the version and a refusal are answered on the terminal, with no window.
int AnswerOnTerminal(QCommandLineParser& parser, const CommandLine& judged, int argc,
                     char* argv[]) {
  const QCoreApplication app(argc, argv);
  tolvane::ApplyProgramIdentity();
  if (judged.ask == CommandLine::Ask::TextOnly) parser.process(app);  // shows it and exits
  std::fputs(qPrintable(judged.refusal + QLatin1Char('\n') + parser.helpText()), stderr);
  return kExitUsage;
}

QtMessageHandler earlierMessageHandler = nullptr;

// Qt ends the program with an abort when the window system cannot be reached; the user gets a
// sentence and a failure status instead, and no core dump.
void TellNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    earlierMessageHandler(type, context, message);
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray where =
      display.isEmpty() ? QByteArray("DISPLAY is not set") : "DISPLAY is \"" + display + '"';
  std::fprintf(stderr, "tolvane-decoder: cannot show its window: no display could be opened (%s)\n",
               where.constData());
  std::fflush(stdout);
  std::_Exit(kExitNoDisplay);
}

// The log argument as the system's bytes: Qt's own text of it would have replaced those of a
// name that is not UTF-8.
std::string NativeArgument(int argc, char* argv[], const QString& argument) {
  for (int i = argc - 1; i > 0; --i) {
    if (QFile::decodeName(argv[i]) == argument) return argv[i];
  }
  return QFile::encodeName(argument).toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCommandLineParser parser;
  const CommandLine judged = JudgeCommandLine(parser, ArgumentsOf(argc, argv));
  if (judged.ask != CommandLine::Ask::Start) return AnswerOnTerminal(parser, judged, argc, argv);

  earlierMessageHandler = qInstallMessageHandler(TellNoDisplay);
  QApplication app(argc, argv);
  qInstallMessageHandler(earlierMessageHandler);
  tolvane::ApplyProgramIdentity();
  // Past a file-size limit a report's write fails with EFBIG and is told like any failed write,
  // instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  tolvane::Form1 window;
  QObject::connect(&window, &tolvane::Form1::infoRequested, [] { tolvane::ShowInfoWindow(); });
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         window.screen()->availableGeometry()));
  window.show();
  if (judged.logs.size() == 1) {
    tolvane::OpenCommandLineLog(window, NativeArgument(argc, argv, judged.logs.front()));
  }
  if (judged.logs.size() > 1) {
    std::vector<std::string> logs;
    for (const QString& log : judged.logs) logs.push_back(NativeArgument(argc, argv, log));
    tolvane::OpenCommandLineSeason(window, logs);
  }
  const int status = QApplication::exec();
  // The windows are closed and every file is complete: a report is written block by block and
  // an export is waited for. Taking the windows, the frames and the window system's connection
  // down piece by piece only kept the process alive after its windows had gone, and a scan left
  // behind after Cancel is not waited for either: the program ends here.
  std::fflush(nullptr);
  std::_Exit(status);
}
