#include "season.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "csv_rows.h"
#include "platform/file_access.h"

namespace tolvane {

namespace {

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The run of digits at `at`, its leading zeros skipped; `at` moves past it.
std::string_view DigitRun(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  std::size_t first = start;
  while (first + 1 < at && text[first] == '0') ++first;
  return text.substr(first, at - first);
}

// -1, 0 or 1 as `a` comes before, with or after `b` by the natural rule alone.
int NaturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::string_view x = DigitRun(a, i);
      const std::string_view y = DigitRun(b, j);
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
      continue;
    }
    const char x = Lower(a[i++]);
    const char y = Lower(b[j++]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool ByName(const SeasonLog& a, const SeasonLog& b) {
  const std::string_view x = FileName(a.path);
  const std::string_view y = FileName(b.path);
  if (x != y) return NaturalLess(x, y);
  return NaturalLess(a.path, b.path);
}

std::uint64_t FileSize(const std::string& path) {
  platform::FileStatus status;
  if (platform::PathStatus(path, status, true) != 0) return 0;
  return status.size;
}

TimeSpan SpanOf(const FrameStore& store) {
  TimeSpan span;
  for (std::size_t number = 1; number <= store.FrameCount(); ++number) span.Add(store.Time(number));
  return span;
}

// The reading of a season, shared by its threads.
class SeasonReading {
 public:
  SeasonReading(const std::vector<std::string>& paths, const SeasonOptions& options)
      : options_(options),
        logs_(paths.size()),
        runLogs_(options.writeReport ? std::make_shared<const RunLogs>(paths) : nullptr) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      logs_[i].path = paths[i];
      total_ += FileSize(paths[i]);
    }
  }

  // Reads every log on `threads` threads while this one tells the progress; false when
  // cancelled.
  bool Run(unsigned threads) {
    std::vector<std::thread> readers;
    for (unsigned t = 0; t < threads; ++t) {
      try {
        readers.emplace_back([this] { ReadLogs(); });
      } catch (const std::system_error&) {
        break;  // no more threads: those started do the work
      }
    }
    if (readers.empty()) {
      // No thread at all: the logs are read here, and the scans tell the progress.
      progressFromScans_ = true;
      ReadLogs();
    } else {
      WatchProgress(readers.size());
      for (std::thread& reader : readers) reader.join();
    }
    return !cancelled_.load();
  }

  std::vector<SeasonLog> TakeLogs() { return std::move(logs_); }

 private:
  // Takes the next log not yet taken until none is left or the season is cancelled.
  void ReadLogs() {
    for (;;) {
      const std::size_t index = next_.fetch_add(1);
      if (index >= logs_.size() || cancelled_.load()) break;
      ReadLog(logs_[index]);
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++readersDone_;
    }
    changed_.notify_all();
  }

  void ReadLog(SeasonLog& log) {
    ScanOptions options;
    options.writeReport = options_.writeReport;
    options.decimalSeparator = options_.decimalSeparator;
    options.readAhead = false;  // the logs are read side by side, one per core
    options.runLogs = runLogs_;
    std::uint64_t told = 0;
    options.progress = [this, &told](std::uint64_t bytesRead, std::uint64_t) {
      read_ += bytesRead - std::min(told, bytesRead);
      told = std::max(told, bytesRead);
      if (progressFromScans_ && options_.progress && !options_.progress(read_.load(), total_))
        cancelled_ = true;
      return !cancelled_.load();
    };
    auto store = std::make_shared<FrameStore>();
    try {
      log.result = ScanLog(log.path, *store, options);
    } catch (const std::bad_alloc&) {
      log.result = Failed({ScanError::File::Log, ScanError::Kind::OutOfMemory, log.path, ENOMEM,
                           store->FrameCount()});
      store = std::make_shared<FrameStore>();
    } catch (const std::exception&) {
      log.result = Failed({ScanError::File::Log, ScanError::Kind::CannotRead, log.path});
      store = std::make_shared<FrameStore>();
    }
    store->FitToFrames();  // of many logs, most never grow; a followed one regains its room
    log.span = SpanOf(*store);
    log.frames = std::move(store);
  }

  static ScanResult Failed(ScanError error) {
    ScanResult result;
    result.outcome = ScanResult::Outcome::LogFailed;
    result.logError = std::move(error);
    return result;
  }

  // Tells the progress every 50 ms until every reader has ended; a cancel reaches the scans at
  // their next block.
  void WatchProgress(std::size_t readers) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (readersDone_ < readers) {
      changed_.wait_for(lock, std::chrono::milliseconds(50));
      if (readersDone_ == readers) break;
      if (options_.progress && !cancelled_ && !options_.progress(read_.load(), total_))
        cancelled_ = true;
    }
  }

  const SeasonOptions& options_;
  std::vector<SeasonLog> logs_;
  std::shared_ptr<const RunLogs> runLogs_;  // no report replaces one of the season's logs
  std::uint64_t total_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> cancelled_{false};
  bool progressFromScans_ = false;  // no thread could be started
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t readersDone_ = 0;
};

}  // namespace

bool HasLogName(std::string_view name) {
  return EndsWithNoCase(name, ".txt") || EndsWithNoCase(name, ".log");
}

bool NaturalLess(std::string_view a, std::string_view b) {
  const int c = NaturalCompare(a, b);
  return c != 0 ? c < 0 : a < b;
}

std::string_view FileName(std::string_view path) {
  return path.substr(platform::FileNameStart(path));
}

FolderLogs ListFolderLogs(const std::string& folder) {
  FolderLogs found;
  std::vector<std::string> names;
  if (const int error = platform::ListFolder(folder, names); error != 0) {
    found.errorNumber = error;
    return found;
  }
  const std::string prefix =
      folder.empty() || platform::IsFolderSeparator(folder.back()) ? folder : folder + "/";
  for (const std::string& name : names) {
    if (!HasLogName(name)) continue;
    // Links are followed: a link to a log is a log, a link to anything else is left out. A log
    // that cannot be looked at or read (a dangling link, another user's file) is listed all the
    // same: its row tells why it was not read.
    const std::string path = prefix + name;
    platform::FileStatus status;
    if (platform::PathStatus(path, status, true) == 0 &&
        status.type != platform::FileType::Regular) {
      continue;
    }
    found.paths.push_back(path);
  }
  std::sort(found.paths.begin(), found.paths.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  return found;
}

bool SeasonHasTimes(const std::vector<SeasonLog>& logs) {
  bool anyRead = false;
  for (const SeasonLog& log : logs) {
    if (!log.result.WasLogRead()) continue;
    if (log.span.Empty() || !log.span.First().HasDate()) return false;
    anyRead = true;
  }
  return anyRead;
}

void OrderSeason(std::vector<SeasonLog>& logs) {
  if (!SeasonHasTimes(logs)) {
    std::stable_sort(logs.begin(), logs.end(), ByName);
    return;
  }
  std::stable_sort(logs.begin(), logs.end(), [](const SeasonLog& a, const SeasonLog& b) {
    if (a.result.WasLogRead() != b.result.WasLogRead()) return a.result.WasLogRead();
    if (!a.result.WasLogRead()) return ByName(a, b);
    if (a.span.First() != b.span.First()) return a.span.First() < b.span.First();
    return ByName(a, b);
  });
}

bool WriteSeasonCsv(const std::vector<SeasonLog>& logs, const RowsWriter& write,
                    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress) {
  constexpr std::size_t kPieceBytes = 1 << 20;
  std::uint64_t total = 0;
  for (const SeasonLog& log : logs) total += log.frames->FrameCount();
  std::string piece = "log," + CsvHeader();
  std::uint64_t done = 0;
  CsvRowFormatter rows;
  for (const SeasonLog& log : logs) {
    const std::string field = CsvField(FileName(log.path)) + ",";
    const FrameStore& frames = *log.frames;
    for (std::size_t number = 1; number <= frames.FrameCount(); ++number) {
      piece += field;
      const std::size_t at = piece.size();
      piece.resize(at + CsvRowFormatter::kRowRoom);
      piece.resize(at + rows.Format(piece.data() + at, number, frames.Frame(number)));
      ++done;
      if (piece.size() < kPieceBytes) continue;
      if (!write(piece)) return false;
      piece.clear();
      if (progress && !progress(done, total)) return false;
    }
  }
  return write(piece);
}

Season ReadSeason(const std::vector<std::string>& paths, const SeasonOptions& options) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned wanted = options.threads != 0 ? options.threads : cores;
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(wanted, paths.size()));
  SeasonReading reading(paths, options);
  Season season;
  if (!reading.Run(threads)) {
    season.cancelled = true;
    return season;
  }
  season.logs = reading.TakeLogs();
  OrderSeason(season.logs);
  return season;
}

}  // namespace tolvane
