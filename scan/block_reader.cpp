#include "block_reader.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace tolvane {

// A named pipe without a writer would hold a plain open() until one comes, where no Cancel
// reaches it; opened without waiting, it is waited on in Read() instead.
int LogFile::Open(const std::string& path) {
  if (const int error = file_.OpenForReading(path); error != 0) return error;
  platform::FileStatus status;
  if (const int error = file_.Status(status); error != 0) return error;
  if (status.type == platform::FileType::Folder) return EISDIR;
  regular_ = status.type == platform::FileType::Regular;
  id_ = status.id;
  size_ = status.size;
  return 0;
}

std::int64_t LogFile::Read(char* into, std::size_t size, const KeepWaiting& keepWaiting,
                           int& error) {
  for (;;) {
    if (!regular_) {
      if (error = WaitForBytes(keepWaiting); error != 0) return -1;
    }
    const std::int64_t got = file_.Read(into, size, error);
    if (got >= 0 || error != EAGAIN) return got;
  }
}

// A pipe read before it has bytes would give 0, the end, also when its first writer has not
// come yet: the bytes or the last writer's leaving are waited for. 0 once either came, else the
// errno value.
int LogFile::WaitForBytes(const KeepWaiting& keepWaiting) const {
  for (;;) {
    const int error = file_.WaitForBytes(kWaitSliceMs);
    if (error != ETIMEDOUT) return error;
    if (keepWaiting && !keepWaiting()) return ECANCELED;
  }
}

BlockReader::BlockReader(LogFile& file, std::size_t blockBytes, std::size_t headroom,
                         KeepWaiting keepWaiting, bool readAhead)
    : file_(file),
      blockBytes_(blockBytes),
      headroom_(headroom),
      keepWaiting_(std::move(keepWaiting)),
      memory_(std::make_unique_for_overwrite<char[]>(kSlots * (headroom + blockBytes))) {
  if (!readAhead || file.Size() <= 2 * blockBytes) return;
  try {
    thread_ = std::thread(&BlockReader::ReadAhead, this);
  } catch (const std::system_error&) {  // no thread to be had, as under a process limit
  }
}

BlockReader::~BlockReader() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  consumed_.fetch_add(1);  // wakes a reader waiting for a free slot
  consumed_.notify_one();
  thread_.join();
}

char* BlockReader::SlotData(std::size_t sequence) const {
  return memory_.get() + (sequence % kSlots) * (headroom_ + blockBytes_) + headroom_;
}

BlockReader::Block BlockReader::ReadBlock(std::size_t sequence) {
  char* const data = SlotData(sequence);
  int error = 0;
  const std::int64_t got = file_.Read(data, blockBytes_, keepWaiting_, error);
  return {data, got, got < 0 ? error : 0};
}

BlockReader::Block BlockReader::Next() {
  if (!thread_.joinable()) return ReadBlock(0);
  if (next_ > 0) {
    consumed_.store(next_);  // the block handed out before is done with
    consumed_.notify_one();
  }
  for (std::size_t produced = produced_.load(); produced <= next_; produced = produced_.load()) {
    produced_.wait(produced);
  }
  return blocks_[next_++ % kSlots];
}

void BlockReader::ReadAhead() {
  for (std::size_t sequence = 0;; ++sequence) {
    for (std::size_t consumed = consumed_.load(); !stopping_ && sequence - consumed >= kSlots;
         consumed = consumed_.load()) {
      consumed_.wait(consumed);
    }
    if (stopping_) return;
    const Block block = ReadBlock(sequence);
    blocks_[sequence % kSlots] = block;
    produced_.store(sequence + 1);
    produced_.notify_one();
    if (block.size <= 0) return;
  }
}

}  // namespace tolvane
