#pragma once

// tolvane-tlm --summary: one CSV row per log, its frames, times and each channel's lowest,
// mean and highest value.

#include <string>

#include "model/value_summary.h"

namespace tolvane {

// The header row, CRLF-terminated:
//
//     log,frames,first_time,last_time,Battery 1 [V] min,Battery 1 [V] mean,Battery 1 [V] max,...
//
// with three columns for each channel in table order, named after its CSV column.
std::string SummaryHeader();

// The row of `log`, CRLF-terminated: the lowest and highest value as the CSV export writes
// values, the mean as the shortest text that reads back as the same double; all three empty
// for a channel without a number.
std::string SummaryRow(const std::string& log, const LogSummary& summary);

}  // namespace tolvane
