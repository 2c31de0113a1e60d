#pragma once

#include <QColor>
#include <QWidget>

#include "model/limits.h"
#include "ui/common/limit_colours.h"

namespace tolvane {

// The mark of a value box whose channel is out of limits in the frame shown: a frame around the
// box, three pixels wide, solid red or dashed yellow, drawn over the box's edge. The box's own
// fill (white, or the plotted channel's light yellow) and its bold text stay as they are inside
// it, so that a mark is never taken for the plotted channel, nor the other way round; the dashes
// tell yellow from red without its colour.
class LimitMark : public QWidget {
 public:
  // A mark over `box`, shown only while out of limits.
  explicit LimitMark(QWidget* box);

  void Show(LimitState state);
  LimitState Shown() const { return state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LimitState state_ = LimitState::Within;
};

}  // namespace tolvane
