#pragma once

#include <QColor>
#include <QString>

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

}  // namespace tolvane
