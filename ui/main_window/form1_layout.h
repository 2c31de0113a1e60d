#pragma once

#include <QRect>
#include <QString>
#include <vector>

namespace tolvane {

// What a control of the main window is; the window makes and sets up each kind the same way.
enum class ControlKind {
  Rule,
  RawFrameBox,
  PathBox,
  FrameSelector,
  PositionIndicator,
  StatusBox,
  ChannelPanel,
  ChartFrame,
  Chart,
  ChannelButton,
  NameLabel,
  ValueBox,
  UnitLabel,
  Caption,
  Picture,
};

// One control: its object name, the control it stands in (empty: the window's client area), its
// place in pixels at 96 dpi relative to that parent, and its fixed caption if any.
struct ControlSpec {
  ControlKind kind;
  QString name;
  QString parent;
  QRect geometry;
  QString text;
};

// The main window's client area below the menu bar: the controls with the same 8-pixel margin
// they keep on the left and at the top.
inline constexpr int kForm1ClientWidth = 649;
inline constexpr int kForm1ClientHeight = 529;

// Every control of the main window, parents before their children.
const std::vector<ControlSpec>& Form1Layout();

}  // namespace tolvane
