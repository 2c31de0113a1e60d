/*
 * Tests the .tlm report. TlmHeader opens the file, FormatTlmBlock writes one frame's block into a
 * caller's buffer of kTlmBlockMax bytes, and TlmReport writes through BeginTlmReport,
 * AppendTlmFrame and Close, in that order. A failure at Begin leaves the report failed, so later
 * calls also return false and Error() names the file, the kind, the path and the errno. TlmPath
 * names the report after the log's file name up to its first dot.
 */
#include "scan/tlm_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "scan_error_print.h"
#include "test_files.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

// The reference frame's block exactly as operators know it, CRLF line ends, the degree sign as
// the byte 0xB0.
std::string WorkedBlock(char separator) {
  // Only the three voltage lines carry the separator; the current, temperature and status lines
  // have none.
  const std::string s(1, separator);
  return kWorkedFrame + "\r\n" +
         "Solar Charge       100mA\r\n"
         "Battery 1          12" +
         s + "3V\r\n" + "Battery 2          12" + s + "5V\r\n" + "Alkaline Battery   3" + s +
         "5V\r\n" +
         "internal Temp 1    20\xB0"
         "C\r\n"
         "internal Temp 2    21\xB0"
         "C\r\n"
         "internal Temp 3    22\xB0"
         "C\r\n"
         "internal Temp 4    23\xB0"
         "C\r\n"
         "internal Temp 5    24\xB0"
         "C\r\n"
         "internal Temp 6    25\xB0"
         "C\r\n"
         "internal Temp 7    26\xB0"
         "C\r\n"
         "Status             41 5 FF\r\n"
         "\r\n";
}

std::string Block(const FrameRecord& frame, char separator) {
  char block[kTlmBlockMax];
  // FormatTlmBlock returns the length it wrote, which becomes the string's size.
  return std::string(block, FormatTlmBlock(block, frame, separator));
}

TEST(TlmReportTest, ReferenceFrameBlockMatchesByteForByte) {
  EXPECT_EQ(Block(DecodeFrame(kWorkedFrame), '.'), WorkedBlock('.'));
  EXPECT_EQ(Block(DecodeFrame(kWorkedFrame), ','), WorkedBlock(','));
}

TEST(TlmReportTest, HeaderIsTitleRuleAndEmptyLine) {
  EXPECT_EQ(TlmHeader(), "Tolvane-1 Telemetry Decoder   by the Tolvane-1 ground-station team\r\n" +
                             std::string(57, '=') + "\r\n\r\n");
}

TEST(TlmReportTest, LongestBlockFits) {
  // Every value is set to the one that gives the longest text, so the block's length reaches its
  // top.
  FrameRecord frame = DecodeFrame(std::string(29, '\xFF'));
  frame.Values.fill(-1.17549435e-38f);
  EXPECT_LE(Block(frame, '.').size(), kTlmBlockMax);
}

TEST(TlmPathTest, CutsTheFileNameAtItsFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/logs/pass1.txt", "/logs/pass1.tlm"},
      {"/logs/pass1.day2.txt", "/logs/pass1.tlm"},
      {"/my.logs/pass1.txt", "/my.logs/pass1.tlm"},
      {"my.logs/pass1.txt", "my.logs/pass1.tlm"},
      {"/logs/pass1", "/logs/pass1.tlm"},
      {"/my.logs/pass1", "/my.logs/pass1.tlm"},
      {"pass1.txt", "pass1.tlm"},
      {"/logs/pass1.tlm", "/logs/pass1.tlm"},
      {"/logs/.hidden.txt", "/logs/.hidden.tlm"},
      {"/logs/.hidden", "/logs/.hidden.tlm"},
      {"/logs/.pass1.day2.txt", "/logs/.pass1.tlm"},
      {".hidden.txt", ".hidden.tlm"},
      {"/my.logs/.hidden", "/my.logs/.hidden.tlm"},
  };
  // Only the file name is cut, never a folder, and a leading dot does not count as the cut, so
  // ".hidden" keeps its name.
  for (const auto& [log, report] : cases) EXPECT_EQ(TlmPath(log), report) << log;
}

TEST(TlmReportTest, WritesHeaderAndBlocksAsTheyCome) {
  TestFolder folder;
  const std::string path = folder.File("pass.tlm");
  TlmReport report('.');
  ASSERT_TRUE(report.BeginTlmReport(path));
  EXPECT_EQ(ReadBytes(path), TlmHeader());
  ASSERT_TRUE(report.AppendTlmFrame(DecodeFrame(kWorkedFrame)));
  // Each block is on disk as soon as it is appended, so a log that is stopped midway still leaves
  // a report.
  EXPECT_EQ(ReadBytes(path), TlmHeader() + WorkedBlock('.'));  // on disk before Close
  EXPECT_TRUE(report.Close());
}

TEST(TlmReportTest, BeginReplacesAnOlderReport) {
  TestFolder folder;
  // The older report is longer than the new one, so a check of the bytes also proves it was cut
  // down, not written over in place.
  const std::string path = folder.Write("pass.tlm", std::string(5000, 'x'));
  TlmReport report('.');
  ASSERT_TRUE(report.BeginTlmReport(path));
  report.Close();
  EXPECT_EQ(ReadBytes(path), TlmHeader());
}

TEST(TlmReportTest, ACreateFailureNamesThePathAndTheReason) {
  TestFolder folder;
  const std::string path = folder.File("missing-folder/pass.tlm");
  TlmReport report('.');
  EXPECT_FALSE(report.BeginTlmReport(path));
  // Once Begin has failed, Append and Close fail too, and Error keeps the error from the create.
  EXPECT_FALSE(report.AppendTlmFrame(DecodeFrame(kWorkedFrame)));
  EXPECT_FALSE(report.Close());
  EXPECT_EQ(report.Error(),
            (ScanError{ScanError::File::Report, ScanError::Kind::CannotCreate, path, ENOENT}));
}

TEST(TlmReportTest, ADeviceIsNoReport) {
  // /dev/full refuses every byte, /dev/null takes every byte: a report written into either
  // would be lost.
  for (const char* device : {"/dev/full", "/dev/null"}) {
    TlmReport report('.');
    EXPECT_FALSE(report.BeginTlmReport(device));
    EXPECT_FALSE(report.AppendTlmFrame(DecodeFrame(kWorkedFrame)));
    EXPECT_FALSE(report.Close());
    // A device is refused before anything is written, so the errno is 0 and Found says what was
    // there instead.
    EXPECT_EQ(report.Error(), (ScanError{ScanError::File::Report, ScanError::Kind::NotAPlainFile,
                                         device, 0, 0, ScanError::Found::Device}));
  }
}

}  // namespace
}  // namespace tolvane
