#include "scan/block_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

namespace tolvane {
namespace {

// The writer runs far ahead of a slow file (a small pipe read in small pieces): every block
// still reaches the file once, whole and in order, and none is overwritten while it waits.
TEST(BlockWriterTest, BlocksReachASlowFileWholeAndInOrder) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  std::string received;
  std::thread reader([&] {
    char piece[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], piece, sizeof piece)) > 0;)
      received.append(piece, static_cast<std::size_t>(got));
  });

  constexpr std::size_t kBlockBytes = 16 * 1024;
  constexpr int kBlocks = 24;
  std::string expected;
  {
    BlockWriter writer(pipeEnds[1], kBlockBytes);
    for (int block = 0; block < kBlocks; ++block) {
      const std::size_t size = kBlockBytes - static_cast<std::size_t>(block);
      std::memset(writer.Block(), 'a' + block, size);
      expected.append(size, static_cast<char>('a' + block));
      if (block + 1 < kBlocks) {
        ASSERT_TRUE(writer.HandOver(size));
      } else {
        EXPECT_EQ(writer.Finish(size), 0);
      }
    }
  }
  ::close(pipeEnds[1]);
  reader.join();
  ::close(pipeEnds[0]);
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected)
      << "first difference at byte "
      << std::mismatch(received.begin(), received.end(), expected.begin()).first - received.begin();
}

}  // namespace
}  // namespace tolvane
