#pragma once

namespace tolvane {

// The first "telemetry data:" in [begin, end), or end when there is none. Uses the widest
// vector unit the processor offers.
const char* FindMarker(const char* begin, const char* end);

}  // namespace tolvane
