/*
 * Tests CsvPipeline, which takes decoded frames through Add, writes them as CSV rows to a
 * platform::File, and ends with Finish, which returns 0 or an error number. The fixture hands the
 * pipeline the writing end of a POSIX pipe whose buffer is shrunk, so a reading thread sets the
 * pace. One test checks that every row arrives once, whole and in frame order after CsvHeader. The
 * other closes the reading end first and checks that EPIPE stops Add and is returned by Error and
 * Finish.
 */
#include "scan/csv_pipeline.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {
namespace {

// A frame whose Solar Charge field carries `number` % 1000.
[[maybe_unused]] FrameRecord NumberedFrame(std::size_t number) {
  // Eight bytes hold three digits and the terminator; number % 1000 keeps the value below 1000, so
  // "%03u" always writes exactly three digits, e.g. 1234 gives "234".
  char solar[8];
  std::snprintf(solar, sizeof solar, "%03u", static_cast<unsigned>(number % 1000));
  // The three digits stand in the Solar Charge field ahead of a fixed rest of the frame, so row n
  // carries n % 1000 as its first value.
  return DecodeFrame(solar + std::string("12312520212223242526X35A"));
}

#ifndef _WIN32
// Only text ending in "\r\n" becomes a line; anything after the last terminator is dropped, so a
// torn final row shows up as a short count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

class CsvPipelineTest : public ::testing::Test {
 protected:
  // The write descriptor is handed to writeEnd_, which closes it from then on: CloseEnd(1) goes
  // through writeEnd_, and the destructor closes only ends_[0].
  CsvPipelineTest() {
    ::pipe(ends_);
    ::fcntl(ends_[1], F_SETPIPE_SZ, 4096);  // a slow file: the writing side runs far ahead
    writeEnd_ = platform::File::Adopt(ends_[1]);
  }
  ~CsvPipelineTest() override {
    if (ends_[0] >= 0) ::close(ends_[0]);
  }
  void CloseEnd(int end) {
    if (end == 1) {
      writeEnd_.Close();
    } else {
      ::close(ends_[end]);
    }
    // Setting -1 keeps the destructor from closing a reading end that a test has already closed.
    ends_[end] = -1;
  }

  int ends_[2] = {-1, -1};
  platform::File writeEnd_;
};

#endif

#ifndef _WIN32
// Many chunks, formatted by turns on two threads, still reach the file once each, whole and in
// frame order after the header.
TEST_F(CsvPipelineTest, RowsReachASlowFileWholeAndInOrder) {
  std::string received;
  // The pipe is drained on its own thread until read returns 0 or less; end of file comes only
  // once CloseEnd(1) closes the writing end.
  std::thread reader([&] {
    char piece[512];
    for (ssize_t got; (got = ::read(ends_[0], piece, sizeof piece)) > 0;)
      received.append(piece, static_cast<std::size_t>(got));
  });
  constexpr std::size_t kFrames = 30000;
  {
    // The pipeline's scope ends before the write end is closed, so it is gone before the reader
    // can see end of file.
    CsvPipeline pipeline(writeEnd_);
    for (std::size_t number = 1; number <= kFrames; ++number)
      ASSERT_TRUE(pipeline.Add(NumberedFrame(number)));
    EXPECT_EQ(pipeline.Finish(), 0);
  }
  CloseEnd(1);
  reader.join();

  const std::vector<std::string> lines = Lines(received);
  ASSERT_EQ(lines.size(), kFrames + 1);
  EXPECT_EQ(lines[0] + "\r\n", CsvHeader());
  for (std::size_t number = 1; number <= kFrames; ++number) {
    const std::string& line = lines[number];
    // Each row starts with the frame number, an empty time field and the Solar Charge value, e.g.
    // frame 1234 starts "1234,,234,".
    const std::string numberTimeAndValue =
        std::to_string(number) + ",," + std::to_string(number % 1000) + ",";  // no time
    ASSERT_EQ(line.substr(0, numberTimeAndValue.size()), numberTimeAndValue) << "line " << number;
  }
}
#endif

#ifndef _WIN32
TEST_F(CsvPipelineTest, WriteFailureStopsTheRowsAndIsReported) {
  // Ignoring SIGPIPE makes a write to a pipe with no reader fail with EPIPE instead of ending the
  // process; the earlier handler is restored at the end.
  const auto signalBefore = ::signal(SIGPIPE, SIG_IGN);
  CloseEnd(0);
  CsvPipeline pipeline(writeEnd_);
  bool added = true;
  // Add is called until it first returns false, because the failure may surface only after earlier
  // rows have been taken in.
  for (std::size_t number = 1; number <= 100000 && added; ++number)
    added = pipeline.Add(NumberedFrame(number));
  EXPECT_FALSE(added);
  EXPECT_EQ(pipeline.Error(), EPIPE);
  EXPECT_EQ(pipeline.Finish(), EPIPE);
  ::signal(SIGPIPE, signalBefore);
}
#endif

#ifdef _WIN32
TEST(CsvPipelineTest, SystemSpecificCasesAreLeftToPosix) {
  GTEST_SKIP() << "the slow file is a POSIX pipe with a small buffer: POSIX only";
}
#endif

}  // namespace
}  // namespace tolvane
