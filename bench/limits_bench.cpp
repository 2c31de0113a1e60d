// The window's limit state on a big log: classifying every value of 1.5 million frames (goal
// at most 20 ms), searching for the next frame out of limits through all of them (goal at most
// 1 ms), counting the red and yellow frames of a channel and marking a chart's pixel columns;
// and the tool's check of a frame as it is read.

#include <benchmark/benchmark.h>

#include <random>

#include "model/limit_runs.h"
#include "model/limit_states.h"
#include "random_frame.h"

namespace {

constexpr std::size_t kFrames = 1'500'000;

const tolvane::FrameStore& BigStore() {
  static const tolvane::FrameStore store = [] {
    tolvane::FrameStore made;
    std::mt19937 random(5);
    for (std::size_t i = 0; i < kFrames; ++i)
      made.Append(tolvane::DecodeFrame(RandomFrameText(random)));
    return made;
  }();
  return store;
}

// Bounds on every channel that the generated values cross now and then; Battery 2 (channel 2) is
// never out, and the Alkaline Battery (channel 3) is always yellow: a search on either finds
// nothing and reads every frame.
tolvane::Limits BenchLimits() {
  tolvane::Limits limits{};
  limits[0].bounds = {10.0f, 20.0f, 450.0f, 480.0f};
  limits[1].bounds = {11.1f, 11.3f, 13.2f, 13.3f};
  limits[2].bounds = {0.0f, 1.0f, 100.0f, 200.0f};
  limits[3][tolvane::Bound::YellowHigh] = -1.0f;
  for (std::size_t channel = 4; channel < tolvane::kChannelCount; ++channel)
    limits[channel].bounds = {2.0f, 5.0f, 55.0f, 58.0f};
  return limits;
}

void BM_LimitStatesOfAllChannels(benchmark::State& state) {
  const tolvane::FrameStore& store = BigStore();
  const tolvane::Limits limits = BenchLimits();
  tolvane::LimitStates states;
  for (auto _ : state) {
    states.Compute(store, limits);
    benchmark::DoNotOptimize(states.FrameCount());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_LimitStatesOfAllChannels)->Unit(benchmark::kMillisecond);

void SearchThroughAll(benchmark::State& state, std::size_t channel) {
  tolvane::LimitStates states;
  states.Compute(BigStore(), BenchLimits());
  for (auto _ : state) {
    benchmark::DoNotOptimize(states.NextRise(channel, 1));
    benchmark::DoNotOptimize(states.PreviousRise(channel, kFrames));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2));
}

void BM_NextAndPreviousRise_NeverOut(benchmark::State& state) {
  SearchThroughAll(state, 2);
}
BENCHMARK(BM_NextAndPreviousRise_NeverOut)->Unit(benchmark::kMillisecond);

void BM_NextAndPreviousRise_AlwaysYellow(benchmark::State& state) {
  SearchThroughAll(state, 3);
}
BENCHMARK(BM_NextAndPreviousRise_AlwaysYellow)->Unit(benchmark::kMillisecond);

void BM_CountsOfAllFrames(benchmark::State& state) {
  tolvane::LimitStates states;
  states.Compute(BigStore(), BenchLimits());
  for (auto _ : state) benchmark::DoNotOptimize(states.CountsIn(4, 1, kFrames));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_CountsOfAllFrames)->Unit(benchmark::kMillisecond);

// A chart 600 pixels wide showing every frame marks each pixel column's worst state.
void BM_WorstOfPixelColumns(benchmark::State& state) {
  tolvane::LimitStates states;
  states.Compute(BigStore(), BenchLimits());
  constexpr std::size_t kColumns = 600;
  for (auto _ : state) {
    for (std::size_t column = 0; column < kColumns; ++column)
      benchmark::DoNotOptimize(
          states.WorstIn(4, 1 + kFrames * column / kColumns, kFrames * (column + 1) / kColumns));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_WorstOfPixelColumns)->Unit(benchmark::kMillisecond);

// The tool's check of each frame as it is read, the runs listed as they end: without bounds,
// and with bounds crossed now and then (those of bench/limits_ratio.sh).
void BM_ListedRunsPerFrame(benchmark::State& state) {
  std::mt19937 random(5);
  std::vector<tolvane::FrameRecord> frames;
  for (int i = 0; i < 4096; ++i) frames.push_back(tolvane::DecodeFrame(RandomFrameText(random)));
  tolvane::Limits limits{};
  if (state.range(0) == 1) {
    limits[0].bounds = {std::nullopt, std::nullopt, 490.0f, 497.0f};
    limits[1].bounds = {std::nullopt, 11.05f, std::nullopt, 13.3f};
    limits[7].bounds = {std::nullopt, 1.0f, 57.0f, 58.0f};
  }
  tolvane::ListedLimitRuns listed(limits);
  std::size_t rows = 0;
  for (auto _ : state) {
    for (const tolvane::FrameRecord& frame : frames) rows += listed.Add(frame).size();
  }
  benchmark::DoNotOptimize(rows);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}
BENCHMARK(BM_ListedRunsPerFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
