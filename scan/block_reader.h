#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "log_position.h"
#include "platform/file_access.h"

namespace tolvane {

// Asked now and then while a read waits for bytes that have not come; false stops the wait.
using KeepWaiting = std::function<bool()>;

// An open file read from start to end; closed when it goes out of scope.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens a file for reading; a folder is refused. On failure returns the errno value, else 0.
  // Never waits: a named pipe opens before it has a writer.
  int Open(const std::string& path);

  // Bytes read, 0 at the end, -1 on failure with `error` set (ECANCELED when `keepWaiting` said
  // stop). A pipe or a device is waited on in slices of kWaitSlice, asking `keepWaiting`
  // (which may be empty) after each slice without bytes.
  std::int64_t Read(char* into, std::size_t size, const KeepWaiting& keepWaiting, int& error);

  // The file's size when it is a regular file, else 0: a pipe's or a device's is unknown.
  std::uint64_t Size() const { return size_; }

  // This file, `bytes` bytes into it.
  LogPosition PositionAt(std::uint64_t bytes) const { return {id_.device, id_.index, bytes}; }

  static constexpr int kWaitSliceMs = 50;

 private:
  int WaitForBytes(const KeepWaiting& keepWaiting) const;

  platform::File file_;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  platform::FileId id_;
};

// Reads a file on a thread of its own, a few blocks ahead of its reader, so that copying the
// bytes from the system overlaps with the work done on them. A file of a block or two (or one
// of unknown size) is simply read when asked: a thread would cost more than it saves; so is a
// file when no thread can be started, or when the caller reads many files side by side already
// (`readAhead` false). Each block has `headroom` bytes in front of it that belong to the reader
// (for bytes carried over from the block before).
class BlockReader {
 public:
  struct Block {
    char* data;
    std::int64_t size;  // bytes in the block; 0 at the end of the file; -1 on failure
    int errorNumber;    // with size -1; ECANCELED when `keepWaiting` stopped a wait
  };

  BlockReader(LogFile& file, std::size_t blockBytes, std::size_t headroom, KeepWaiting keepWaiting,
              bool readAhead = true);
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Waits for the next block and gives the previous one back for reading ahead. After the end
  // or a failure, no further call is made.
  Block Next();

 private:
  static constexpr std::size_t kSlots = 4;
  Block ReadBlock(std::size_t sequence);
  void ReadAhead();
  char* SlotData(std::size_t sequence) const;

  LogFile& file_;
  const std::size_t blockBytes_;
  const std::size_t headroom_;
  const KeepWaiting keepWaiting_;
  std::unique_ptr<char[]> memory_;
  Block blocks_[kSlots]{};

  // Counters rather than a lock: each side waits only when the other is behind, and a side
  // that is not waiting costs its partner no wake-up call.
  std::atomic<std::size_t> produced_ = 0;  // blocks read so far
  std::atomic<std::size_t> consumed_ = 0;  // blocks handed back
  std::size_t next_ = 0;                   // the block Next() hands out next
  std::atomic<bool> stopping_ = false;
  std::thread thread_;  // not started for a small file, or when no thread can be started
};

}  // namespace tolvane
