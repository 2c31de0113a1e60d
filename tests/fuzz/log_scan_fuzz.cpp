// ScanLog over any log contents, and ScanBytes over the same bytes in memory, compared with a
// plain line-by-line reading of them: lines end at CR (CR LF is one line end, a lone LF stays in
// its line), the first "telemetry data:" of a line marks a frame, and the frame text is up to 29
// bytes after it.
// The scan must find the same frames with the same raw texts in the same order, decode each as
// DecodeFrame does, and with the report on write exactly the header and one block per frame.
//
// The scan reads the log in blocks of kScanBlockBytes (512 KiB) and carries the bytes of a cut
// marker or frame over to the next block. libFuzzer's inputs are small, so the first two bytes of
// an input (the layout bytes L0 and L1) say how the log is built from the rest (the body):
//   L0 % 4 == 0 or 1  the log is the body;
//   L0 % 4 == 2       kScanBlockBytes - L1 filler bytes, then the body: the body's first 255 bytes
//                     straddle the first block boundary;
//   L0 % 4 == 3       the same filler, then the body three times, so that frames and line ends
//                     fall on the boundary in several places of one copy or another.
// The filler is one long line of "x" that the body's first line continues when L0 / 4 is even;
// when it is odd the filler's last byte is a CR, so the body starts a line. L0 / 8 odd: the
// report uses a decimal comma. L0 / 16 odd: the scan writes the report, else it does not.
// Inputs of fewer than 2 bytes are the log as they are, scanned without the report.
//
// The same log is then written again in four pieces cut where a hash of it says: the first piece
// is scanned whole, as the window does before it follows a log, and the others are read by
// following it, each once it is written. At the end the frames and the report are those of a
// full scan of the log up to its last line end, or, when no line end came after the first
// piece, those of the scan of the first piece (whose last line was taken as it stood).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "model/frame_record.h"
#include "model/frame_store.h"
#include "scan/log_follow.h"
#include "scan/log_scan.h"
#include "scan/tlm_report.h"

namespace {

struct LogLayout {
  std::string contents;
  char decimalSeparator = '.';
  bool writeReport = false;
};

// Fills `log` anew; its buffer is kept from run to run.
void BuildLog(std::string_view input, LogLayout& log) {
  log.contents.clear();
  log.decimalSeparator = '.';
  log.writeReport = false;
  if (input.size() < 2) {
    log.contents = input;
    return;
  }
  const unsigned l0 = static_cast<unsigned char>(input[0]);
  const std::size_t l1 = static_cast<unsigned char>(input[1]);
  const std::string_view body = input.substr(2);
  log.decimalSeparator = (l0 / 8) % 2 == 0 ? '.' : ',';
  log.writeReport = (l0 / 16) % 2 == 1;
  const std::size_t copies = l0 % 4 == 3 ? 3 : 1;
  if (l0 % 4 >= 2) {
    log.contents.assign(tolvane::kScanBlockBytes - l1, 'x');
    if ((l0 / 4) % 2 == 1) log.contents.back() = '\r';
  }
  for (std::size_t copy = 0; copy < copies; ++copy) log.contents += body;
}

std::vector<std::string_view> FrameTextsLineByLine(std::string_view log) {
  constexpr std::string_view kMarker = "telemetry data:";
  std::vector<std::string_view> texts;
  std::size_t lineStart = 0;
  while (lineStart < log.size()) {
    std::size_t lineEnd = log.find('\r', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = log.size();
    const std::string_view line = log.substr(lineStart, lineEnd - lineStart);
    const std::size_t marker = line.find(kMarker);
    if (marker != std::string_view::npos) texts.push_back(line.substr(marker + kMarker.size(), 29));
    lineStart = lineEnd + 1;
    if (lineStart < log.size() && log[lineStart] == '\n') ++lineStart;
  }
  return texts;
}

std::string ExpectedReport(const std::vector<std::string_view>& texts, char decimalSeparator) {
  std::string report = tolvane::TlmHeader();
  char block[tolvane::kTlmBlockMax];
  for (std::string_view text : texts) {
    report.append(block,
                  tolvane::FormatTlmBlock(block, tolvane::DecodeFrame(text), decimalSeparator));
  }
  return report;
}

// A folder of its own for the log and its report, removed when the fuzzer exits. It lies in
// $TMPDIR when set (a memory file system there saves most of the time of a run), else in /tmp.
class WorkFolder {
 public:
  WorkFolder() {
    const char* const tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tolvane-scan-fuzz.XXXXXX";
    FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
    folder_ = pattern;
  }
  ~WorkFolder() {
    std::remove(LogPath().c_str());
    std::remove(ReportPath().c_str());
    ::rmdir(folder_.c_str());
  }
  std::string LogPath() const { return folder_ + "/log.txt"; }
  std::string ReportPath() const { return folder_ + "/log.tlm"; }

 private:
  std::string folder_;
};

const WorkFolder& Folder() {
  static const WorkFolder folder;
  return folder;
}

void WriteFile(const std::string& path, std::string_view contents, int flags = O_TRUNC) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0600);
  FUZZ_REQUIRE(fd >= 0);
  FUZZ_REQUIRE(::write(fd, contents.data(), contents.size()) ==
               static_cast<ssize_t>(contents.size()));
  FUZZ_REQUIRE(::close(fd) == 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void CheckFrames(const tolvane::FrameStore& store, const std::vector<std::string_view>& texts) {
  FUZZ_REQUIRE(store.FrameCount() == texts.size());
  for (std::size_t number = 1; number <= texts.size(); ++number) {
    const tolvane::FrameRecord& frame = store.Frame(number);
    const tolvane::FrameRecord expected = tolvane::DecodeFrame(texts[number - 1]);
    FUZZ_REQUIRE(frame.Raw() == texts[number - 1]);
    FUZZ_REQUIRE(
        std::memcmp(frame.Values.data(), expected.Values.data(), sizeof(expected.Values)) == 0);
  }
}

tolvane::ScanOptions OptionsOf(const LogLayout& log) {
  tolvane::ScanOptions options;
  options.writeReport = log.writeReport;
  options.decimalSeparator = log.decimalSeparator;
  return options;
}

// The report holds the blocks of exactly these frames, or is not there when none was asked for.
void CheckReport(const LogLayout& log, const std::vector<std::string_view>& texts) {
  if (log.writeReport) {
    FUZZ_REQUIRE(ReadFile(Folder().ReportPath()) == ExpectedReport(texts, log.decimalSeparator));
    std::remove(Folder().ReportPath().c_str());
  } else {
    FUZZ_REQUIRE(::access(Folder().ReportPath().c_str(), F_OK) != 0);
  }
}

void CheckScan(const LogLayout& log, const std::vector<std::string_view>& texts) {
  tolvane::FrameStore store;
  const tolvane::ScanResult result = tolvane::ScanLog(Folder().LogPath(), store, OptionsOf(log));

  FUZZ_REQUIRE(result.outcome == tolvane::ScanResult::Outcome::Completed);
  FUZZ_REQUIRE(result.frameCount == texts.size());
  CheckFrames(store, texts);
  FUZZ_REQUIRE(result.reportPath == (log.writeReport ? Folder().ReportPath() : std::string()));
  FUZZ_REQUIRE(!result.reportError);
  CheckReport(log, texts);
}

void CheckFollow(const LogLayout& log) {
  const std::string_view contents = log.contents;
  const std::size_t hash = std::hash<std::string_view>()(contents);
  std::size_t cuts[] = {0, contents.size() * (hash & 0xFF) / 256,
                        contents.size() * (hash >> 8 & 0xFF) / 256,
                        contents.size() * (hash >> 16 & 0xFF) / 256, contents.size()};
  std::sort(std::begin(cuts), std::end(cuts));

  const std::string_view scanned = contents.substr(0, cuts[1]);
  WriteFile(Folder().LogPath(), scanned);
  tolvane::FrameStore store;
  const tolvane::ScanResult scan = tolvane::ScanLog(Folder().LogPath(), store, OptionsOf(log));
  tolvane::GrowingLogScan follower(Folder().LogPath(), scan, store, OptionsOf(log));
  for (std::size_t piece = 1; piece < std::size(cuts) - 1; ++piece) {
    WriteFile(Folder().LogPath(), contents.substr(cuts[piece], cuts[piece + 1] - cuts[piece]),
              O_APPEND);
    const tolvane::GrowingLogScan::Step step = follower.ReadNew(contents.size());
    FUZZ_REQUIRE(step.change != tolvane::GrowingLogScan::Change::Failed && !step.more);
    FUZZ_REQUIRE(!step.reportError);
  }

  const std::size_t lastLineEnd = contents.rfind('\r');
  const bool endedAfterScan = lastLineEnd != std::string_view::npos && lastLineEnd >= cuts[1];
  const std::vector<std::string_view> texts =
      FrameTextsLineByLine(endedAfterScan ? contents.substr(0, lastLineEnd + 1) : scanned);
  CheckFrames(store, texts);
  CheckReport(log, texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogLayout log;
  BuildLog(std::string_view(reinterpret_cast<const char*>(data), size), log);
  const std::vector<std::string_view> texts = FrameTextsLineByLine(log.contents);
  CheckFrames(tolvane::ScanBytes(log.contents), texts);
  WriteFile(Folder().LogPath(), log.contents);
  CheckScan(log, texts);
  CheckFollow(log);
  return 0;
}
