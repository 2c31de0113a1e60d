#include "chart_fill.h"

#include <bit>
#include <cstdint>

#include "chart_grid.h"
#include "frame_number_texts.h"
#include "model/frame_list.h"
#include "model/frame_store.h"
#include "model/result_memo.h"
#include "model/text_forms.h"

namespace tolvane {
namespace {

struct ValueBitsHash {
  std::uint64_t operator()(std::uint32_t bits) const { return bits * 0x9E3779B97F4A7C15u; }
};

}  // namespace

// The frame an entry names is found by the frame list's rule, not by reading the entry back.
//
// Telemetry repeats a few hundred distinct values per channel over millions of frames: each
// value's text is made and read by the chart once per fill, and every cell of that value gets the
// text as read.
void WriteChartRows(const FrameStore& frames, std::size_t channel, char separator, ChartGrid& chart,
                    std::size_t firstEntry) {
  FrameStore::ChannelReader values(frames, channel);
  ResultMemo<std::uint32_t, ChartGrid::CellData, ValueBitsHash> cellData;
  FrameNumberTexts entryTexts(firstEntry);
  const std::size_t entries = chart.RowCount();
  for (std::size_t entry = firstEntry; entry < entries; ++entry) {
    const float value = values.Value(FrameOfEntry(entry));
    const ChartGrid::CellData data = cellData.Get(
        std::bit_cast<std::uint32_t>(value), [&chart, value, separator](std::uint32_t) {
          char text[kValueTextMax];
          return chart.ReadCellData({text, ValueTextTo(text, value, separator)});
        });
    chart.SetCurrentRow(ChartGrid::RowOfEntry(entry));
    chart.SetCurrentColumn(1);
    chart.SetCellData(data);
    chart.SetRowLabel(entryTexts.Next());
  }
}

}  // namespace tolvane
