#include "block_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvane {

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

int LogFile::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return errno;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return 0;
}

ssize_t LogFile::Read(char* into, std::size_t size) {
  ssize_t got;
  do {
    got = ::read(fd_, into, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

BlockReader::BlockReader(LogFile& file, std::size_t blockBytes, std::size_t headroom)
    : file_(file),
      blockBytes_(blockBytes),
      headroom_(headroom),
      memory_(std::make_unique_for_overwrite<char[]>(kSlots * (headroom + blockBytes))),
      thread_(&BlockReader::ReadAhead, this) {}

BlockReader::~BlockReader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

char* BlockReader::SlotData(std::size_t sequence) const {
  return memory_.get() + (sequence % kSlots) * (headroom_ + blockBytes_) + headroom_;
}

BlockReader::Block BlockReader::Next() {
  std::unique_lock lock(mutex_);
  if (next_ > 0) {
    consumed_ = next_;  // the block handed out before is done with
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return produced_ > next_; });
  return blocks_[next_++ % kSlots];
}

void BlockReader::ReadAhead() {
  for (std::size_t sequence = 0;; ++sequence) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || sequence - consumed_ < kSlots; });
      if (stopping_) return;
    }
    char* const data = SlotData(sequence);
    const ssize_t got = file_.Read(data, blockBytes_);
    const Block block{data, got, got < 0 ? errno : 0};
    {
      const std::lock_guard lock(mutex_);
      blocks_[sequence % kSlots] = block;
      produced_ = sequence + 1;
    }
    changed_.notify_all();
    if (got <= 0) return;
  }
}

}  // namespace tolvane
