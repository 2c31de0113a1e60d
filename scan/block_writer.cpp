/*
 * Writes a file descriptor's data in fixed-size blocks on a second thread while the caller fills
 * the next block. The caller fills Block(), then calls HandOver() for each full block and Finish()
 * for the last one. Four slots rotate by sequence number. Two atomic counters, handedOver_ on the
 * caller's side and written_ on the thread's side, stand in for a lock: each side waits on the
 * other's counter only when it has run too far ahead. The first failed write is kept in error_,
 * and every write after it is skipped.
 */
#include "block_writer.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tolvane {

BlockWriter::BlockWriter(int fd, std::size_t blockBytes)
    : fd_(fd),
      blockBytes_(blockBytes),
      memory_(std::make_unique_for_overwrite<char[]>(kSlots * blockBytes)) {}

BlockWriter::~BlockWriter() {
  if (!thread_.joinable()) return;
  // The thread reads stopping_ after it wakes, so the flag must be set before the counter moves.
  stopping_ = true;
  handedOver_.fetch_add(1);  // wakes the thread waiting for a block
  handedOver_.notify_one();
  thread_.join();
}

char* BlockWriter::SlotData(std::size_t sequence) const {
  return memory_.get() + (sequence % kSlots) * blockBytes_;
}

bool BlockWriter::HandOver(std::size_t size) {
  // Only the first hand-over tries to start the thread. If that try fails, later calls never
  // retry, and Pass writes each block itself.
  if (handedOver_ == 0) StartThread();
  Pass(size);
  const std::size_t handedOver = handedOver_.load();
  // Waiting for block handedOver - 4 frees the slot that Block() returns next. With handedOver at
  // 4, this waits until block 0 is written, so slot 0 can be filled again.
  if (handedOver >= kSlots) WaitUntilWritten(handedOver - kSlots + 1);  // Block() is free
  return error_ == 0;
}

int BlockWriter::Finish(std::size_t size) {
  Pass(size);
  // Finish needs no thread. A file finished with no earlier HandOver is written here, inside Pass.
  WaitUntilWritten(handedOver_.load());
  return error_;
}

void BlockWriter::StartThread() {
  try {
    thread_ = std::thread(&BlockWriter::WriteBehind, this);
  } catch (const std::system_error&) {  // no thread to spare: every block is written here
  }
}

void BlockWriter::Pass(std::size_t size) {
  const std::size_t sequence = handedOver_.load();
  sizes_[sequence % kSlots] = size;
  if (!thread_.joinable()) {
    WriteBlock(sequence);
    written_.store(sequence + 1);
  }
  // The count moves only after the size is stored, so the thread never reads a slot's size before
  // it is set.
  handedOver_.store(sequence + 1);
  handedOver_.notify_one();
}

void BlockWriter::WaitUntilWritten(std::size_t blocks) {
  for (std::size_t written = written_.load(); written < blocks; written = written_.load())
    written_.wait(written);
}

// After a failed write, the blocks that follow are dropped.
void BlockWriter::WriteBlock(std::size_t sequence) {
  const char* data = SlotData(sequence);
  std::size_t size = sizes_[sequence % kSlots];
  while (size > 0 && error_ == 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      // An interrupted call is tried again. Any other errno ends the loop through the error_
      // check.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void BlockWriter::WriteBehind() {
  for (std::size_t sequence = 0;; ++sequence) {
    // The thread sleeps while no block beyond `sequence` has been handed over. It writes blocks
    // strictly in order.
    for (std::size_t handedOver = handedOver_.load(); !stopping_ && handedOver == sequence;
         handedOver = handedOver_.load()) {
      handedOver_.wait(handedOver);
    }
    if (stopping_) return;
    WriteBlock(sequence);
    written_.store(sequence + 1);
    written_.notify_one();
  }
}

}  // namespace tolvane
