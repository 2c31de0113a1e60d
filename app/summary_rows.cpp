/*
 * Builds the --summary CSV: a header with three columns per channel, and one row per log. Fields
 * are joined by commas and each row ends with CR LF, so every row has as many fields as the
 * header.
 */
#include "summary_rows.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "scan/csv_rows.h"
#include "wording/names_as_utf8.h"

namespace tolvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The shortest text that reads back as the same double, "." whatever the locale.
std::string MeanText(double mean) {
  if (std::isnan(mean)) return "nan";  // as the CSV export writes it, whatever its sign
  char text[32];
  // Without a precision, to_chars gives the shortest text that reads back exactly, and 32 bytes
  // hold any double.
  return {text, std::to_chars(text, text + sizeof text, mean).ptr};
}

}  // namespace

std::string SummaryHeader() {
  std::string row = "log,frames,first_time,last_time";
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const std::string name = CsvColumnName(channel);
    for (const char* statistic : {" min", " mean", " max"}) {
      row += ',';
      row += CsvField(name + statistic);
    }
  }
  row += kLineEnd;
  return row;
}

std::string SummaryRow(const std::string& log, const LogSummary& summary) {
  std::string row = CsvField(NamesAsUtf8(log));
  for (const std::string& field : {std::to_string(summary.frames), TimeText(summary.span.First()),
                                   TimeText(summary.span.Last())}) {
    row += ',';
    row += field;
  }
  for (const ValueSummary& values : summary.channels) {
    // A channel without numbers still gives its three fields, empty, so the row keeps the header's
    // columns.
    for (const std::string& field : {values.Empty() ? "" : CsvValueText(values.Lowest()),
                                     values.Empty() ? "" : MeanText(values.Mean()),
                                     values.Empty() ? "" : CsvValueText(values.Highest())}) {
      row += ',';
      row += field;
    }
  }
  row += kLineEnd;
  return row;
}

}  // namespace tolvane
