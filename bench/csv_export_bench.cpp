// Times the CSV export of a scanned log's frames, the scan itself left out, and prints the
// seconds and the CSV's size in bytes:
//
//   csv_export_bench LOG CSV

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "scan/csv_export.h"
#include "scan/log_scan.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: csv_export_bench LOG CSV\n");
    return 2;
  }
  tolvane::FrameStore store;
  tolvane::ScanOptions options;
  options.writeReport = false;
  if (!tolvane::ScanLog(argv[1], store, options).WasLogRead()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const tolvane::CsvResult result = tolvane::ExportCsv(store, argv[2], argv[1], {});
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  if (result.outcome != tolvane::CsvResult::Outcome::Completed) {
    std::fprintf(stderr, "cannot write %s (error %d)\n", argv[2], result.errorNumber);
    return 1;
  }
  std::printf("%.6f %ju\n", seconds.count(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(argv[2])));
  return 0;
}
