#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scan/csv_export.h"
#include "scan/scan_error.h"

namespace tolvane {

// The sentences that tell what became of a scan, its report and a CSV file, as the tool and the
// windows say them. Files are named by `shownPath`, their name as the teller shows it; the
// system's reason is its own text after a colon.

// The system's reason for `errorNumber` after a colon, or nothing for 0.
std::string SystemReason(int errorNumber);

// "1 frame", "2 frames"; "1 row", "2 rows".
std::string FrameCountText(std::size_t frames);
std::string RowCountText(std::uint64_t rows);

// Whether the teller holds the frames it reads (a window does) or writes each out and keeps none
// (the tool): running out of memory is told for what the memory was wanted for.
enum class FramesKept { Held, WrittenOut };

// What went wrong with a log or its report.
std::string ScanErrorSentence(const ScanError& error, const std::string& shownPath,
                              FramesKept kept);

// Why a CSV file was not written, or not written further; a CSV file left unwritten without a
// failure of its own tells `unfinishedBecause`. Empty when it was written.
std::string CsvFailureSentence(const CsvResult& result, const std::string& shownPath,
                               const std::string& unfinishedBecause);

// Where a CSV file was written and how many rows it holds.
std::string CsvWrittenSentence(const CsvResult& result, const std::string& shownPath);

// Where the TLM report is and how many frames it holds.
std::string ReportHoldsSentence(const std::string& shownPath, std::size_t frames);

}  // namespace tolvane
