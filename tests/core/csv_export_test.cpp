#include "scan/csv_export.h"
#include "scan/csv_rows.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <bit>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <locale>
#include <new>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include "child_process.h"
#endif
#include "scan/log_scan.h"
#include "test_files.h"
#include "worked_frame.h"

namespace tolvane {
namespace {

using namespace std::string_literals;
using Record = std::vector<std::string>;

// Reads CSV text by the rules of RFC 4180, strictly: records end with CRLF (the last one too), a
// field holding a comma, a quote, CR or LF is quoted, quotes inside it are doubled. Text that
// breaks a rule gives nothing.
std::optional<std::vector<Record>> ReadCsv(std::string_view text) {
  std::vector<Record> records;
  Record record;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string field;
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i == text.size()) return std::nullopt;  // no closing quote
        if (text[i] != '"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          field += text[++i];
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < text.size() && std::string_view(",\"\r\n").find(text[i]) == std::string::npos)
        field += text[i++];
    }
    record.push_back(field);
    if (text.substr(i, 1) == ",") {
      ++i;
    } else if (text.substr(i, 2) == "\r\n") {
      i += 2;
      records.push_back(std::move(record));
      record.clear();
    } else {
      return std::nullopt;  // a quote, CR or LF out of place, or no line end
    }
  }
  if (!record.empty()) return std::nullopt;  // ended after a comma
  return records;
}

TEST(CsvReaderTest, ReadsQuotedFieldsAndRefusesBrokenText) {
  EXPECT_EQ(ReadCsv("a,\"b,\"\"c\"\"\r\nd\",\r\n"),
            (std::vector<Record>{{"a", "b,\"c\"\r\nd", ""}}));
  for (const char* broken : {"a,b", "a,b\n", "a\rb\r\n", "a\"b\r\n", "\"a\r\n", "\"a\"b\r\n", "a,"})
    EXPECT_FALSE(ReadCsv(broken)) << broken;
}

const Record kHeader = {
    "frame",
    "time",
    "Solar Charge [mA]",
    "Battery 1 [V]",
    "Battery 2 [V]",
    "Alkaline Battery [V]",
    "internal Temp 1 [\u00B0C]",
    "internal Temp 2 [\u00B0C]",
    "internal Temp 3 [\u00B0C]",
    "internal Temp 4 [\u00B0C]",
    "internal Temp 5 [\u00B0C]",
    "internal Temp 6 [\u00B0C]",
    "internal Temp 7 [\u00B0C]",
    "status 1",
    "status 2",
    "status 3",
    "raw",
};
constexpr std::size_t kTimeField = 1;
constexpr std::size_t kFirstValueField = 2;
constexpr std::size_t kFirstStatusField = kFirstValueField + kChannelCount;
constexpr std::size_t kRawField = kFirstStatusField + 3;

std::string FrameLine(const std::string& frameText) {
  return "2026-11-28 14:12:24 telemetry data:" + frameText + "\r\n";
}

// A float whose shortest text is as long as any float's (15 bytes), found by trying them all.
const float kLongestValue = std::bit_cast<float>(0x83AA242Du);

FrameRecord FrameOfValue(float value) {
  FrameRecord frame = DecodeFrame(kWorkedFrame);
  frame.Values.fill(value);
  return frame;
}

class CsvExportTest : public ::testing::Test {
 protected:
  void ScanLogOf(const std::vector<std::string>& frameTexts) {
    std::string log = "AOS Tolvane-1\r\n";
    for (const std::string& text : frameTexts) log += FrameLine(text);
    ScanOptions options;
    options.writeReport = false;
    logPath_ = folder_.Write("pass.day2.txt", log);
    ASSERT_EQ(ScanLog(logPath_, store_, options).frameCount, frameTexts.size());
  }

  // The exported file, read back; the header row checked and left out.
  std::vector<Record> ExportedRows() {
    const CsvResult result = ExportCsv(store_, csvPath_, logPath_, {});
    EXPECT_EQ(result.outcome, CsvResult::Outcome::Completed);
    EXPECT_EQ(result.rowsWritten, store_.FrameCount());
    std::optional<std::vector<Record>> records = ReadCsv(ReadBytes(csvPath_));
    if (!records || records->empty()) {
      ADD_FAILURE() << "no CSV records in " << csvPath_;
      return {};
    }
    EXPECT_EQ(records->front(), kHeader);
    records->erase(records->begin());
    return *records;
  }

  // The names in the folder: an export leaves no temporary file behind.
  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.File("")))
      names.insert(entry.path().filename().string());
    return names;
  }

  TestFolder folder_;
  FrameStore store_;
  std::string logPath_ = folder_.File("pass.day2.txt");
  std::string csvPath_ = folder_.File("pass.csv");
};

TEST_F(CsvExportTest, WorkedExampleGivesItsValuesStatusAndRawText) {
  ScanLogOf({kWorkedFrame});
  const std::vector<Record> rows = ExportedRows();
  EXPECT_EQ(rows, (std::vector<Record>{{"1", "2026-11-28T14:12:24", "100", "12.3", "12.5", "3.5",
                                        "20", "21", "22", "23", "24", "25", "26", "41", "5", "FF",
                                        "10012312520212223242526X35A\u2405\u00FF"}}));
  const std::string file = ReadBytes(csvPath_);
  EXPECT_EQ(file.substr(0, 6), "frame,") << "no byte-order mark";
}

TEST_F(CsvExportTest, EmptyStoreGivesTheHeaderOnly) {
  EXPECT_EQ(ExportedRows(), std::vector<Record>{});
}

// The time field of each form a line may begin with: dates written one way, fractions as
// written, "Z" for a time given in UTC, a time of day as written, empty without a time.
TEST_F(CsvExportTest, TimeFieldOfEachFormOfTime) {
  const struct {
    std::string lineStart;
    std::string field;
  } cases[] = {
      {"2026-11-28 14:12:24 ", "2026-11-28T14:12:24"},
      {"[2026-11-28T14:12:24.250]", "2026-11-28T14:12:24.250"},
      {"2026-11-28T00:12:24+01:00 ", "2026-11-27T23:12:24Z"},
      {"2026-11-28 14:12:24.5Z ", "2026-11-28T14:12:24.5Z"},
      {"2026/11/28 14:12:24 ", "2026-11-28T14:12:24"},
      {"28.11.2026 14:12:24.120 ", "2026-11-28T14:12:24.120"},
      {"23:59:59.9 ", "23:59:59.9"},
      {"00:00:01 ", "00:00:01"},  // the next day, shown as written
      {"rx: ", ""},
  };
  std::string log;
  for (const auto& c : cases) log += c.lineStart + "telemetry data:" + kWorkedFrame + "\r\n";
  logPath_ = folder_.Write("pass.day2.txt", log);
  ScanOptions options;
  options.writeReport = false;
  ScanLog(logPath_, store_, options);
  const std::vector<Record> rows = ExportedRows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i][kTimeField], cases[i].field) << cases[i].lineStart;
}

// Frames numbered in log order; missing status bytes give empty fields; the raw text arrives in
// UTF-8 with its commas and quotes intact and its control bytes as their pictures.
TEST_F(CsvExportTest, StatusAndRawFieldsOfOddFrames) {
  struct Case {
    std::string frameText;
    Record statusAndRaw;
  };
  const Case cases[] = {
      {kWorkedFrame.substr(0, 28), {"41", "5", "", kWorkedFrame.substr(0, 27) + "\u2405"}},
      {kWorkedFrame.substr(0, 27), {"41", "", "", kWorkedFrame.substr(0, 27)}},
      {"10012312520212223242526X", {"", "", "", "10012312520212223242526X"}},
      {"", {"", "", "", ""}},
      {"1\n2", {"", "", "", "1\u240A2"}},
      {"\x01\x1F\x7F\x20", {"", "", "", "\u2401\u241F\u2421 "}},
      {"12,\"3\"\n\xB0\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF",
       {"", "", "", "12,\"3\"\u240A\u00B0\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00A0\u00FF"}},
      {"10012312520212223242526X35\"\x00\n"s,
       {"22", "0", "A", "10012312520212223242526X35\"\u2400\u240A"}},
  };
  std::vector<std::string> frameTexts;
  for (const Case& c : cases) frameTexts.push_back(c.frameText);
  ScanLogOf(frameTexts);
  const std::vector<Record> rows = ExportedRows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), kHeader.size()) << "row " << i + 1;
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(Record(rows[i].begin() + kFirstStatusField, rows[i].end()), cases[i].statusAndRaw)
        << "row " << i + 1;
  }
}

// A comma or a quote anywhere in the raw text quotes the field, and only those: CR and LF are
// written as their pictures.
TEST_F(CsvExportTest, RawFieldQuotedForEachSpecialByteWhereverItStands) {
  std::vector<std::string> expected;
  const std::pair<char, std::string> specials[] = {{',', ","},       {'"', "\""}, {'\r', "\u240D"},
                                                   {'\n', "\u240A"}, {';', ";"},  {'\'', "'"}};
  for (const auto& [special, written] : specials) {
    for (std::size_t position = 0; position < kWorkedFrame.size(); ++position) {
      std::string text = kWorkedFrame;
      text[position] = special;
      store_.Append(DecodeFrame(text));
      std::string utf8;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == position) {
          utf8 += written;
        } else if (i == 27) {
          utf8 += "\u2405";  // the worked frame's status byte 0x05
        } else if (i == 28) {
          utf8 += "\u00FF";
        } else {
          utf8 += text[i];
        }
      }
      expected.push_back(utf8);
    }
  }
  const std::vector<Record> rows = ExportedRows();
  ASSERT_EQ(rows.size(), expected.size());
  const std::string file = ReadBytes(csvPath_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][kRawField], expected[i]) << "row " << i + 1;
    std::string field;
    for (const char c : expected[i]) field += c == '"' ? "\"\"" : std::string(1, c);
    if (expected[i].find_first_of(",\"\r\n") != std::string::npos) field = '"' + field + '"';
    EXPECT_NE(file.find("," + field + "\r\n"), std::string::npos) << "row " << i + 1;
  }
}

// Every value is the shortest text that reads back as the same float, "." as its separator.
TEST_F(CsvExportTest, ValuesReadBackAsTheSameFloat) {
  const std::pair<float, const char*> cases[] = {
      {12.3f, "12.3"},
      {100.0f, "100"},
      {3.5f, "3.5"},
      {0.1f, "0.1"},
      {-4.0f, "-4"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1e7f, "1e+07"},
      {16777216.0f, "16777216"},
      {-1.17549435e-38f, "-1.1754944e-38"},
      {kLongestValue, "-1.00000075e-36"},
      {-std::numeric_limits<float>::max(), "-3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& [value, text] : cases) store_.Append(FrameOfValue(value));
  const std::vector<Record> rows = ExportedRows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Record values(rows[i].begin() + kFirstValueField, rows[i].begin() + kFirstStatusField);
    EXPECT_EQ(values, Record(kChannelCount, cases[i].second)) << cases[i].second;
  }
}

// More distinct values than the text memo keeps, each repeated, over several megabytes: every
// field still reads back as its own frame's value, in frame order.
TEST_F(CsvExportTest, ManyDistinctValuesEachReadBackExactly) {
  constexpr int kDistinct = 20000;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kDistinct; ++i) {
      FrameRecord frame = DecodeFrame(kWorkedFrame);
      for (std::size_t channel = 0; channel < kChannelCount; ++channel)
        frame.Values[channel] = static_cast<float>(i) * 0.1f + static_cast<float>(channel);
      store_.Append(frame);
    }
  }
  const std::vector<Record> rows = ExportedRows();
  ASSERT_EQ(rows.size(), store_.FrameCount());
  for (std::size_t number = 1; number <= rows.size(); ++number) {
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
      const std::string& field = rows[number - 1][kFirstValueField + channel];
      float read = 0;
      std::from_chars(field.data(), field.data() + field.size(), read);
      ASSERT_EQ(read, store_.Value(number, channel)) << "frame " << number << ": " << field;
    }
  }
}

struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// The file reads the same everywhere: a user's comma locale does not reach it.
TEST_F(CsvExportTest, CommaLocaleKeepsThePoint) {
  const std::locale cppBefore =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  const std::string cBefore = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  store_.Append(DecodeFrame(kWorkedFrame));
  const std::vector<Record> rows = ExportedRows();
  std::setlocale(LC_ALL, cBefore.c_str());
  std::locale::global(cppBefore);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][kFirstValueField + 1], "12.3");
}

// For a tool that decodes, writes and forgets: rows numbered as they come, whether frame by
// frame or from a store.
TEST_F(CsvExportTest, WriterNumbersFramesAsTheyCome) {
  for (const char* text : {"3", "4", "5"}) store_.Append(DecodeFrame(text));
  CsvWriter writer;
  ASSERT_TRUE(writer.Begin(csvPath_, logPath_));
  for (const char* text : {"1", "2"}) EXPECT_TRUE(writer.Append(DecodeFrame(text)));
  EXPECT_TRUE(writer.AppendFrames(store_, 1, 3));
  EXPECT_TRUE(writer.Append(DecodeFrame("6")));
  EXPECT_EQ(FolderNames().count("pass.csv"), 0u) << "in place only when finished";
  const CsvResult result = writer.Finish();
  EXPECT_EQ(result.outcome, CsvResult::Outcome::Completed);
  EXPECT_EQ(result.rowsWritten, 6u);
  const std::optional<std::vector<Record>> records = ReadCsv(ReadBytes(csvPath_));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 7u);
  for (std::size_t number = 1; number <= 6; ++number) {
    EXPECT_EQ((*records)[number][0], std::to_string(number));
    EXPECT_EQ((*records)[number][kFirstValueField], std::to_string(number));
    EXPECT_EQ((*records)[number][kRawField], std::to_string(number));
  }
}

// Rows chosen from a store, in any order and more than a chunk of them, keep their frames'
// numbers.
TEST_F(CsvExportTest, ListedEntriesKeepTheirFrameNumbers) {
  for (int value = 1; value <= 5000; ++value) store_.Append(DecodeFrame(std::to_string(value)));
  std::vector<std::uint32_t> entries;
  for (std::uint32_t entry = 5000; entry-- > 0;)
    if (entry % 2 == 0) entries.push_back(entry);
  const CsvResult result = ExportCsvEntries(store_, entries, csvPath_, logPath_, {});
  EXPECT_EQ(result.outcome, CsvResult::Outcome::Completed);
  EXPECT_EQ(result.rowsWritten, entries.size());
  const std::optional<std::vector<Record>> records = ReadCsv(ReadBytes(csvPath_));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), entries.size() + 1);
  for (std::size_t row = 0; row < entries.size(); ++row) {
    const std::string number = std::to_string(entries[row] + 1);
    ASSERT_EQ((*records)[row + 1][0], number);
    ASSERT_EQ((*records)[row + 1][kRawField], number);
  }
}

// For a tool that follows a growing log: the file in place holds every row added so far.
TEST_F(CsvExportTest, WriterPutInPlaceHoldsEveryRowSoFar) {
  folder_.Write("pass.csv", "earlier");
  CsvWriter writer;
  ASSERT_TRUE(writer.Begin(csvPath_, logPath_));
  std::size_t added = 0;
  for (const std::size_t batch : {0, 2, 1, 5000, 0}) {
    for (std::size_t i = 0; i < batch; ++i) writer.Append(DecodeFrame(std::to_string(++added)));
    ASSERT_TRUE(writer.PutInPlace());
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"pass.csv"})) << added;
    const std::optional<std::vector<Record>> records = ReadCsv(ReadBytes(csvPath_));
    ASSERT_TRUE(records) << added;
    ASSERT_EQ(records->size(), added + 1);
    EXPECT_EQ(records->front(), kHeader);
    if (added > 0) {
      EXPECT_EQ(records->back()[kRawField], std::to_string(added));
    }
  }
  const CsvResult result = writer.Finish();
  EXPECT_EQ(result.outcome, CsvResult::Outcome::Completed);
  EXPECT_EQ(result.rowsWritten, added);
  EXPECT_EQ(ReadCsv(ReadBytes(csvPath_))->size(), added + 1);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"pass.csv"}));
}

TEST_F(CsvExportTest, CompletedExportReplacesAnEarlierFile) {
  folder_.Write("pass.csv", "earlier");
  store_.Append(DecodeFrame(kWorkedFrame));
  EXPECT_EQ(ExportedRows().size(), 1u);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"pass.csv"}));
}

#ifndef _WIN32
// Makes writes beyond `bytes` fail with EFBIG for as long as it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    signalBefore_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, signalBefore_);
  }

 private:
  rlimit before_{};
  void (*signalBefore_)(int);
};
#endif

#ifndef _WIN32
// However an export fails or is cancelled, an earlier file of that name stays as it was and no
// temporary file is left.
TEST_F(CsvExportTest, UnfinishedExportLeavesTheEarlierFile) {
  struct Case {
    const char* what;
    std::string csvName;
    CsvResult::Outcome outcome;
    CsvResult::Failure failure;
    std::set<int> errorNumbers;
  };
  const Case cases[] = {
      {"cancelled", "pass.csv", CsvResult::Outcome::Cancelled, CsvResult::Failure::None, {0}},
      {"folder missing",
       "missing/pass.csv",
       CsvResult::Outcome::Failed,
       CsvResult::Failure::CannotCreate,
       {ENOENT}},
      {"disk full",
       "pass.csv",
       CsvResult::Outcome::Failed,
       CsvResult::Failure::CannotWrite,
       {EFBIG}},
      {"name of a folder",
       "folder",
       CsvResult::Outcome::Failed,
       CsvResult::Failure::NotAPlainFile,
       {0}},
      {"name of the log",
       "pass.day2.txt",
       CsvResult::Outcome::Failed,
       CsvResult::Failure::Refused,
       {0}},
  };
  ScanLogOf({kWorkedFrame});
  for (int i = 0; i < 40000; ++i) store_.Append(DecodeFrame(kWorkedFrame));
  const std::string logBytes = ReadBytes(logPath_);
  folder_.Write("pass.csv", "earlier");
  std::filesystem::create_directory(folder_.File("folder"));
  folder_.Write("folder/kept", "kept");
  const std::set<std::string> namesBefore = FolderNames();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t progressCalls = 0;
    const auto cancelAtOnce = [&](std::uint64_t rowsWritten, std::uint64_t rowCount) {
      ++progressCalls;
      EXPECT_LT(rowsWritten, rowCount);
      EXPECT_EQ(rowCount, store_.FrameCount());
      return c.outcome != CsvResult::Outcome::Cancelled;
    };
    CsvResult result;
    {
      std::optional<FileSizeLimit> limit;
      if (c.failure == CsvResult::Failure::CannotWrite) limit.emplace(64 * 1024);
      result = ExportCsv(store_, folder_.File(c.csvName), logPath_, cancelAtOnce);
    }
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_TRUE(c.errorNumbers.count(result.errorNumber)) << result.errorNumber;
    EXPECT_EQ(result.path, folder_.File(c.csvName));
    if (c.outcome == CsvResult::Outcome::Cancelled) {
      EXPECT_EQ(progressCalls, 1u) << "cancelled at the first call";
    }
    EXPECT_EQ(FolderNames(), namesBefore);
    EXPECT_EQ(ReadBytes(folder_.File("pass.csv")), "earlier");
    EXPECT_EQ(ReadBytes(folder_.File("folder/kept")), "kept");
    EXPECT_EQ(ReadBytes(logPath_), logBytes);
  }
}
#endif

#ifndef _WIN32
// A CSV file kept up to date that cannot be written further (a full disk, a file-size limit)
// ends with its last whole row, wherever the write stopped, even inside a character; the writer
// tells how many rows it holds. Rows given as a store's frames and as a list of entries (the
// frame table's shown rows) alike.
TEST_F(CsvExportTest, ACsvInPlaceCutShortEndsWithItsLastWholeRow) {
  constexpr std::size_t kFrames = 10000;  // rows in three of the writer's chunks
  for (std::size_t i = 0; i < kFrames; ++i) store_.Append(DecodeFrame(kWorkedFrame));
  ASSERT_EQ(ExportedRows().size(), kFrames);
  const std::string whole = ReadBytes(csvPath_);  // rows end with "\u00FF\r\n"
  std::vector<std::size_t> ends;                  // where the header and each row end
  for (std::size_t at = whole.find("\r\n"); at != std::string::npos;
       at = whole.find("\r\n", at + 2))
    ends.push_back(at + 2);
  ASSERT_EQ(ends.size(), kFrames + 1);
  const struct {
    const char* what;
    std::size_t limit;
    std::size_t rowsKept;
  } cases[] = {
      {"inside the first row", ends[0] + 5, 0},
      {"at a row's end", ends[4500], 4500},
      {"inside a character of a row's raw text", ends[9001] - 3, 9000},
  };
  std::vector<std::uint32_t> entries(kFrames);  // entry k names frame k + 1
  std::iota(entries.begin(), entries.end(), 0u);
  for (const auto& c : cases)
    for (const bool byEntries : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (byEntries ? ", rows by entries" : ""));
      std::filesystem::remove(csvPath_);
      const std::string answer = InChildProcess([&] {
        CsvWriter writer;
        if (!writer.Begin(csvPath_, logPath_) || !writer.PutInPlace()) return std::string("no CSV");
        ::signal(SIGXFSZ, SIG_IGN);  // as the programs do
        if (!LimitTo(RLIMIT_FSIZE, c.limit)) return std::string("no file-size limit");
        if (byEntries) {
          writer.AppendEntries(store_, entries);
        } else {
          writer.AppendFrames(store_, 1, kFrames);
        }
        const bool put = writer.PutInPlace();
        const CsvResult result = writer.Finish();
        return std::to_string(put) + " " + std::to_string(static_cast<int>(result.failure)) + " " +
               std::to_string(result.errorNumber) + " " + std::to_string(result.inPlace) + " " +
               std::to_string(result.rowsWritten);
      });
      EXPECT_EQ(answer, "0 " + std::to_string(static_cast<int>(CsvResult::Failure::CannotWrite)) +
                            " " + std::to_string(EFBIG) + " 1 " + std::to_string(c.rowsKept));
      EXPECT_EQ(ReadBytes(csvPath_), whole.substr(0, ends[c.rowsKept]));
    }
}
#endif

// A CSV file kept up to date is held: a second writer leaves it to the first. One deleted or
// replaced meanwhile is no longer written, and the writer says so.
TEST_F(CsvExportTest, ACsvInPlaceIsHeldAndNotWrittenOnceGoneFromItsName) {
#ifdef _WIN32
  GTEST_SKIP() << "another file cannot take the name of a file open on Windows, and Wine keeps "
                  "the name of a file deleted while open until it is closed";
#endif
  {
    CsvWriter first;
    ASSERT_TRUE(first.Begin(csvPath_, logPath_));
    ASSERT_TRUE(first.Append(DecodeFrame(kWorkedFrame)) && first.PutInPlace());
    const std::string held = ReadBytes(csvPath_);
    CsvWriter second;
    EXPECT_FALSE(second.Begin(csvPath_, logPath_));
    EXPECT_EQ(second.Finish().failure, CsvResult::Failure::InUse);
    EXPECT_EQ(ReadBytes(csvPath_), held);
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"pass.csv"}));
  }
  const struct {
    const char* what;
    std::function<void()> act;
    int errorNumber;
    std::set<std::string> namesLeft;
  } cases[] = {
      {"deleted", [&] { std::filesystem::remove(csvPath_); }, ENOENT, {}},
      {"replaced",
       [&] { std::filesystem::rename(folder_.Write("other.csv", "the user's own"), csvPath_); },
       0,
       {"pass.csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CsvWriter writer;
    ASSERT_TRUE(writer.Begin(csvPath_, logPath_));
    ASSERT_TRUE(writer.PutInPlace());
    c.act();
    writer.Append(DecodeFrame(kWorkedFrame));
    EXPECT_FALSE(writer.PutInPlace());
    const CsvResult result = writer.Finish();
    EXPECT_EQ(result.outcome, CsvResult::Outcome::Failed);
    EXPECT_EQ(result.failure, CsvResult::Failure::Gone);
    EXPECT_EQ(result.errorNumber, c.errorNumber);
    EXPECT_EQ(FolderNames(), c.namesLeft);
    if (!c.namesLeft.empty()) {
      EXPECT_EQ(ReadBytes(csvPath_), "the user's own");
    }
  }
}

#ifndef _WIN32
// Even an export whose process is killed leaves no temporary file behind, where the file system
// has files without a name.
TEST_F(CsvExportTest, AKilledExportLeavesNoTemporaryFile) {
  const int unnamed = ::open(folder_.File("").c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (unnamed < 0) GTEST_SKIP() << "the file system has no files without a name";
  ::close(unnamed);
  for (int i = 0; i < 40000; ++i) store_.Append(DecodeFrame(kWorkedFrame));
  store_.FitToFrames();  // its spare chunk's thread ends: a fork copies one thread only
  folder_.Write("pass.csv", "earlier");
  const std::set<std::string> namesBefore = FolderNames();
  const std::string answer = InChildProcess([&] {
    ExportCsv(store_, csvPath_, logPath_, [](std::uint64_t, std::uint64_t) {
      ::raise(SIGKILL);
      return true;
    });
    return std::string("not killed");
  });
  EXPECT_EQ(answer, "[ended by signal 9]");
  EXPECT_EQ(FolderNames(), namesBefore);
  EXPECT_EQ(ReadBytes(csvPath_), "earlier");
}
#endif

// Any CSV name that fits a file name gets its file: the temporary file's name is made to fit too.
TEST_F(CsvExportTest, CsvNamesAsLongAsAFileNameMayBe) {
  store_.Append(DecodeFrame(kWorkedFrame));
  for (const std::string& stem :
       {std::string(244, 'a'), std::string(251, 'b'), std::string(250, '\xC3') + "x"}) {
    std::string name = stem + ".csv";
    if (stem.back() == 'x') {  // two-byte characters, the temporary's name cut inside one
      for (std::size_t i = 1; i < 250; i += 2) name[i] = '\xA9';
    }
    SCOPED_TRACE(name.size());
    const std::string path = folder_.File(name);
    const CsvResult result = ExportCsv(store_, path, logPath_, {});
    EXPECT_EQ(result.outcome, CsvResult::Outcome::Completed) << std::strerror(result.errorNumber);
    EXPECT_TRUE(ReadCsv(ReadBytes(path)));
    EXPECT_EQ(FolderNames(), (std::set<std::string>{name}));
    std::filesystem::remove(path);
  }
}

#ifndef _WIN32
// The CSV's name is treated as the report's: a link, a pipe, a device or a folder there is left
// as it is, and the user is told what was found.
TEST_F(CsvExportTest, OnlyAPlainFileAtTheCsvsNameIsReplaced) {
  store_.Append(DecodeFrame(kWorkedFrame));
  const std::string precious = folder_.Write("precious.txt", "the user's own");
  const std::string linkTarget = folder_.File("created.txt");
  using Found = ScanError::Found;
  const struct {
    const char* what;
    std::string path;
    std::function<void()> make;
    Found found;
  } cases[] = {
      {"a link to the user's file", csvPath_,
       [&] { std::filesystem::create_symlink(precious, csvPath_); }, Found::Link},
      {"a link to nothing yet", csvPath_,
       [&] { std::filesystem::create_symlink(linkTarget, csvPath_); }, Found::Link},
      {"another name of the user's file (a hard link)", csvPath_,
       [&] { std::filesystem::create_hard_link(precious, csvPath_); }, Found::OtherNames},
      {"a named pipe", csvPath_, [&] { ::mkfifo(csvPath_.c_str(), 0600); }, Found::Pipe},
      {"a folder", csvPath_, [&] { std::filesystem::create_directory(csvPath_); }, Found::Folder},
      {"a device", "/dev/null", [] {}, Found::Device},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(csvPath_);
    c.make();
    const auto type = std::filesystem::symlink_status(c.path).type();
    const std::set<std::string> namesBefore = FolderNames();
    const CsvResult result = ExportCsv(store_, c.path, logPath_, {});
    EXPECT_EQ(result.failure, CsvResult::Failure::NotAPlainFile);
    EXPECT_EQ(result.found, c.found);
    EXPECT_EQ(std::filesystem::symlink_status(c.path).type(), type);
    EXPECT_EQ(FolderNames(), namesBefore);
    EXPECT_EQ(ReadBytes(precious), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(linkTarget));
  }
}
#endif

#ifndef _WIN32
// A CSV file the user may not write is refused as the system says; one the user may write is
// replaced by a file of the same permissions.
TEST_F(CsvExportTest, TheCsvsPermissionsAreKept) {
  store_.Append(DecodeFrame(kWorkedFrame));
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::all);
  const std::string answer = InChildProcess([&] {
    if (!RunAsOrdinaryUser()) return std::string("skip: cannot run as an ordinary user");
    ::umask(022);
    std::string told;
    for (const mode_t mode : {0444, 0600, 0640}) {
      const std::string path = folder_.Write("mode" + std::to_string(mode) + ".csv", "earlier");
      ::chmod(path.c_str(), mode);
      const CsvResult result = ExportCsv(store_, path, logPath_, {});
      struct stat info {};
      ::stat(path.c_str(), &info);
      char line[96];
      std::snprintf(line, sizeof line, "%o: failure %d errno %d, %o %s\n", mode,
                    static_cast<int>(result.failure), result.errorNumber, info.st_mode & 0777,
                    ReadBytes(path) == "earlier" ? "earlier" : "new");
      told += line;
    }
    return told;
  });
  if (answer.rfind("skip", 0) == 0) GTEST_SKIP() << answer;
  const int refused = static_cast<int>(CsvResult::Failure::CannotCreate);
  EXPECT_EQ(answer, "444: failure " + std::to_string(refused) + " errno " + std::to_string(EACCES) +
                        ", 444 earlier\n"
                        "600: failure 0 errno 0, 600 new\n"
                        "640: failure 0 errno 0, 640 new\n");
}
#endif

TEST_F(CsvExportTest, RefusesTheLogByAnotherPath) {
  store_.Append(DecodeFrame(kWorkedFrame));
  const std::string log = folder_.Write("pass.csv", FrameLine(kWorkedFrame));
  const CsvResult result = ExportCsv(store_, CsvPath(folder_.File("./pass.csv")), log, {});
  EXPECT_EQ(result.failure, CsvResult::Failure::Refused);
  EXPECT_EQ(ReadBytes(log), FrameLine(kWorkedFrame));
}

// Rows of any writer go the CSV's road (WriteExport): in place only when complete, over a
// plain file that no other export holds and that is not the log; otherwise an earlier file stays
// as it was and no temporary file is left.
TEST_F(CsvExportTest, AnyRowWritersFileIsPlacedAsTheCsvIs) {
  using Outcome = ExportResult::Outcome;
  using Failure = ExportResult::Failure;
  const std::function<bool(const RowsWriter&)> twoRows = [](const RowsWriter& write) {
    return write("a,b\r\n") && write("1,2\r\n");
  };
  const struct {
    const char* what;
    std::string path;
    std::function<bool(const RowsWriter&)> writeRows;
    Outcome outcome;
    Failure failure;
    int errorNumber;
    std::string left;
  } cases[] = {
      {"complete", csvPath_, twoRows, Outcome::Completed, Failure::None, 0, "a,b\r\n1,2\r\n"},
      {"cancelled", csvPath_, [](const RowsWriter& write) { return !write("a,b\r\n"); },
       Outcome::Cancelled, Failure::None, 0, "earlier"},
      {"out of memory", csvPath_,
       [](const RowsWriter& write) -> bool {
         write("a,b\r\n");
         throw std::bad_alloc();
       },
       Outcome::Failed, Failure::CannotWrite, ENOMEM, "earlier"},
      {"the log itself", logPath_, twoRows, Outcome::Failed, Failure::Refused, 0, "earlier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("pass.csv", "earlier");
    folder_.Write("pass.day2.txt", "earlier");
    const std::set<std::string> namesBefore = FolderNames();
    const ExportResult result = WriteExport(c.path, c.writeRows, logPath_);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.errorNumber, c.errorNumber);
    EXPECT_EQ(ReadBytes(c.path), c.left);
    EXPECT_EQ(FolderNames(), namesBefore);
  }

  CsvWriter another;
  ASSERT_TRUE(another.Begin(csvPath_, logPath_));
  EXPECT_EQ(WriteExport(csvPath_, twoRows).failure, Failure::InUse);
}

TEST(CsvPathTest, NamedLikeTheReport) {
  const std::pair<const char*, const char*> cases[] = {
      {"/logs/pass1.day2.txt", "/logs/pass1.csv"},
      {"/my.logs/pass1.txt", "/my.logs/pass1.csv"},
      {"pass1", "pass1.csv"},
      {"/logs/.hidden.txt", "/logs/.hidden.csv"},
      {"/logs/.hidden", "/logs/.hidden.csv"},
  };
  for (const auto& [log, csv] : cases) EXPECT_EQ(CsvPath(log), csv) << log;
}

// The longest rows stay inside the room the formatter asks for.
TEST(CsvRowFormatterTest, LongestRowsFitTheirRoom) {
  for (const char rawByte : {'\x80', '"'}) {
    FrameRecord frame = DecodeFrame(std::string(kFrameTextLength, rawByte));
    frame.Values.fill(kLongestValue);
    frame.Time = ReadLineTime("9999-12-31T23:59:59.999999-23:59");  // in the year 10000
    constexpr char kUntouched = '\x5A';
    std::string room(CsvRowFormatter::kRowRoom + 64, kUntouched);
    CsvRowFormatter formatter;
    const std::size_t length =
        formatter.Format(room.data(), std::numeric_limits<std::uint64_t>::max(), frame);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(room.find_first_not_of(kUntouched, CsvRowFormatter::kRowRoom), std::string::npos)
        << "raw byte " << int(rawByte);
  }
}

#ifdef _WIN32
TEST(CsvExportOnWindows, SystemSpecificCasesAreLeftToPosix) {
  GTEST_SKIP() << "file-size limits and killing in a forked child, links and pipes at the CSV's "
                  "name, POSIX permissions: POSIX only";
}
#endif

}  // namespace
}  // namespace tolvane
