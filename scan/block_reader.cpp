#include "block_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace tolvane {

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

// A named pipe without a writer would hold a plain open() until one comes, where no Cancel
// reaches it; opened without waiting, it is waited on in Read() instead.
int LogFile::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return errno;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  regular_ = S_ISREG(info.st_mode);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (regular_) {
    size_ = static_cast<std::uint64_t>(info.st_size);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return 0;
}

ssize_t LogFile::Read(char* into, std::size_t size, const KeepWaiting& keepWaiting) {
  for (;;) {
    if (!regular_) {
      if (const int error = WaitForBytes(keepWaiting); error != 0) {
        errno = error;
        return -1;
      }
    }
    const ssize_t got = ::read(fd_, into, size);
    if (got >= 0 || (errno != EINTR && errno != EAGAIN)) return got;
  }
}

// A pipe read before it has bytes would give 0, the end, also when its first writer has not
// come yet; poll() waits for the bytes or for the last writer to leave. 0 once either came, else
// the errno value.
int LogFile::WaitForBytes(const KeepWaiting& keepWaiting) const {
  pollfd wanted{fd_, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&wanted, 1, kWaitSliceMs);
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return errno;
    if (ready == 0 && keepWaiting && !keepWaiting()) return ECANCELED;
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
  const ssize_t got = file_.Read(data, blockBytes_, keepWaiting_);
  return {data, got, got < 0 ? errno : 0};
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
