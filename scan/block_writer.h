#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

namespace tolvane {

// Writes a file in blocks on a thread of its own, while its caller fills the next block, so that
// copying the bytes to the system overlaps with making them. The thread starts when the first
// block is handed over, so a file of one block needs none; where no thread can be started,
// every block is written when handed over.
class BlockWriter {
 public:
  BlockWriter(int fd, std::size_t blockBytes);
  ~BlockWriter();  // blocks not yet written are dropped
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // The block to fill, blockBytes long.
  char* Block() const { return SlotData(handedOver_); }

  // Hands the first `size` bytes of Block() over to be written; Block() is then the next one.
  // False once a write has failed.
  bool HandOver(std::size_t size);

  // The errno of the first failed write, else 0.
  int Error() const { return error_; }

  // Writes the first `size` bytes of Block() as the last block and waits until every block is
  // written. 0, or the errno of the first failed write.
  int Finish(std::size_t size);

 private:
  static constexpr std::size_t kSlots = 4;
  char* SlotData(std::size_t sequence) const;
  void StartThread();
  void Pass(std::size_t size);
  void WaitUntilWritten(std::size_t blocks);
  void WriteBlock(std::size_t sequence);
  void WriteBehind();

  const int fd_;
  const std::size_t blockBytes_;
  std::unique_ptr<char[]> memory_;
  std::size_t sizes_[kSlots]{};

  // Counters rather than a lock, as in BlockReader: each side waits only when the other is behind.
  std::atomic<std::size_t> handedOver_ = 0;
  std::atomic<std::size_t> written_ = 0;
  std::atomic<int> error_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace tolvane
