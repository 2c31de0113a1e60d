#include "csv_pipeline.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "model/frame_list.h"
#include "output_file.h"

namespace tolvane {

CsvPipeline::CsvPipeline(platform::File& file)
    : file_(file),
      header_(CsvHeader()),
      chunks_(std::make_unique<Chunk[]>(kChunks)),
      workers_(kWorkers) {
  for (Worker& worker : workers_) {
    worker.text.reset(new char[header_.size() + kChunkFrames * CsvRowFormatter::kRowRoom]);
    worker.pieceEnds.reset(new std::size_t[1 + kChunkFrames]);
  }
  try {
    for (std::size_t first = 0; first < kWorkers; ++first)
      threads_.emplace_back(&CsvPipeline::Work, this, first, kWorkers);
  } catch (const std::system_error&) {  // no threads to spare: the chunks are done here
    Stop();
  }
}

CsvPipeline::~CsvPipeline() {
  Stop();
}

void CsvPipeline::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool CsvPipeline::Add(const FrameRecord& frame) {
  if (failed_) return false;
  Chunk& chunk = chunks_[handedOver_ % kChunks];
  chunk.frames[chunk.count++] = frame;
  if (chunk.count == kChunkFrames) failed_ = !HandOver();
  return !failed_;
}

bool CsvPipeline::AddFrames(const FrameStore& store, std::size_t first, std::size_t last) {
  if (!failed_ && chunks_[handedOver_ % kChunks].count > 0) failed_ = !HandOver();
  for (std::size_t number = first; number <= last && !failed_; number += kChunkFrames) {
    Chunk& chunk = chunks_[handedOver_ % kChunks];
    chunk.store = &store;
    chunk.storeFirst = number;
    chunk.count = std::min(kChunkFrames, last - number + 1);
    failed_ = !HandOver();
  }
  return !failed_;
}

bool CsvPipeline::AddEntries(const FrameStore& store, const std::uint32_t* entries,
                             std::size_t count) {
  if (!failed_ && chunks_[handedOver_ % kChunks].count > 0) failed_ = !HandOver();
  for (std::size_t done = 0; done < count && !failed_; done += kChunkFrames) {
    Chunk& chunk = chunks_[handedOver_ % kChunks];
    chunk.store = &store;
    chunk.entries = entries + done;
    chunk.count = std::min(kChunkFrames, count - done);
    failed_ = !HandOver();
  }
  return !failed_;
}

int CsvPipeline::Flush() {
  if (!failed_ && (chunks_[handedOver_ % kChunks].count > 0 || handedOver_ == 0)) {
    failed_ = !HandOver();
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return written_ == handedOver_ || error_ != 0; });
  return error_;
}

int CsvPipeline::Finish() {
  const int error = Flush();
  {
    const std::lock_guard lock(mutex_);
    end_ = handedOver_;
  }
  changed_.notify_all();
  return error;
}

int CsvPipeline::Error() {
  const std::lock_guard lock(mutex_);
  return error_;
}

std::uint64_t CsvPipeline::RowsWritten() {
  const std::lock_guard lock(mutex_);
  return rowsWritten_;
}

// Hands the chunk being filled over and waits until the next one is free.
bool CsvPipeline::HandOver() {
  Chunk& chunk = chunks_[handedOver_ % kChunks];
  chunk.firstNumber = rowsHandedOver_ + 1;
  rowsHandedOver_ += chunk.count;
  // error_ is read under the lock only: the threads write it.
  bool written = true;
  if (threads_.empty()) {
    const std::size_t size = FormatRows(handedOver_, workers_[0]);
    const int error = WriteRows(handedOver_, workers_[0], size);
    const std::lock_guard lock(mutex_);
    written_ = ++handedOver_;
    written = error == 0;
  } else {
    std::unique_lock lock(mutex_);
    ++handedOver_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return handedOver_ - written_ < kChunks || error_ != 0; });
    if (error_ != 0) return false;  // the next chunk may still be read
  }
  Chunk& next = chunks_[handedOver_ % kChunks];
  next.count = 0;
  next.store = nullptr;
  next.entries = nullptr;
  return written;
}

// Takes chunks first, first + step, ...
void CsvPipeline::Work(std::size_t first, std::size_t step) {
  for (std::size_t sequence = first;; sequence += step) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || sequence < handedOver_ || sequence >= end_; });
      if (stopping_ || sequence >= handedOver_) return;
    }
    FormatAndWrite(sequence, workers_[first]);
  }
}

std::size_t CsvPipeline::FormatRows(std::size_t sequence, Worker& worker) {
  const Chunk& chunk = chunks_[sequence % kChunks];
  char* const text = worker.text.get();
  std::size_t size = 0;
  worker.pieces = 0;
  if (sequence == 0) {
    size = header_.copy(text, header_.size());
    worker.pieceEnds[worker.pieces++] = size;
  }
  for (std::size_t i = 0; i < chunk.count; ++i) {
    if (chunk.entries != nullptr) {
      const std::uint64_t number = FrameOfEntry(chunk.entries[i]);
      size += worker.formatter.Format(text + size, number, chunk.store->Frame(number));
    } else {
      const std::uint64_t number = chunk.firstNumber + i;
      size += chunk.store != nullptr
                  ? worker.formatter.Format(text + size, number,
                                            chunk.store->Frame(chunk.storeFirst + i))
                  : worker.formatter.Format(text + size, number, chunk.frames[i]);
    }
    worker.pieceEnds[worker.pieces++] = size;
  }
  return size;
}

// Formats the chunk's rows, waits for the chunks before it to be written, and writes them. After
// a failed write the rows that follow are dropped.
void CsvPipeline::FormatAndWrite(std::size_t sequence, Worker& worker) {
  const std::size_t size = FormatRows(sequence, worker);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || written_ == sequence; });
  if (stopping_) return;
  if (error_ == 0) {
    lock.unlock();  // the other thread formats meanwhile
    const int error = WriteRows(sequence, worker, size);
    lock.lock();
    error_ = error;
  }
  written_ = sequence + 1;
  changed_.notify_all();
}

// Writes the chunk's text, formatted by `worker`, and counts what the file holds; the chunks before
// it are written. A write that fails part-way (a full disk, a file-size limit) leaves the file
// cut back to its last whole row, and no row without the whole header, so that it is still a
// CSV file. 0, or the errno of the write.
int CsvPipeline::WriteRows(std::size_t sequence, const Worker& worker, std::size_t size) {
  std::size_t whole = 0;
  const int error = WriteWholePieces(file_, bytesWritten_, {worker.text.get(), size},
                                     {worker.pieceEnds.get(), worker.pieces}, whole);
  const std::size_t headerPieces = worker.pieces - chunks_[sequence % kChunks].count;
  const std::lock_guard lock(mutex_);
  bytesWritten_ += whole > 0 ? worker.pieceEnds[whole - 1] : 0;
  rowsWritten_ += whole > headerPieces ? whole - headerPieces : 0;
  return error;
}

}  // namespace tolvane
