#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <cstddef>

#include "model/limits.h"

namespace tolvane {

// The colours of limits wherever they are drawn: red, and a deep yellow that stands 4.5:1 against
// white (it writes text too), with a brighter yellow to fill marks outlined in the deep one.
const QColor& RedLimitColour();
const QColor& YellowLimitColour();
const QColor& YellowLimitFill();

// A state out of limits in words, as "red limit, too high"; empty for any other state.
QString LimitStateText(LimitState state);
// The same, briefly, after a channel's name: "yellow, too low".
QString BriefLimitStateText(LimitState state);

// What a table's cell of a value in `state` shows for `role` besides its text. Out of limits:
// the text bold in the limit's colour, an arrow pointing the way the value is out (filled for
// red, hollow for yellow, so that the state reads without its colour), and the state in words
// as the tooltip and the accessible description. Nothing within limits.
QVariant LimitCellData(LimitState state, int role);
// The same for a cell counting frames out of red (or yellow) limits, while it counts any: a dot,
// filled for red, hollow for yellow.
QVariant LimitCountData(bool red, std::size_t count, int role);

}  // namespace tolvane
