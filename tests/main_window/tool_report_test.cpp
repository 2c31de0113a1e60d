#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "scan/tlm_report.h"
#include "tests/support/same_bytes.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// Frames among chatter, control bytes among the status bytes, a field the decoder reads only in
// part, and a last line without its line end.
std::string VariedLog() {
  FrameFields controlBytes;
  controlBytes.statusBytes = std::string("\n\0\x05", 3);
  return NumberedLog(3000) + FrameLine(controlBytes) + "telemetry data:1:0/2 12\r\n" +
         "LOS telemetry data:" + FrameText(FrameFields{});
}

using ToolReportTest = WindowTest;

// The command-line tool streams its frames where the window keeps them: both write the same
// report, byte for byte, in the user's locale.
TEST_F(ToolReportTest, TheToolWritesTheWindowsReportByteForByte) {
  const QString log = WriteLog("pass.txt", VariedLog());
  const QString report = PathIn("pass.tlm");
  const struct {
    char separator;
    const char* locale;
  } cases[] = {{'.', "C"}, {',', "de_DE.UTF-8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    window_.SetDecimalSeparator(c.separator);
    Open(log);
    const std::string windowReport = ReadFile(report);
    ASSERT_GT(windowReport.size(), TlmHeader().size());
    ASSERT_TRUE(QFile::remove(report));

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(TOLVANE_TLM), {log});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(SameBytes(windowReport, ReadFile(report)));
  }
}

}  // namespace
}  // namespace tolvane::testing
