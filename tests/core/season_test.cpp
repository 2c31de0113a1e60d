/*
 * Tests how a set of logs becomes a season. ReadSeason scans each path, optionally on several
 * threads and optionally writing each report. It orders the logs by frame time when every log has
 * full dates and by natural name order otherwise, and a log that cannot be read keeps its row with
 * its error. ListFolderLogs supplies a folder's paths, WriteSeasonCsv joins each log's CSV rows
 * behind its file name, and a progress callback that returns false cancels the whole season. Each
 * case builds its logs in a fresh TestFolder from FrameLine text.
 */
#include "scan/season.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include "child_process.h"
#endif
#include "scan/csv_export.h"
#include "scan/csv_rows.h"
#include "test_files.h"

namespace tolvane {
namespace {

using ::testing::ElementsAre;

// A frame line whose Solar Charge field reads `solar`, after the time `time` (none when empty).
std::string FrameLine(const std::string& time, int solar) {
  // An empty time gives a line with nothing before "telemetry data:", which is how the cases make
  // a log without times.
  const std::string prefix = time.empty() ? "" : time + " ";
  char field[4];
  // The field takes three digits and the terminator; solar % 1000 keeps a larger number to three
  // digits, so 1234 gives "234" and 7 gives "007".
  std::snprintf(field, sizeof field, "%03d", solar % 1000);
  // Everything after the Solar Charge field is the same on every line, so two lines differ only in
  // their time and that field.
  return prefix + "telemetry data:" + field + "12312520212223242526X35ABC\r\n";
}

// File names alone, in the season's order, so a case can compare the order without the folder's
// random path.
std::vector<std::string> Names(const Season& season) {
  std::vector<std::string> names;
  for (const SeasonLog& log : season.logs) names.emplace_back(FileName(log.path));
  return names;
}

// Each pair must order one way and not the other. Digit runs compare by value (pass9 before
// pass10), Pass2 before pass3 shows that case does not decide before the digits, and pairs that
// differ only in case or leading zeros still come out in one fixed order.
TEST(SeasonTest, NaturalOrderOfNames) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"pass2.txt", "pass10.txt"}, {"pass9", "pass10"},        {"Pass2.txt", "pass3.txt"},
      {"pass02", "pass3"},         {"a.log", "b.txt"},         {"pass1", "pass1a"},
      {"pass", "pass0"},           {"PASS1.txt", "pass1.txt"}, {"pass01.txt", "pass1.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(NaturalLess(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(NaturalLess(c.after, c.before)) << c.after << " > " << c.before;
  }
}

TEST(SeasonTest, OrderByTimeWhenEveryLogHasDatesElseByName) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> logs;  // name, time of its one frame
    std::vector<std::string> order;
  };
  // With full dates the order follows time, not name: pass10 (28th, 08:00), pass1 (28th, 20:00),
  // pass2 (29th). A single log without dates, or with times of day alone, sends the whole season
  // back to name order.
  const Case cases[] = {
      {"times",
       {{"pass10.txt", "2026-11-28 08:00:00"},
        {"pass2.txt", "2026-11-29 08:00:00"},
        {"pass1.txt", "2026-11-28 20:00:00"}},
       {"pass10.txt", "pass1.txt", "pass2.txt"}},
      {"names",
       {{"pass10.txt", ""}, {"pass2.txt", ""}, {"pass1.txt", ""}},
       {"pass1.txt", "pass2.txt", "pass10.txt"}},
      {"one log without times",
       {{"pass10.txt", "2026-11-28 08:00:00"},
        {"pass2.txt", ""},
        {"pass1.txt", "2026-11-29 08:00:00"}},
       {"pass1.txt", "pass2.txt", "pass10.txt"}},
      {"one log with times of day alone",
       {{"pass10.txt", "2026-11-28 08:00:00"}, {"pass2.txt", "09:00:00"}},
       {"pass2.txt", "pass10.txt"}},
      // A pass after midnight would otherwise come before the evening's.
      {"times of day alone",
       {{"pass10.txt", "08:00:00"}, {"pass2.txt", "09:00:00"}},
       {"pass2.txt", "pass10.txt"}},
  };
  for (const Case& c : cases) {
    const TestFolder folder;
    std::vector<std::string> paths;
    // Every log is one frame line with the same Solar Charge, so only its time or its name can
    // decide its place.
    for (const auto& [name, time] : c.logs) paths.push_back(folder.Write(name, FrameLine(time, 1)));
    const Season season = ReadSeason(paths, {});
    EXPECT_EQ(Names(season), c.order) << c.name;
  }
}

#ifndef _WIN32
// Only entries that are plain files, or links to them, named .txt or .log in any case are listed.
// Reports, CSVs, other names, folders, links to folders, pipes, sockets and files inside
// subfolders are left out.
TEST(SeasonTest, FolderGivesItsLogsAlone) {
  const TestFolder folder;
  for (const char* name : {"pass10.txt", "pass2.LOG", "Pass3.Txt", "pass2.tlm", "pass2.csv",
                           "pass10.tlm", "pass10.csv", "notes.md", ".txt"})
    folder.Write(name, FrameLine("", 1));
  std::filesystem::create_directory(folder.File("sub.txt"));
  folder.Write("sub.txt/inner.txt", FrameLine("", 1));
  std::filesystem::create_symlink(folder.File("sub.txt"), folder.File("to-folder.txt"));
  std::filesystem::create_symlink(folder.File("pass10.txt"), folder.File("link.log"));
  std::filesystem::create_symlink(folder.File("gone.txt"), folder.File("broken.txt"));
  // A pipe named like a log must still be left out of the list.
  ASSERT_EQ(::mkfifo(folder.File("pipe.txt").c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.File("socket.log");
  // A socket path must fit sun_path together with its terminator; in a longer temporary folder no
  // socket is made and the test goes on without one.
  if (socketPath.size() < sizeof address.sun_path) {
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }

  // The listener is still bound while the folder is listed, so socket.log is a live socket at that
  // moment.
  const FolderLogs logs = ListFolderLogs(folder.Path().string());
  ::close(listener);
  EXPECT_EQ(logs.errorNumber, 0);
  std::vector<std::string> names;
  for (const std::string& path : logs.paths) names.emplace_back(FileName(path));
  // ".txt" is a hidden file's name, which a user's log may well be.
  // A link to nothing is listed: the season's row tells why it was not read.
  EXPECT_THAT(
      names, ElementsAre(".txt", "broken.txt", "link.log", "pass2.LOG", "Pass3.Txt", "pass10.txt"));
  // Paths come back in the same UTF-8 spelling that TestFolder::File gives.
  EXPECT_EQ(logs.paths.back(), folder.File("pass10.txt"));

  // A folder that does not exist reports its errno instead of giving an empty list.
  EXPECT_EQ(ListFolderLogs(folder.File("missing")).errorNumber, ENOENT);
}
#endif

#ifndef _WIN32
// A file the user may not read, or a link to nothing, is a log of the folder that could not be
// read: its row tells why, as it would for the same files named one by one.
TEST(SeasonTest, LogsOfTheFolderThatCannotBeReadHaveTheirRows) {
  const TestFolder folder;
  // The folder is opened to everyone so the ordinary user in the child can list it; only
  // locked.txt is barred.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
  folder.Write("pass1.txt", FrameLine("", 1));
  ::chmod(folder.Write("locked.txt", FrameLine("", 1)).c_str(), 0);
  std::filesystem::create_symlink(folder.File("gone.txt"), folder.File("broken.txt"));
  // The child drops to an ordinary user, since a privileged one could read locked.txt anyway. It
  // sends back one "name errno" line for each row of the season.
  const std::string answer = InChildProcess([&] {
    if (!RunAsOrdinaryUser()) return std::string("skip: cannot run as an ordinary user");
    std::string told;
    for (const SeasonLog& log : ReadSeason(ListFolderLogs(folder.Path().string()).paths, {}).logs) {
      told += std::string(FileName(log.path)) + " " +
              std::to_string(log.result.logError ? log.result.logError->errorNumber : 0) + "\n";
    }
    return told;
  });
  if (answer.rfind("skip", 0) == 0) GTEST_SKIP() << answer;
  // No log has times, so the rows come in name order; the readable log has no error, hence 0.
  EXPECT_EQ(answer, "broken.txt " + std::to_string(ENOENT) + "\nlocked.txt " +
                        std::to_string(EACCES) + "\npass1.txt 0\n");
}
#endif

TEST(SeasonTest, LogThatCannotBeReadHasItsErrorAndTheRestAreRead) {
  const TestFolder folder;
  // pass3 is dated a day before pass1, and pass1's second frame has no time of its own.
  const std::vector<std::string> paths = {
      folder.Write("pass1.txt", FrameLine("2026-11-28 08:00:00", 1) + FrameLine("", 2)),
      folder.File("pass2.txt"),  // removed while the season opens
      folder.Write("pass3.txt", FrameLine("2026-11-27 08:00:00", 3)),
  };
  SeasonOptions options;
  options.threads = 2;
  const Season season = ReadSeason(paths, options);
  ASSERT_FALSE(season.cancelled);
  // The unreadable pass2 does not stop the others from being ordered by time, pass3 before pass1,
  // and it comes last.
  EXPECT_THAT(Names(season), ElementsAre("pass3.txt", "pass1.txt", "pass2.txt"));
  EXPECT_EQ(season.logs[1].frames->FrameCount(), 2u);
  // The value is 2, the Solar Charge of the line written with solar 2.
  EXPECT_EQ(season.logs[1].frames->Value(2, 0), 2.0f);
  const SeasonLog& failed = season.logs[2];
  ASSERT_TRUE(failed.result.logError);
  EXPECT_EQ(failed.result.logError->errorNumber, ENOENT);
  // A log that could not be read still has a frame store, and it is empty.
  EXPECT_EQ(failed.frames->FrameCount(), 0u);
}

// Writing the report inside a season must give the same bytes as ScanLog alone. ScanLog then
// rewrites pass1.tlm, named from the first dot of pass1.day2.txt, and the two versions are
// compared.
TEST(SeasonTest, SeasonOfOneLogWritesTheReportAsASingleOpen) {
  const TestFolder folder;
  const std::string log = folder.Write("pass1.day2.txt", FrameLine("2026-11-28 08:00:00", 7));
  SeasonOptions options;
  options.writeReport = true;
  const Season season = ReadSeason({log}, options);
  ASSERT_EQ(season.logs.size(), 1u);
  EXPECT_EQ(season.logs[0].result.reportPath, folder.File("pass1.tlm"));
  const std::string seasonReport = ReadBytes(folder.File("pass1.tlm"));
  FrameStore alone;
  ScanLog(log, alone, {});
  EXPECT_EQ(seasonReport, ReadBytes(folder.File("pass1.tlm")));
  // This makes sure the match is not between two empty files.
  EXPECT_FALSE(seasonReport.empty());
}

// A log of the season is never written as another's report.
TEST(SeasonTest, NoReportReplacesALogOfTheSeason) {
  const TestFolder folder;
  const std::string text = FrameLine("", 1);
  SeasonOptions options;
  options.writeReport = true;
  // Both logs map to pass.tlm. pass.tlm's report would be itself, which gives Refused, and
  // pass.txt's report would overwrite pass.tlm, another log of the season, which gives AnotherLog.
  // pass.tlm sorts first by name.
  const Season season =
      ReadSeason({folder.Write("pass.tlm", text), folder.Write("pass.txt", text)}, options);
  // The log named pass.tlm is left exactly as it was written.
  EXPECT_EQ(ReadBytes(folder.File("pass.tlm")), text);
  std::vector<ScanError::Kind> refusals;
  for (const SeasonLog& log : season.logs) {
    ASSERT_TRUE(log.result.reportError) << log.path;
    refusals.push_back(log.result.reportError->kind);
  }
  EXPECT_THAT(refusals, ElementsAre(ScanError::Kind::Refused, ScanError::Kind::AnotherLog));
}

TEST(SeasonTest, SeasonCsvIsEachLogsCsvWithItsNameFirst) {
  const TestFolder folder;
  const std::vector<std::string> paths = {
      folder.Write("pass10.txt", FrameLine("", 5) + FrameLine("", 6)),
      folder.Write("pass, 2.txt", FrameLine("2026-11-28 08:00:00", 7)),
  };
  const Season season = ReadSeason(paths, {});
  std::string written;
  std::vector<std::uint64_t> told;
  // The writer collects all the text and the progress callback records each count; both return
  // true so the writing goes on to the end.
  ASSERT_TRUE(WriteSeasonCsv(
      season.logs,
      [&written](std::string_view text) {
        written += text;
        return true;
      },
      [&told](std::uint64_t done, std::uint64_t) {
        told.push_back(done);
        return true;
      }));

  // The expected text is built from each log's own CSV: one header with a log column in front,
  // then every row behind the log's file name as a CSV field.
  std::string expected = "log," + CsvHeader();
  for (const SeasonLog& log : season.logs) {
    const std::string csv = folder.File("one.csv");
    // one.csv is written again for each log, so only that log's rows are read back.
    ASSERT_EQ(ExportCsv(*log.frames, csv, log.path, {}).outcome, CsvResult::Outcome::Completed);
    const std::string rows = ReadBytes(csv).substr(CsvHeader().size());
    const std::string field = CsvField(FileName(log.path)) + ",";
    // Every row ends with CRLF, so each row is cut just after its CRLF and the log's field is put
    // in front of it.
    for (std::size_t at = 0; at < rows.size();) {
      const std::size_t end = rows.find("\r\n", at) + 2;
      expected += field + rows.substr(at, end - at);
      at = end;
    }
  }
  EXPECT_EQ(written, expected);
  EXPECT_THAT(written, ::testing::StartsWith("log,frame,time,"));
  // A name that contains a comma is quoted, and the frame's time is written as date "T" time.
  EXPECT_THAT(written, ::testing::HasSubstr("\r\n\"pass, 2.txt\",1,2026-11-28T08:00:00,"));
}

#ifndef _WIN32
TEST(SeasonTest, CancelEndsTheWholeSeason) {
  // A pipe whose writer never writes keeps its scan waiting until the cancel reaches it.
  const TestFolder folder;
  const std::string pipe = folder.File("pass2.txt");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening with O_RDWR | O_NONBLOCK does not wait for a reader and keeps a writer on the pipe, so
  // the scan's read waits for data instead of seeing end of file.
  const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::vector<std::string> paths = {folder.Write("pass1.txt", FrameLine("", 1)), pipe};
  for (const unsigned threads : {1u, 2u}) {
    SeasonOptions options;
    options.threads = threads;
    // Progress answers false on its first call, which asks the season to stop.
    options.progress = [](std::uint64_t, std::uint64_t) { return false; };
    const Season season = ReadSeason(paths, options);
    EXPECT_TRUE(season.cancelled) << threads;
    // A cancelled season gives no rows at all, not even for pass1, whichever number of threads is
    // used.
    EXPECT_TRUE(season.logs.empty()) << threads;
  }
  ::close(writer);
}
#endif

#ifdef _WIN32
// This case is skipped so that the suite's list on Windows shows why the POSIX-only cases are
// absent.
TEST(SeasonTest, SystemSpecificCasesAreLeftToPosix) {
  GTEST_SKIP() << "pipes, sockets and permissions made by the test: POSIX only";
}
#endif

}  // namespace
}  // namespace tolvane
