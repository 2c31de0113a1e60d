#pragma once

#include <QString>

#include "model/frame_time.h"

namespace tolvane {

// A frame's time as the windows show it: the date and time as the station wrote them
// ("2026-11-28 14:12:24.250"), with "UTC" after one converted from a zone; a time of day alone
// as written.
QString ShownTime(FrameTime time);
// "2026-11-28 14:12:24 to 14:40:02": the date of the last is left out when it is the first's.
QString TimeSpanText(FrameTime first, FrameTime last);

}  // namespace tolvane
