#pragma once

#include <QPen>

class QCustomPlot;

namespace tolvane {

// A plot the keyboard reaches: told to screen readers as a chart rather than a bare filler, and
// framed with a dashed line while it has the focus.
void ShowAsFocusableChart(QCustomPlot& plot);

// The line across a plot that marks the chosen frame.
QPen MarkedFramePen();

}  // namespace tolvane
