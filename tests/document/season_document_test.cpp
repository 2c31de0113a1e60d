#include "season_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "log_document.h"
#include "log_follower.h"
#include "scan/beside_log.h"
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
