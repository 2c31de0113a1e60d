#include "model/frame_store.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "child_process.h"
#endif
#include "model/frame_time.h"
#include "model/frame_views.h"
#include "model/text_forms.h"

namespace tolvane {
namespace {

static_assert(FrameStore::kFrameBytes <= 82, "a frame is kept inline in at most 82 bytes");

FrameRecord FrameWithSolarCharge(float value) {
  FrameRecord frame;
  frame.Values[0] = value;
  return frame;
}

TEST(FrameStoreTest, StartsEmpty) {
  const FrameStore store;
  EXPECT_EQ(store.FrameCount(), 0u);
  EXPECT_TRUE(store.List().empty());
}

// Every channel and the raw text differ from frame to frame, so that a frame read back from the
// wrong place shows.
FrameRecord NumberedFrame(std::size_t number) {
  FrameRecord frame;
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    frame.Values[channel] = float(number * 16 + channel);
  const std::string text = FrameNumberText(number) + std::string(number % 30, '\xFF');
  frame.RawLength = static_cast<std::uint8_t>(text.copy(frame.RawBytes.data(), kFrameTextLength));
  frame.Time = FrameTime(TimeKind::Utc, -static_cast<std::int64_t>(number) * 1001, 3);
  return frame;
}

TEST(FrameStoreTest, NumbersFramesFromOneAcrossChunks) {
  FrameStore store;
  constexpr std::size_t kChunk = FrameStore::kChunkFrames;
  constexpr std::size_t kFrames = 2 * kChunk + 100;
  for (std::size_t i = 1; i <= kFrames; ++i) store.Append(NumberedFrame(i));
  ASSERT_EQ(store.FrameCount(), kFrames);
  for (std::size_t number : {std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, kFrames}) {
    const FrameRecord expected = NumberedFrame(number);
    const FrameRecord frame = store.Frame(number);
    EXPECT_EQ(frame.Raw(), expected.Raw()) << number;
    EXPECT_EQ(frame.Values, expected.Values) << number;
    EXPECT_EQ(frame.Time, expected.Time) << number;
    EXPECT_EQ(store.Time(number), expected.Time) << number;
    EXPECT_EQ(store.Value(number, kChannelCount - 1), expected.Values.back()) << number;
  }
  // A channel read frame after frame, and then jumping back and forth across chunks.
  FrameStore::ChannelReader reader(store, 3);
  for (std::size_t number = 1; number <= kFrames; ++number) {
    if (reader.Value(number) != NumberedFrame(number).Values[3]) FAIL() << number;
  }
  for (std::size_t number : {kChunk, std::size_t{1}, kFrames, kChunk + 1, kChunk, 2 * kChunk}) {
    EXPECT_EQ(reader.Value(number), NumberedFrame(number).Values[3]) << number;
  }
  const FrameList list = store.List();
  ASSERT_EQ(list.size(), kFrames);
  EXPECT_EQ(list[0], " 1");
  EXPECT_EQ(list[2], " 3");
  EXPECT_EQ(list[kFrames - 1], FrameNumberText(kFrames));
  EXPECT_LE(store.CapacityBytes(), (kFrames + 2 * kChunk) * 82);  // the last chunk and a spare
}

// A store fitted to its frames keeps every one of them where it is read, holds about their
// bytes, and grows again as any store does.
TEST(FrameStoreTest, AFittedStoreKeepsItsFramesInTheirBytesAndStillGrows) {
  constexpr std::size_t kChunk = FrameStore::kChunkFrames;
  for (const std::size_t frames : {std::size_t{1}, std::size_t{500}, kChunk, 2 * kChunk + 7}) {
    auto store = std::make_shared<FrameStore>();
    for (std::size_t i = 1; i <= frames; ++i) store->Append(NumberedFrame(i));
    FrameStore unfitted;
    for (std::size_t i = 1; i <= frames; ++i) unfitted.Append(NumberedFrame(i));
    store->FitToFrames();
    constexpr std::size_t kPage = 4096;
    const std::size_t fullChunks = frames / kChunk;
    EXPECT_LE(store->CapacityBytes(),
              fullChunks * FrameStore::kChunkBytes + (frames % kChunk) * 82 + kPage)
        << frames;
    EXPECT_TRUE(store->SameTextsAs(unfitted, frames)) << frames;
    unfitted.ReplaceLast(NumberedFrame(frames + 1));
    EXPECT_FALSE(store->SameTextsAs(unfitted, frames)) << frames;
    const auto readsBack = [&store](std::size_t number) {
      const FrameRecord expected = NumberedFrame(number);
      const FrameRecord frame = store->Frame(number);
      return frame.Raw() == expected.Raw() && frame.Values == expected.Values &&
             frame.Time == expected.Time && store->Raw(number) == expected.Raw() &&
             store->Time(number) == expected.Time &&
             store->Value(number, kChannelCount - 1) == expected.Values.back();
    };
    for (std::size_t number : {std::size_t{1}, frames / 2 + 1, frames})
      EXPECT_TRUE(readsBack(number)) << number << " of " << frames;
    double sum = 0;
    ChannelValues(store, 2).ForEachRun(0, frames, [&sum](const float* begin, const float* end) {
      for (const float* value = begin; value != end; ++value) sum += *value - 2;
    });
    EXPECT_EQ(sum, static_cast<double>(16 * frames * (frames + 1) / 2)) << frames;

    for (std::size_t i = frames + 1; i <= frames + kChunk; ++i) store->Append(NumberedFrame(i));
    for (std::size_t number : {std::size_t{1}, frames, frames + 1, frames + kChunk})
      EXPECT_TRUE(readsBack(number)) << number << " after growing from " << frames;
  }
}

[[maybe_unused]] void AppendChunks(FrameStore& store, std::size_t chunks) {
  for (std::size_t i = 0; i < chunks * FrameStore::kChunkFrames; ++i) {
    store.Append(FrameWithSolarCharge(1));
  }
}

#ifndef _WIN32
// Under a limit of address space (ulimit -v), a store holds as many frames as the memory
// allowed holds: its chunks reserve what they hold and no more.
TEST(FrameStoreTest, ReservesNoMoreAddressSpaceThanItsChunksHold) {
  FrameStore store;
  // From the third chunk on, chunks are prepared on other threads, whose first start reserves
  // room of its own once (a stack, the memory allocator's arena).
  AppendChunks(store, 3);
  const std::size_t before = AddressSpaceBytes();
  if (before == 0) GTEST_SKIP() << "the system tells no address space";
  constexpr std::size_t kChunks = 40;
  AppendChunks(store, kChunks);
  constexpr std::size_t kThreadStack = std::size_t{8} << 20;
  EXPECT_LE(AddressSpaceBytes() - before, kChunks * FrameStore::kChunkBytes + kThreadStack);
}

// A season reads thousands of logs of a few dozen frames, each into a store of its own: such a
// store holds a few KiB, not a whole chunk, even before it is fitted.
TEST(FrameStoreTest, ASmallStoreHoldsAFewKibibytes) {
  if (kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' allocators and shadow memory take room of their own";
  constexpr std::size_t kStores = 200;
  constexpr std::size_t kFrames = 36;
  std::vector<FrameStore> stores(kStores);
  const std::size_t before = ResidentBytes();
  if (before == 0) GTEST_SKIP() << "the system tells no resident memory";
  for (FrameStore& store : stores)
    for (std::size_t i = 1; i <= kFrames; ++i) store.Append(NumberedFrame(i));
  constexpr std::size_t kRoom = 16 << 10;
  EXPECT_LE(ResidentBytes() - before, kStores * kRoom);
  EXPECT_EQ(stores.back().Frame(kFrames).Raw(), NumberedFrame(kFrames).Raw());
}
#endif

TEST(FrameStoreTest, ClearForgetsEveryFrame) {
  FrameStore store;
  for (int i = 0; i < 5; ++i) store.Append(FrameWithSolarCharge(1));
  store.Clear();
  EXPECT_EQ(store.FrameCount(), 0u);
  EXPECT_TRUE(store.List().empty());
  store.Append(FrameWithSolarCharge(7));
  EXPECT_EQ(store.Frame(1).Values[0], 7.0f);
}

// A view reads the frames the store held when it was made, in runs that end where the store's
// chunks end, and keeps the store it reads alive.
TEST(FrameViewsTest, ChannelValuesReadTheirFramesInRunsAcrossChunks) {
  auto store = std::make_shared<FrameStore>();
  const std::size_t frames = 2 * FrameStore::kChunkFrames + 5;
  for (std::size_t k = 1; k <= frames; ++k)
    store->Append(FrameWithSolarCharge(static_cast<float>(k)));
  const ChannelValues values(store, 0);
  store->Append(FrameWithSolarCharge(0));  // after the view was made
  store.reset();
  ASSERT_EQ(values.size(), frames);
  EXPECT_EQ(values[frames - 1], static_cast<float>(frames));
  const std::size_t first = FrameStore::kChunkFrames - 3;
  std::vector<float> read;
  std::vector<std::size_t> runs;
  values.ForEachRun(first, frames + 10, [&](const float* begin, const float* end) {
    read.insert(read.end(), begin, end);
    runs.push_back(static_cast<std::size_t>(end - begin));
  });
  EXPECT_EQ(runs, (std::vector<std::size_t>{3, FrameStore::kChunkFrames, 5}));
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] != static_cast<float>(first + i + 1)) FAIL() << "value " << first + i;
  }
}

// A frame's key is its number; keys are found by halving, the nearest of two as near is the
// later.
TEST(FrameViewsTest, FrameKeysAreFrameNumbersFoundByHalving) {
  auto store = std::make_shared<FrameStore>();
  for (int k = 0; k < 10; ++k) store->Append(FrameWithSolarCharge(0));
  const FrameKeys keys(store);
  EXPECT_EQ(keys[0], 1.0);
  EXPECT_EQ(keys[9], 10.0);
  const struct {
    double key;
    std::size_t firstNotBelow, firstAbove, nearest;
  } cases[] = {
      {-3, 0, 0, 0}, {1, 0, 1, 0},   {2.5, 2, 2, 2},  {2.4, 2, 2, 1},
      {7, 6, 7, 6},  {10, 9, 10, 9}, {42, 10, 10, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys.FirstNotBelow(c.key), c.firstNotBelow) << c.key;
    EXPECT_EQ(keys.FirstAbove(c.key), c.firstAbove) << c.key;
    EXPECT_EQ(keys.Nearest(c.key), c.nearest) << c.key;
  }
  EXPECT_EQ(FrameKeys::FrameAt(4), 5u);
  EXPECT_EQ(FrameKeys::IndexOfFrame(5), 4u);
}

// A frame whose line begins with `lineStart`, read after the lines `reader` read before.
FrameRecord FrameAt(LineTimeReader& reader, const char* lineStart) {
  FrameRecord frame;
  frame.Time = reader.Read(lineStart);
  return frame;
}

// Along a time axis a frame's key is the latest time up to it, in seconds: a frame without a
// time, or with an earlier one, or with a time of day alone in a log with dates, stands where
// the frames before it ended, and frames before the first time stand at it. Keys of times of
// day are made again once a date turns up; the store counts its frames with a time.
TEST(FrameViewsTest, TimeKeysAreTheLatestTimeUpToEachFrame) {
  constexpr double kDay = 20'420 * 86'400.0;  // 2025-11-28, in days since 1970
  auto store = std::make_shared<FrameStore>();
  LineTimeReader reader;
  for (const char* line : {"rx ", "23:59:59 ", "00:00:02 "}) store->Append(FrameAt(reader, line));
  const FrameKeys ofDay = FrameKeys::Times(store, {});
  EXPECT_TRUE(ofDay.AreTimesOfDay());
  EXPECT_EQ((std::vector{ofDay[0], ofDay[1], ofDay[2]}),
            (std::vector{86'399.0, 86'399.0, 86'402.0}));

  for (const char* line : {"2025-11-28 10:00:05 ", "2025-11-28 10:00:03 ", "14:00:00 ", "tx ",
                           "2025-11-28T11:00:09+01:00 "}) {
    store->Append(FrameAt(reader, line));
  }
  const FrameKeys dated = FrameKeys::Times(store, ofDay);
  EXPECT_FALSE(dated.AreTimesOfDay());
  std::vector<double> keys;
  for (std::size_t i = 0; i < dated.size(); ++i) keys.push_back(dated[i] - kDay);
  const double five = 10 * 3600 + 5;
  EXPECT_EQ(keys, (std::vector{five, five, five, five, five, five, five, five + 4}));
  EXPECT_EQ(store->TimedFrameCount(), 6u);
  store->ReplaceLast(FrameAt(reader, "tx "));
  EXPECT_EQ(store->TimedFrameCount(), 5u);
  EXPECT_EQ(FrameKeys::Times(store, dated)[7] - kDay, five);
}

#ifdef _WIN32
TEST(FrameStoreTest, SystemSpecificCasesAreLeftToPosix) {
  GTEST_SKIP() << "the address space is read from /proc: Linux only";
}
#endif

}  // namespace
}  // namespace tolvane
