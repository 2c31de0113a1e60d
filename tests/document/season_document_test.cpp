#include "season_document.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "log_document.h"
#include "log_follower.h"
#include "scan/beside_log.h"
#include "season_watch.h"
#include "test_logs.h"
#include "user_limits.h"

namespace tolvane::testing {
namespace {

class SeasonDocumentTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().toStdString(); }
  QString PathIn(const QString& name) const { return dir_.filePath(name); }
  void Append(const QString& name, const std::string& bytes) const {
    QFile log(PathIn(name));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  static std::vector<std::string> Names(const SeasonDocument& season) {
    std::vector<std::string> names;
    for (const SeasonLog& log : season.Logs()) names.emplace_back(FileName(log.path));
    return names;
  }
  static std::vector<std::size_t> FrameCounts(const SeasonDocument& season) {
    std::vector<std::size_t> counts;
    for (const SeasonLog& log : season.Logs()) counts.push_back(log.frames->FrameCount());
    return counts;
  }

  static SeasonWatch& Watch(SeasonDocument& season) { return *season.findChild<SeasonWatch*>(); }
  // Looks at the folder, as the watch's clock does, until the season holds `count` logs; no other
  // clock or watcher has a turn meanwhile.
  static bool LooksBring(SeasonDocument& season, std::size_t count) {
    const QDeadlineTimer deadline(5000);
    while (season.Logs().size() < count) {
      if (deadline.hasExpired()) return false;
      Watch(season).LookNow();
      std::this_thread::yield();
    }
    return true;
  }
  // The season of the folder's logs, following on.
  std::unique_ptr<SeasonDocument> FollowedFolder() const {
    auto season = std::make_unique<SeasonDocument>(ReadSeason(ListFolderLogs(Folder()).paths, {}),
                                                   '.', nullptr);
    season->WatchFolder(Folder());
    season->SetFollowing(true);
    return season;
  }

  QTemporaryDir dir_;
};

TEST_F(SeasonDocumentTest, FollowsTheNewestLogAndTakesInTheFolderNewLogsInOrder) {
  WriteFile(PathIn("pass1.txt"), SolarLine("2026-11-28 08:00:00", 10));
  WriteFile(PathIn("pass3.txt"), SolarLine("2026-11-30 08:00:00", 30));
  SeasonDocument season(ReadSeason(ListFolderLogs(Folder()).paths, {}), '.', nullptr);
  season.WatchFolder(Folder());
  QSignalSpy layouts(&season, &SeasonDocument::layoutChanged);
  QSignalSpy added(&season, &SeasonDocument::framesAdded);
  season.SetFollowing(true);
  EXPECT_EQ(season.FollowedLog(), 1u);

  // A pass between the two joins in time order; following moves on to the newest.
  WriteFile(PathIn("pass2.txt"), SolarLine("2026-11-29 08:00:00", 20));
  ASSERT_TRUE(QTest::qWaitFor([&] { return season.Logs().size() == 3; }));
  EXPECT_EQ(Names(season), std::vector<std::string>({"pass1.txt", "pass2.txt", "pass3.txt"}));
  EXPECT_EQ(layouts.size(), 1);
  EXPECT_TRUE(season.TimeKeyed());
  EXPECT_EQ(season.FollowedLog(), 2u);

  // Frames appended to the newest log are told of by the log's place; the layout stays.
  Append("pass3.txt", SolarLine("2026-11-30 08:00:10", 90));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !added.isEmpty(); }));
  EXPECT_EQ(added[0][0].value<std::size_t>(), 2u);
  EXPECT_EQ(FrameCounts(season), std::vector<std::size_t>({1, 1, 2}));
  EXPECT_EQ(layouts.size(), 1);

  // While the frames are held, nothing is followed; then what came meanwhile is taken in.
  {
    const SeasonDocument::FramesHeld held(season);
    Append("pass3.txt", SolarLine("2026-11-30 08:00:20", 40));
    season.findChild<LogDocument*>()->Follower().ReadNow();
    EXPECT_EQ(FrameCounts(season), std::vector<std::size_t>({1, 1, 2}));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return FrameCounts(season).back() == 3; }));

  // A frame without a date puts the season in name order, log after log.
  Append("pass3.txt", SolarLine("", 50));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !season.TimeKeyed(); }));
  EXPECT_EQ(layouts.size(), 2);
}

// A last log read only part-way (its reading cancelled) is not followed: the last read whole is.
TEST_F(SeasonDocumentTest, TheNewestLogReadWholeIsFollowed) {
  WriteFile(PathIn("pass1.txt"), SolarLine("", 10));
  WriteFile(PathIn("pass2.txt"), SolarLine("", 20));
  Season read = ReadSeason(ListFolderLogs(Folder()).paths, {});
  read.logs[1].result.outcome = ScanResult::Outcome::Cancelled;
  SeasonDocument season(std::move(read), '.', nullptr);
  season.SetFollowing(true);
  EXPECT_EQ(season.FollowedLog(), 0u);
  Append("pass1.txt", SolarLine("", 11));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FrameCounts(season)[0] == 2; }));
}

// The followed log grows and a newer log appears between two looks: the followed log is read to
// its end before the newer one takes the following over.
TEST_F(SeasonDocumentTest, TheFollowedLogIsReadToItsEndBeforeANewerLogTakesOver) {
  WriteFile(PathIn("pass1.txt"), SolarLine("", 10));
  const std::unique_ptr<SeasonDocument> season = FollowedFolder();
  ASSERT_EQ(season->FollowedLog(), 0u);
  Append("pass1.txt", SolarLine("", 11));
  WriteFile(PathIn("pass2.txt"), SolarLine("", 20));
  ASSERT_TRUE(LooksBring(*season, 2));
  EXPECT_EQ(FrameCounts(*season), std::vector<std::size_t>({2, 1}));
  EXPECT_EQ(season->FollowedLog(), 1u);
}

// A log still being copied in joins, whole, once it stood unchanged from one look to the next;
// one that is not the newest is not followed, so a log read early would stay cut short.
TEST_F(SeasonDocumentTest, ALogBeingCopiedInJoinsWholeOnceItStopsChanging) {
  WriteFile(PathIn("pass5.txt"), SolarLine("", 50));
  const std::unique_ptr<SeasonDocument> season = FollowedFolder();
  QFile copy(PathIn("pass2.txt"));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  std::size_t copied = 0;
  const auto copyFrame = [&] {
    const std::string line = SolarLine("", static_cast<int>(++copied % 1000));
    ASSERT_EQ(copy.write(line.data(), static_cast<qint64>(line.size())),
              static_cast<qint64>(line.size()));
  };
  // pass9 arrives whole beside it: a frame is copied between every two looks until pass9 has
  // been read, and one more after.
  WriteFile(PathIn("pass9.txt"), SolarLine("", 90));
  const QDeadlineTimer deadline(5000);
  while (season->Logs().size() < 2 && !deadline.hasExpired()) {
    copyFrame();
    Watch(*season).LookNow();
  }
  ASSERT_EQ(Names(*season), std::vector<std::string>({"pass5.txt", "pass9.txt"}));
  copyFrame();
  copy.close();
  ASSERT_TRUE(LooksBring(*season, 3));
  EXPECT_EQ(Names(*season), std::vector<std::string>({"pass2.txt", "pass5.txt", "pass9.txt"}));
  EXPECT_EQ(FrameCounts(*season), std::vector<std::size_t>({copied, 1, 1}));
}

// Follow Log turned off while a new log is being read, then on again: the log joins.
TEST_F(SeasonDocumentTest, ALogBeingReadWhenFollowingStopsJoinsOnceFollowingIsOnAgain) {
  WriteFile(PathIn("pass1.txt"), SolarLine("", 10));
  const std::unique_ptr<SeasonDocument> season = FollowedFolder();
  WriteFile(PathIn("pass2.txt"), SolarLine("", 20));
  Watch(*season).LookNow();  // found
  Watch(*season).LookNow();  // unchanged: its reading begins
  season->SetFollowing(false);
  EXPECT_EQ(season->Logs().size(), 1u);
  season->SetFollowing(true);
  ASSERT_TRUE(LooksBring(*season, 2));
  EXPECT_EQ(Names(*season), std::vector<std::string>({"pass1.txt", "pass2.txt"}));
}

TEST_F(SeasonDocumentTest, CountsFramesOutOfLimitsAsTheUserLimitsChange) {
  WriteFile(PathIn("pass1.txt"), SolarLine("", 50) + SolarLine("", 150) + SolarLine("", 250));
  SeasonDocument season(ReadSeason({PathIn("pass1.txt").toStdString()}, {}), '.', nullptr);
  UserLimits limits;
  season.WatchLimits(limits);
  QSignalSpy changed(&season, &SeasonDocument::limitsChanged);
  EXPECT_FALSE(season.CountsLimits());
  EXPECT_FALSE(season.FiguresOf(0, 0).counted);

  Limits bounds{};
  bounds[0][Bound::RedHigh] = 200.0f;
  bounds[0][Bound::YellowLow] = 60.0f;
  limits.Set(bounds);
  ASSERT_EQ(changed.size(), 1);
  const LogFigures figures = season.FiguresOf(0, 0);
  EXPECT_TRUE(figures.counted);
  EXPECT_EQ(figures.red, 1u);
  EXPECT_EQ(figures.yellow, 1u);
  EXPECT_EQ(figures.summary.Mean(), 150.0);

  // Bounds on another channel only: counted still, and the same limits again change nothing.
  bounds[0] = {};
  bounds[1][Bound::RedHigh] = 20.0f;
  limits.Set(bounds);
  EXPECT_EQ(season.FiguresOf(0, 0).red, 0u);
  limits.Set(bounds);
  EXPECT_EQ(changed.size(), 2);
}

}  // namespace
}  // namespace tolvane::testing
