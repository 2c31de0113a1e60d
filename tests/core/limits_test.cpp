/*
 * Tests the model of channel limits: how ChannelBounds classifies a value against up to four
 * optional bounds, how numbers and typed text become float bounds, and how out-of-order bounds and
 * channel names are found. LimitRunTracker and ListedLimitRuns take frames one at a time and give
 * runs as they end, ListedLimitRuns holding a run back until every run that started before it has
 * ended. LimitStates classifies a whole FrameStore, or its frames from a given one on after
 * appends or a replaced last frame, and answers rises, counts and worst states over ranges of
 * frames numbered from 1.
 */
#include "model/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/limit_runs.h"
#include "model/limit_states.h"

namespace tolvane {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Arguments go red low, yellow low, yellow high, red high; {} leaves a bound unset.
ChannelLimits Bounds(std::optional<float> redLow, std::optional<float> yellowLow,
                     std::optional<float> yellowHigh, std::optional<float> redHigh) {
  return ChannelLimits{{redLow, yellowLow, yellowHigh, redHigh}};
}

// A battery's bounds, 6.1 and 8.4 being numbers a float does not hold exactly.
const ChannelLimits kBattery =
    Bounds(BoundFromNumber(6.0), BoundFromNumber(6.1), BoundFromNumber(8.4), BoundFromNumber(8.6));

TEST(LimitsTest, ValuesAgainstBounds) {
  using enum LimitState;
  // A value equal to a bound is not beyond it, so 6.0 is yellow low, not red. The bounds are
  // compared as floats, so 6.1f lies exactly on the bound built from 6.1. Unset bounds are
  // skipped: with only red high, -1e30 is within, and with only yellow low, minus infinity is at
  // worst YellowLow. NaN is NotANumber even with no bounds at all.
  const ChannelLimits onlyRedHigh = Bounds({}, {}, {}, 45.0f);
  const ChannelLimits onlyYellowLow = Bounds({}, 10.0f, {}, {});
  const ChannelLimits none = Bounds({}, {}, {}, {});
  struct Case {
    const char* what;
    const ChannelLimits& limits;
    float value;
    LimitState state;
  } cases[] = {
      {"equal to red low", kBattery, 6.0f, YellowLow},
      {"just below red low", kBattery, std::nextafter(6.0f, 0.0f), RedLow},
      {"equal to yellow low, as a float", kBattery, 6.1f, Within},
      {"just below yellow low", kBattery, std::nextafter(6.1f, 0.0f), YellowLow},
      {"between the yellow bounds", kBattery, 7.0f, Within},
      {"equal to yellow high, as a float", kBattery, 8.4f, Within},
      {"just above yellow high", kBattery, std::nextafter(8.4f, 9.0f), YellowHigh},
      {"equal to red high", kBattery, 8.6f, YellowHigh},
      {"just above red high", kBattery, std::nextafter(8.6f, 9.0f), RedHigh},
      {"not a number", kBattery, kNaN, NotANumber},
      {"minus infinity", kBattery, -kInfinity, RedLow},
      {"plus infinity", kBattery, kInfinity, RedHigh},
      {"one-sided: far below", onlyRedHigh, -1e30f, Within},
      {"one-sided: at the bound", onlyRedHigh, 45.0f, Within},
      {"one-sided: above", onlyRedHigh, 46.0f, RedHigh},
      {"one-sided: infinity", onlyRedHigh, kInfinity, RedHigh},
      {"yellow only: below", onlyYellowLow, 9.0f, YellowLow},
      {"yellow only: minus infinity", onlyYellowLow, -kInfinity, YellowLow},
      {"yellow only: plus infinity", onlyYellowLow, kInfinity, Within},
      {"no bounds: infinity", none, -kInfinity, Within},
      {"no bounds: not a number", none, kNaN, NotANumber},
  };
  // Each case builds ChannelBounds from its limits and classifies the one value.
  for (const Case& c : cases)
    EXPECT_EQ(ChannelBounds(c.limits).Classify(c.value), c.state) << c.what;
}

// A bound is a finite float: a number beyond the floats is none.
TEST(LimitsTest, BoundsAreRoundedToFloats) {
  // The double is rounded to the nearest float, so 6.1 and 6.1f are equal; 1e-300 rounds to 0.
  EXPECT_EQ(BoundFromNumber(6.1), 6.1f);
  EXPECT_EQ(BoundFromNumber(45), 45.0f);
  // -3.4028235e38 rounds to the lowest finite float and is kept.
  EXPECT_EQ(BoundFromNumber(-3.4028235e38), -std::numeric_limits<float>::max());
  EXPECT_EQ(BoundFromNumber(1e-300), 0.0f);
  // 1e39 and -1e300 lie beyond every float, and infinities and NaN give no bound.
  for (const double none : {1e39, -1e300, -double{kInfinity}, double{kNaN}})
    EXPECT_EQ(BoundFromNumber(none), std::nullopt) << none;
}

TEST(LimitsTest, BoundsAsTyped) {
  EXPECT_EQ(BoundFromText("6.5"), 6.5f);
  // Spaces around the number and a leading + are allowed.
  EXPECT_EQ(BoundFromText(" -40 "), -40.0f);
  EXPECT_EQ(BoundFromText("+1e3"), 1000.0f);
  EXPECT_EQ(BoundFromText("8.4"), 8.4f);
  // However tiny, even with an exponent of -99999999999, a number reads as 0, and zero with a huge
  // exponent is 0 too.
  for (const char* tiny :
       {"1e-400", "-1e-400", "0.0000000000000000000000000000000000000000000001e-300",
        "+1e-99999999999", "0e99999"})
    EXPECT_EQ(BoundFromText(tiny), 0.0f) << tiny;
  // Refused: empty and blank text, a comma as decimal point, a unit, two signs, hex, two numbers,
  // infinities, NaN, and values past the floats, including one whose many digits e-2 does not
  // bring back within range.
  for (const char* notABound :
       {"", " ", "nan", "6,5", "6.5V", "+-1", "--1", "0x10", "1 2", "inf", "-inf", "1e39", "1e400",
        "-1e400", "100000000000000000000000000000000000000000e-2"})
    EXPECT_EQ(BoundFromText(notABound), std::nullopt) << notABound;
}

TEST(LimitsTest, BoundsOutOfOrder) {
  using enum Bound;
  using Found = std::optional<std::pair<Bound, Bound>>;
  EXPECT_EQ(BoundOutOfOrder(kBattery), std::nullopt);
  EXPECT_EQ(BoundOutOfOrder(Bounds(5, 5, 5, 5)), std::nullopt) << "equal bounds are in order";
  // The pair names the later bound first and the earlier one it falls below second: yellow low 6
  // is below red low 7.
  EXPECT_EQ(BoundOutOfOrder(Bounds(7, 6, {}, {})), Found({YellowLow, RedLow}));
  // Unset bounds are skipped, so red high 6 is compared straight with red low 7.
  EXPECT_EQ(BoundOutOfOrder(Bounds(7, {}, {}, 6)), Found({RedHigh, RedLow}));
  // With yellow low 1, yellow high 9 and red high 8, only red high is out of place.
  EXPECT_EQ(BoundOutOfOrder(Bounds({}, 1, 9, 8)), Found({RedHigh, YellowHigh}));
}

TEST(LimitsTest, ChannelsByNumberOrName) {
  // Numbers 0 to 10 written plainly name channels; a leading zero, a sign or 11 do not.
  EXPECT_EQ(ChannelNamed("1"), 1u);
  EXPECT_EQ(ChannelNamed("10"), 10u);
  // Names must match whole and in case: trailing spaces or "battery 1" in lower case are unknown.
  EXPECT_EQ(ChannelNamed("internal Temp 3"), 6u);
  EXPECT_EQ(ChannelNamed("Solar Charge"), 0u);
  for (const char* unknown : {"11", "01", "-1", "", "internal Temp 3    ", "battery 1"})
    EXPECT_EQ(ChannelNamed(unknown), std::nullopt) << unknown;
}

// Frames whose `channel` takes the given values; every other channel is 0.
std::vector<FrameRecord> FramesOf(std::size_t channel, const std::vector<float>& values) {
  std::vector<FrameRecord> frames(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) frames[i].Values[channel] = values[i];
  return frames;
}

// A run of frames without times.
LimitRun RunOf(std::size_t channel, bool high, bool red, std::uint64_t first, std::uint64_t last,
               float worst) {
  // firstFrame and lastFrame count frames from 1, worst is the value farthest out in the run, and
  // the times are left unset.
  LimitRun run;
  run.channel = channel;
  run.high = high;
  run.red = red;
  run.firstFrame = first;
  run.lastFrame = last;
  run.worst = worst;
  return run;
}

std::vector<LimitRun> TrackedRuns(const Limits& limits, const std::vector<FrameRecord>& frames) {
  // Runs are appended as each ends while frames are added; EndAll then ends the runs still open,
  // so the vector holds every run.
  LimitRunTracker tracker(limits);
  std::vector<LimitRun> runs;
  for (const FrameRecord& frame : frames) tracker.Add(frame, runs);
  tracker.EndAll(runs);
  return runs;
}

TEST(LimitRunsTest, RunsOfOneChannel) {
  Limits limits{};
  limits[1] = kBattery;
  // Against 6.0, 6.1, 8.4, 8.6, frames 1 and 2 (5, 5.5) form one low red run and frames 5 and 6
  // (9, 8.5) one high red run ended by EndAll. A run is red if any of its frames is red and keeps
  // its worst value; NaN ends a run, and a jump from low to high starts a new one.
  struct Case {
    const char* what;
    std::vector<float> values;
    std::vector<LimitRun> runs;
  } cases[] = {
      {"at the first and the last frame",
       {5.0f, 5.5f, 7, 7, 9, 8.5f},
       {RunOf(1, false, true, 1, 2, 5.0f), RunOf(1, true, true, 5, 6, 9.0f)}},
      {"yellow, then red, then yellow: one red run with its worst",
       {7, 8.5f, 8.7f, 9.5f, 8.5f, 7},
       {RunOf(1, true, true, 2, 5, 9.5f)}},
      {"yellow only", {6.05f, 6.02f, 7}, {RunOf(1, false, false, 1, 2, 6.02f)}},
      {"split by a value that is not a number",
       {5, kNaN, 5.5f},
       {RunOf(1, false, true, 1, 1, 5.0f), RunOf(1, false, true, 3, 3, 5.5f)}},
      {"low, then high at once",
       {6.05f, 9, 8.5f},
       {RunOf(1, false, false, 1, 1, 6.05f), RunOf(1, true, true, 2, 3, 9.0f)}},
      {"infinities count as values",
       {-kInfinity, 5, kInfinity},
       {RunOf(1, false, true, 1, 2, -kInfinity), RunOf(1, true, true, 3, 3, kInfinity)}},
      {"at the bounds, never out", {6.1f, 8.4f, 7}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrackedRuns(limits, FramesOf(1, c.values)), c.runs) << c.what;
}

// Two channels out at once: runs come by first frame, then channel, and a run that ended waits
// for an earlier run still open.
TEST(LimitRunsTest, ListedByFirstFrameThenChannel) {
  Limits limits{};
  limits[2] = kBattery;
  // Temperature on channel 6 has yellow high 40 and red high 45. Its frames 1 and 2 (41, 50) form
  // a red run ending at frame 3; the battery's run covers frames 2 to 5 and ends at frame 6.
  // Temperature's yellow run at frame 4 ends at frame 5, but the battery's earlier run is still
  // open, so it is held and listed after it.
  limits[6] = Bounds({}, {}, 40, 45);
  //                     frame 1  2    3    4    5    6
  const std::vector<float> battery = {7, 9, 9, 9, 9, 7};
  const std::vector<float> temperature = {41, 50, 7, 41, 7, 7};
  std::vector<FrameRecord> frames = FramesOf(2, battery);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i].Values[6] = temperature[i];

  // Add returns the runs that can be listed after each frame; Finish returns those still held or
  // open.
  ListedLimitRuns listed(limits);
  std::vector<std::pair<std::size_t, LimitRun>> given;  // after which frame each run came
  for (std::size_t i = 0; i < frames.size(); ++i)
    for (const LimitRun& run : listed.Add(frames[i])) given.emplace_back(i + 1, run);
  for (const LimitRun& run : listed.Finish()) given.emplace_back(0, run);
  const std::vector<std::pair<std::size_t, LimitRun>> expected = {
      {3, RunOf(6, true, true, 1, 2, 50)},   // ended at frame 3, nothing open before it
      {6, RunOf(2, true, true, 2, 5, 9)},    // ended at frame 6
      {6, RunOf(6, true, false, 4, 4, 41)},  // ended at frame 5, waited for the battery's run
  };
  EXPECT_EQ(given, expected);
  // SawRed is true since red runs were listed.
  EXPECT_TRUE(listed.SawRed());
}

// Runs still open when the frames end are ended at the last frame; a run carries the times of
// its first and its last frame.
TEST(LimitRunsTest, OpenRunsEndAtTheLastFrame) {
  Limits limits{};
  // Channel 0 has only red high 400 and channel 3 only red low 2.
  limits[0] = Bounds({}, {}, {}, 400);
  limits[3] = Bounds(2, {}, {}, {});
  std::vector<FrameRecord> frames(3);  // channel 3 is 0, red, from frame 1 on
  frames[1].Values = {500, 0, 0, 1};
  frames[2].Values = {450, 0, 0, 1.5f};
  for (std::size_t i = 0; i < frames.size(); ++i)
    frames[i].Time = FrameTime(TimeKind::Station, 1'800'000'000'000'000 + 1'000'000 * i, 0);
  ListedLimitRuns listed(limits);
  std::vector<LimitRun> runs;
  for (const FrameRecord& frame : frames)
    for (const LimitRun& run : listed.Add(frame)) runs.push_back(run);
  // No run ends while frames come, so Add lists nothing.
  EXPECT_TRUE(runs.empty());
  for (const LimitRun& run : listed.Finish()) runs.push_back(run);
  LimitRun alkaline = RunOf(3, false, true, 1, 3, 0);
  alkaline.firstTime = frames[0].Time;
  alkaline.lastTime = frames[2].Time;
  LimitRun solar = RunOf(0, true, true, 2, 3, 500);
  solar.firstTime = frames[1].Time;
  solar.lastTime = frames[2].Time;
  // Finish lists both by first frame: channel 3 from frame 1 with worst 0, then channel 0 from
  // frame 2 with worst 500.
  EXPECT_EQ(runs, (std::vector<LimitRun>{alkaline, solar}));
}

// Battery 1 over two chunks of a store: 7 (within) but at the frames below.
struct StatesFixture {
  // kFrames passes one chunk by 1000 frames, so the data spans two chunks; kFarFrame is three
  // frames into the second.
  static constexpr std::size_t kFrames = FrameStore::kChunkFrames + 1000;
  static constexpr std::size_t kFarFrame = FrameStore::kChunkFrames + 3;
  std::vector<float> values = [] {
    std::vector<float> v(kFrames, 7.0f);
    // Frame numbers count from 1 and are stored at frame - 1. Against 6.0, 6.1, 8.4, 8.6: 5 is red
    // low, 6.05 yellow low, 8.5 yellow high and 9 red high.
    const std::pair<std::size_t, float> marked[] = {{1, 5},     {2, 6.05f},     {3, 5},
                                                    {5, 8.5f},  {6, 6.05f},     {7, kNaN},
                                                    {8, 6.05f}, {kFarFrame, 9}, {kFrames, 8.5f}};
    for (const auto& [frame, value] : marked) v[frame - 1] = value;
    return v;
  }();
  // Out from within, from red to yellow (not a rise), from yellow to red, side to side, after
  // a value that is not a number, across the chunk's end, at the last frame.
  std::vector<std::size_t> rises = {1, 3, 5, 6, 8, kFarFrame, kFrames};
  Limits limits = [] {
    Limits l{};
    l[1] = kBattery;
    return l;
  }();
};

FrameStore StoreOf(const std::vector<FrameRecord>& frames) {
  FrameStore store;
  for (const FrameRecord& frame : frames) store.Append(frame);
  return store;
}

TEST(LimitStatesTest, RisesAndCountsAgreeWithTheRuns) {
  const StatesFixture fixture;
  const std::vector<FrameRecord> frames = FramesOf(1, fixture.values);
  const FrameStore store = StoreOf(frames);
  LimitStates states;
  states.Compute(store, fixture.limits);

  std::vector<std::size_t> forward;
  // NextRise gives the first rise after the frame passed, or 0 when none is left, so starting from
  // 0 includes frame 1.
  for (std::size_t f = states.NextRise(1, 0); f != 0; f = states.NextRise(1, f))
    forward.push_back(f);
  EXPECT_EQ(forward, fixture.rises);
  std::vector<std::size_t> backward;
  // PreviousRise starts past the last frame so that the last frame's own rise is found.
  for (std::size_t f = states.PreviousRise(1, StatesFixture::kFrames + 1); f != 0;
       f = states.PreviousRise(1, f))
    backward.insert(backward.begin(), f);
  EXPECT_EQ(backward, fixture.rises);
  EXPECT_EQ(states.NextRise(0, 0), 0u) << "a channel without bounds never rises";

  // Every run starts at a rise; the other rise is the first run turning from yellow to red.
  std::vector<std::size_t> starts;
  for (const LimitRun& run : TrackedRuns(fixture.limits, frames)) starts.push_back(run.firstFrame);
  EXPECT_EQ(starts, (std::vector<std::size_t>{1, 5, 6, 8, StatesFixture::kFarFrame,
                                              StatesFixture::kFrames}));

  using Counts = LimitStates::Counts;
  // Counts are red, yellow and NaN frames: red at 1, 3 and kFarFrame, yellow at 2, 5, 6, 8 and the
  // last frame, NaN at 7.
  EXPECT_EQ(states.CountsIn(1, 1, StatesFixture::kFrames), (Counts{3, 5, 1}));
  // Frames 2 to 7: red at 3, yellow at 2, 5 and 6, NaN at 7.
  EXPECT_EQ(states.CountsIn(1, 2, 7), (Counts{1, 3, 1}));
  EXPECT_EQ(states.CountsIn(1, 9, StatesFixture::kFrames - 1), (Counts{1, 0, 0}));
  // A range whose first frame is after its last counts nothing.
  EXPECT_EQ(states.CountsIn(1, 5, 4), (Counts{})) << "no frames";

  using Worst = LimitStates::Worst;
  using enum LimitState;
  // Worst holds the low side, then the high side.
  EXPECT_EQ(states.WorstIn(1, 1, StatesFixture::kFrames), (Worst{RedLow, RedHigh}));
  // Frame 2 alone is yellow low with nothing high, so the high side is Within.
  EXPECT_EQ(states.WorstIn(1, 2, 2), (Worst{YellowLow, Within}));
  // Frames 4 to 8 hold 8.5 and 6.05; the NaN at 7 changes neither side.
  EXPECT_EQ(states.WorstIn(1, 4, 8), (Worst{YellowLow, YellowHigh}));
  EXPECT_EQ(states.WorstIn(1, 9, StatesFixture::kFarFrame - 1), (Worst{}));
  EXPECT_EQ(states.WorstIn(1, 9, StatesFixture::kFarFrame), (Worst{Within, RedHigh}))
      << "one red frame among thousands";
}

TEST(LimitStatesTest, FramesAddedOrReplacedAreClassified) {
  const StatesFixture fixture;
  const std::vector<FrameRecord> frames = FramesOf(1, fixture.values);
  FrameStore growing;
  LimitStates states;
  // Compute starts on an empty store, and later updates use the limits it was given.
  states.Compute(growing, fixture.limits);
  // Batches of 5, then 1, then the rest, so the last update crosses the chunk's end; Update
  // classifies from frame first on.
  for (const std::size_t batch : {std::size_t{5}, std::size_t{1}, StatesFixture::kFrames - 6}) {
    const std::size_t first = growing.FrameCount() + 1;
    for (std::size_t i = 0; i < batch; ++i) growing.Append(frames[first - 1 + i]);
    states.Update(growing, first);
  }
  LimitStates whole;
  whole.Compute(StoreOf(frames), fixture.limits);
  // The states built by updates must match those computed over the whole store at once.
  for (std::size_t frame = 1; frame <= StatesFixture::kFrames; ++frame)
    ASSERT_EQ(states.State(1, frame), whole.State(1, frame)) << frame;

  FrameRecord last = frames.back();
  last.Values[1] = 1;
  // ReplaceLast changes the last frame in place; Update from that frame reclassifies it, 1 being
  // below red low 6.
  growing.ReplaceLast(last);
  states.Update(growing, StatesFixture::kFrames);
  EXPECT_EQ(states.State(1, StatesFixture::kFrames), LimitState::RedLow);
}

}  // namespace
}  // namespace tolvane
