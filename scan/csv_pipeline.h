#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "csv_rows.h"
#include "model/frame_store.h"
#include "platform/file_access.h"

namespace tolvane {

// Writes the CSV text to a file: the header, then the rows of the frames as they are added,
// numbered from 1. The frames go in chunks to two threads that take the chunks in turn: each
// formats its chunk's rows while the other writes its own, so the rows are made on two cores and
// copying them to the system overlaps with making them. Where the threads cannot be started,
// each chunk is formatted and written when it is handed over.
class CsvPipeline {
 public:
  explicit CsvPipeline(platform::File& file);
  ~CsvPipeline();  // rows not yet written are dropped
  CsvPipeline(const CsvPipeline&) = delete;
  CsvPipeline& operator=(const CsvPipeline&) = delete;

  // Adds the row of the next frame. False once a write has failed.
  bool Add(const FrameRecord& frame);

  // Adds the rows of frames `first` to `last` of `store`, which the threads read themselves: the
  // store must stay unchanged until Finish, or until the pipeline ends.
  bool AddFrames(const FrameStore& store, std::size_t first, std::size_t last);

  // Adds the rows of the frames of `store` with the `count` entries at `entries` (frame k has
  // entry k - 1), in that order. Both must stay unchanged until Finish, or until the pipeline
  // ends.
  bool AddEntries(const FrameStore& store, const std::uint32_t* entries, std::size_t count);

  // Writes the rows added so far (the header at least) and waits until they are written; rows
  // added after go on in the same file. 0, or the errno of the first failed write.
  int Flush();

  // Writes the rows still held (the header at least) and waits until everything is written. 0, or
  // the errno of the first failed write.
  int Finish();

  // The errno of the first failed write, else 0.
  int Error();

  // The rows the file holds whole, the header not counted: after a failed write, the file ends
  // with the last of them.
  std::uint64_t RowsWritten();

 private:
  static constexpr std::size_t kChunkFrames = 4096;
  static constexpr std::size_t kChunks = 4;  // chunks being filled, formatted or written
  static constexpr std::size_t kWorkers = 2;

  // Frames added one by one are copied into the chunk; frames of a store are read from there,
  // those from storeFirst on, or those of the entries listed.
  struct Chunk {
    std::size_t count = 0;
    std::uint64_t firstNumber = 1;
    const FrameStore* store = nullptr;
    std::size_t storeFirst = 0;
    const std::uint32_t* entries = nullptr;
    FrameRecord frames[kChunkFrames];
  };
  // A thread's own formatter and room for the text of one chunk (and the header before the
  // first).
  struct Worker {
    CsvRowFormatter formatter;
    std::unique_ptr<char[]> text;
    // Where the header (before the first chunk) and each row end in `text`: the pieces a failed
    // write keeps whole.
    std::unique_ptr<std::size_t[]> pieceEnds;
    std::size_t pieces = 0;
  };

  bool HandOver();
  void Work(std::size_t first, std::size_t step);
  std::size_t FormatRows(std::size_t sequence, Worker& worker);
  void FormatAndWrite(std::size_t sequence, Worker& worker);
  int WriteRows(std::size_t sequence, const Worker& worker, std::size_t size);
  void Stop();

  platform::File& file_;
  const std::string header_;
  std::unique_ptr<Chunk[]> chunks_;
  std::vector<Worker> workers_;
  std::vector<std::thread> threads_;  // none where they could not be started
  // The adding side's own records.
  bool failed_ = false;
  std::uint64_t rowsHandedOver_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handedOver_ = 0;  // chunks handed to the threads
  std::size_t written_ = 0;     // chunks written, in order
  std::size_t end_ = SIZE_MAX;  // chunks in all, once known
  int error_ = 0;
  bool stopping_ = false;
  // What the file holds, counted by the thread that writes: bytes and whole rows.
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t rowsWritten_ = 0;
};

}  // namespace tolvane
