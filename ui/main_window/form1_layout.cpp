/*
 * Builds, once, the list of every control of the main window: the fixed controls first, then four
 * controls per channel row appended for each column of the channel panel. Row controls are named
 * by channel index, and their vertical place follows from the row's position within its column.
 * The compile-time check keeps the column table matched to the channel count.
 */
#include "form1_layout.h"

#include "model/channel_table.h"

namespace tolvane {
namespace {

// The channel panel has two columns of channel rows, 16 pixels apart: button, name, value box
// and unit side by side.
struct ChannelColumn {
  int firstChannel;
  int lastChannel;
  int buttonX;
  int nameX;
  int valueX;
  int unitX;
};
constexpr ChannelColumn kChannelColumns[] = {
    {0, 3, 8, 32, 128, 184},
    {4, 10, 224, 248, 344, 400},
};
// The columns hold every channel once, in order: a channel added to the table needs a row here.
constexpr bool ColumnsHoldEveryChannel() {
  int next = 0;
  for (const ChannelColumn& column : kChannelColumns) {
    // Each column must start right after the previous column's last channel, at 0 for the first,
    // and hold at least one channel; a gap, overlap or reversed range fails the check.
    if (column.firstChannel != next || column.lastChannel < column.firstChannel) return false;
    next = column.lastChannel + 1;
  }
  // The last column must end at the final channel, so no channel is left without a row.
  return next == static_cast<int>(kChannelCount);
}
static_assert(ColumnsHoldEveryChannel(), "every channel has a row in the channel panel");

constexpr int kFirstRowY = 24;
constexpr int kRowStep = 16;

std::vector<ControlSpec> FixedControls() {
  using K = ControlKind;
  return {
      {K::Rule, "Line1", {}, {0, 0, 641, 2}, {}},
      {K::RawFrameBox, "Text3_0", {}, {8, 8, 209, 19}, {}},
      {K::PathBox, "Text3_1", {}, {224, 8, 313, 19}, {}},
      {K::FrameSelector, "Combo1", {}, {544, 8, 57, 21}, {}},
      {K::PositionIndicator, "Text2", {}, {608, 8, 33, 19}, {}},
      {K::Rule, "Line2", {}, {8, 32, 633, 2}, {}},
      {K::ChannelPanel, "Frame2", {}, {8, 40, 633, 153}, "Telemetry"},
      {K::Caption, "Label3", "Frame2", {8, 120, 41, 17}, "Status:"},
      {K::Picture, "Image1", "Frame2", {432, 16, 190, 126}, {}},
      {K::StatusBox, "Text3_2", {}, {64, 160, 121, 19}, {}},
      {K::ChartFrame, "Frame1", {}, {8, 200, 633, 321}, {}},
      {K::Chart, "MSChart1", "Frame1", {8, 16, 617, 297}, {}},
  };
}

void AddChannelRows(std::vector<ControlSpec>& controls) {
  using K = ControlKind;
  const QString panel = "Frame2";
  for (const ChannelColumn& column : kChannelColumns) {
    for (int channel = column.firstChannel; channel <= column.lastChannel; ++channel) {
      // For example, channel 6 in the second column (channels 4 to 10) is its third row: y = 24 +
      // 2 * 16 = 56.
      const int y = kFirstRowY + (channel - column.firstChannel) * kRowStep;
      const QString index = QString::number(channel);
      controls.push_back(
          {K::ChannelButton, "Option1_" + index, panel, {column.buttonX, y, 17, 17}, {}});
      controls.push_back({K::NameLabel, "Label1_" + index, panel, {column.nameX, y, 97, 17}, {}});
      controls.push_back({K::ValueBox, "Text1_" + index, panel, {column.valueX, y, 49, 19}, {}});
      controls.push_back({K::UnitLabel, "Label2_" + index, panel, {column.unitX, y, 25, 17}, {}});
    }
  }
}

}  // namespace

const std::vector<ControlSpec>& Form1Layout() {
  // The function-local static is built on the first call only, with thread-safe initialisation,
  // and the returned reference stays valid for the program's life.
  static const std::vector<ControlSpec> layout = [] {
    std::vector<ControlSpec> controls = FixedControls();
    // Rows go after the fixed controls so the panel "Frame2" comes before its children.
    AddChannelRows(controls);
    return controls;
  }();
  return layout;
}

}  // namespace tolvane
