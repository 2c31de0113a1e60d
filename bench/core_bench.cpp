// Throughput of the scan's inner steps, finding the marker in a block of chatter (against
// glibc's memmem as the baseline), decoding one frame text and reading its line's time, and of
// formatting CSV rows.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/frame_record.h"
#include "model/frame_time.h"
#include "random_frame.h"
#include "scan/csv_export.h"
#include "scan/csv_rows.h"
#include "scan/marker_search.h"

namespace {

// 256 KiB of station chatter with one frame line every ~640 bytes, like the generated logs.
std::string ChatterBlock() {
  std::mt19937 random(3);
  std::string block;
  while (block.size() < 256 * 1024) {
    block += "2026-11-28 14:12:40 rx: signal -104 dBm, snr 11.2 dB, doppler -3.917 kHz\r\n";
    if (random() % 8 == 0)
      block += "2026-11-28 14:12:41 telemetry data:06513013401305120554239X33A\x05\xFF\r\n";
  }
  return block;
}

template <typename Find>
void CountMarkers(benchmark::State& state, Find find) {
  const std::string block = ChatterBlock();
  for (auto _ : state) {
    std::size_t count = 0;
    const char* const end = block.data() + block.size();
    // Each `find` call returns `end` when no marker is left, and the next search starts one byte
    // past the hit, so each marker is counted once and the loop ends after the last one.
    for (const char* p = find(block.data(), end); p != end; p = find(p + 1, end)) ++count;
    benchmark::DoNotOptimize(count);
  }
  // Throughput counts the whole block each iteration, at least 256 KiB per pass, whether or not a
  // marker was found.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}

void BM_FindMarker(benchmark::State& state) {
  CountMarkers(state, tolvane::FindMarker);
}

void BM_Memmem(benchmark::State& state) {
  CountMarkers(state, [](const char* begin, const char* end) {
    const void* hit =
        memmem(begin, end - begin, tolvane::kFrameMarker.data(), tolvane::kFrameMarker.size());
    // memmem gives null when there is no hit, and this maps it to `end` so it ends the loop in
    // `CountMarkers` as `FindMarker` does.
    return hit == nullptr ? end : static_cast<const char*>(hit);
  });
}

void BM_DecodeFrame(benchmark::State& state) {
  const std::string text = "06513013401305120554239X33A\x05\xFF";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tolvane::DecodeFrame(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ReadLineTime(benchmark::State& state) {
  const char* const lines[] = {"2026-11-28 14:12:41 ", "2026-11-28T14:12:41.250+02:00 ",
                               "14:12:41 "};
  // `state.range(0)` is 0, 1 or 2 from `DenseRange`, so each run times one of the three line
  // forms.
  const std::string_view line = lines[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(tolvane::ReadLineTime(line));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Frames like the generated logs' ones, a few seconds apart.
std::vector<tolvane::FrameRecord> RandomFrames(std::size_t count) {
  std::mt19937 random(5);
  std::vector<tolvane::FrameRecord> frames;
  tolvane::FrameTime time = tolvane::ReadLineTime("2026-11-28 14:12:24.250");
  for (std::size_t i = 0; i < count; ++i) {
    frames.push_back(tolvane::DecodeFrame(RandomFrameText(random)));
    // Each frame moves the time forward by 0 to just under 8 seconds, keeping the kind read from
    // the start line.
    time = tolvane::FrameTime(time.Kind(), time.Micros() + random() % 8'000'000, 3);
    frames.back().Time = time;
  }
  return frames;
}

void BM_FormatCsvRows(benchmark::State& state) {
  const std::vector<tolvane::FrameRecord> frames = RandomFrames(65536);
  // The buffer holds `kRowRoom` bytes per row, so the loop below stays inside it only if each
  // `Format` call writes no more than that.
  std::vector<char> out(frames.size() * tolvane::CsvRowFormatter::kRowRoom);
  tolvane::CsvRowFormatter formatter;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // `length` restarts at zero each iteration, so the rows overwrite the same buffer, while
    // `bytes` adds up across iterations for the byte rate.
    std::size_t length = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
      length += formatter.Format(out.data() + length, i + 1, frames[i]);
    benchmark::DoNotOptimize(out.data());
    bytes += length;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_FindMarker);
BENCHMARK(BM_Memmem);
BENCHMARK(BM_DecodeFrame);
BENCHMARK(BM_ReadLineTime)->DenseRange(0, 2);
BENCHMARK(BM_FormatCsvRows);

}  // namespace

BENCHMARK_MAIN();
