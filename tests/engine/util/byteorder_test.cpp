// Tests of the big-endian descriptor reads and writes: single scalars of
// 2, 4 and 8 bytes, arrays reversed in place in a buffer of exactly their
// size, the index entries, and the short-read messages.
#include "engine/util/byteorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"

namespace byteorder_test {

using Bytes = std::vector<unsigned char>;

// A descriptor positioned at the start of a temporary file holding bytes.
class ByteorderTest : public testshell::ShellOutputTest {
protected:
  // The descriptor belongs to the stream kept in files, so a test must not close it itself. A test
  // may call this more than once; earlier descriptors stay open until TearDown.
  int source(const Bytes& bytes) {
    FILE* f = std::tmpfile();
    files.push_back(f);
    // An empty vector may give a null data pointer, so nothing is written for it and the file
    // stays empty.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    // The reads under test go through the descriptor and bypass the stream's buffer, so the bytes
    // must be in the file before the offset is set back to 0.
    std::fflush(f);
    std::rewind(f);
    lseek(fileno(f), 0, SEEK_SET);
    return fileno(f);
  }
  void TearDown() override {
    for (FILE* f : files) std::fclose(f);
    testshell::ShellOutputTest::TearDown();
  }
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    // gErrors outlives a single test, and clearing it after the base start-up also drops whatever
    // was reported there.
    gErrors.clear();
  }
  // The errors reported since the last call.
  std::string lastError() {
    std::string e = gErrors;
    gErrors.clear();
    return e;
  }
  std::vector<FILE*> files;
};

TEST_F(ByteorderTest, VkrdReversesScalarsOfEachWidth) {
  // Three values lie back to back, and each read continues where the one before ended, so the
  // widths must be read in the order 4, 2, 8. The first four bytes are 0x00013035, which is 65536
  // + 12341 = 77877.
  int fd = source({0x00, 0x01, 0x30, 0x35, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x01, 0x00});
  int32_t v4 = 0;
  ASSERT_EQ(vkrd(fd, &v4, 4), 1);
  EXPECT_EQ(v4, 77877);
  int16_t v2 = 0;
  ASSERT_EQ(vkrd(fd, &v2, 2), 1);
  EXPECT_EQ(v2, 0x0102);
  int64_t v8 = 0;
  ASSERT_EQ(vkrd(fd, &v8, 8), 1);
  EXPECT_EQ(v8, 256);
}

TEST_F(ByteorderTest, VkrdShortReadLeavesDestinationAndSaysNothing) {
  int fd = source({0x00, 0x01, 0x30});
  // A nonzero start value shows whether any of the three available bytes reached the destination.
  int32_t v = 12345;
  EXPECT_EQ(vkrd(fd, &v, 4), 0);
  EXPECT_EQ(v, 12345);
  EXPECT_EQ(lastError(), "");
}

TEST_F(ByteorderTest, VkwrWritesBigEndian) {
  FILE* f = std::tmpfile();
  files.push_back(f);
  int fd = fileno(f);
  int16_t v2 = 0x0102;
  // Unlike vkrd, which answers 1, vkwr answers the number of bytes written.
  EXPECT_EQ(vkwr(fd, &v2, 2), 2);
  int64_t v8 = 0x0102030405060708LL;
  EXPECT_EQ(vkwr(fd, &v8, 8), 8);
  // Writing and reading share one file offset, which stands at 10 after the two writes.
  lseek(fd, 0, SEEK_SET);
  unsigned char got[10] = {0};
  ASSERT_EQ(read(fd, got, 10), 10);
  const unsigned char want[10] = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(memcmp(got, want, 10), 0);
  // And back through vkrd.
  lseek(fd, 2, SEEK_SET);
  // Offset 2 skips the 2-byte value, so this reads just the eight bytes of v8.
  int64_t back = 0;
  ASSERT_EQ(vkrd(fd, &back, 8), 1);
  EXPECT_EQ(back, v8);
}

struct ChunkCase {
  int elementSize;
  Bytes in;
  Bytes out;
};

// Each element is reversed over its whole width, also 8-byte elements, in
// a buffer of exactly the byte count (the sanitizer build sees any write
// beyond it).
TEST_F(ByteorderTest, VkrdChunkReversesEveryElementInPlace) {
  // Widths 0 and 1 leave the bytes as they are. For the others the buffer holds whole elements:
  // width 3 turns 1 2 3 4 5 6 into 3 2 1 6 5 4. Reversed bytes are native values on a
  // little-endian host only.
  const ChunkCase cases[] = {
      {0, {1, 2, 3}, {1, 2, 3}},
      {1, {1, 2, 3}, {1, 2, 3}},
      {2, {0x00, 0x05, 0x00, 0x07}, {0x05, 0x00, 0x07, 0x00}},
      {3, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
      {6, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}},
      {8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {5, 4, 3, 2, 1, 10, 9, 8, 7, 6}},
  };
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(c.elementSize);
    int fd = source(c.in);
    // The filler 0xAA occurs in no expected result, so a byte left unwritten fails the comparison.
    Bytes* buffer = new Bytes(c.in.size(), 0xAA);
    ASSERT_EQ(vkrdChunk(fd, buffer->data(), c.elementSize, c.in.size()), 1);
    EXPECT_EQ(*buffer, c.out);
    delete buffer;
  }
}

TEST_F(ByteorderTest, VkrdChunkGivesNativeValues) {
  int fd = source({0x00, 0x05, 0x00, 0x07});
  int16_t v[2];
  // The last argument counts bytes, not elements: 4 bytes here make two 2-byte values.
  ASSERT_EQ(vkrdChunk(fd, v, 2, sizeof v), 1);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], 7);
  // The second value is negative, -2 in two's complement, so a lost high byte or sign would show.
  fd = source({0, 0, 0, 0, 0, 0, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE});
  int64_t w[2];
  ASSERT_EQ(vkrdChunk(fd, w, 8, sizeof w), 1);
  EXPECT_EQ(w[0], 256);
  EXPECT_EQ(w[1], -2);
}

struct ShortCase {
  int elementSize;
  const char* message;
};

TEST_F(ByteorderTest, VkrdChunkReportsShortReadsPerSizeClass) {
  // The message number tells the size classes apart: 4 and 8 share 1844, while 6 and 3 each have
  // their own.
  const ShortCase cases[] = {
      {1, "[1840] could only read 3[of 12] bytes"},
      {2, "[1842] could only read 3[of 12] bytes"},
      {4, "[1844] could only read 3[of 12] bytes"},
      {8, "[1844] could only read 3[of 12] bytes"},
      {6, "[1846] could only read 3[of 12] bytes"},
      {3, "[1848] could only read 3[of 12] bytes"},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.elementSize);
    int fd = source({1, 2, 3});
    unsigned char buffer[12];
    EXPECT_EQ(vkrdChunk(fd, buffer, c.elementSize, 12), 0);
    EXPECT_NE(lastError().find(c.message), std::string::npos) << lastError();
  }
}

TEST_F(ByteorderTest, VkrdChunkInterruptedSaysSo) {
  // The two bytes are also too few for the 8 requested, yet with the flag set the report must be
  // the interruption.
  sh->userInterrupt = 1;
  int fd = source({1, 2});
  unsigned char buffer[8];
  EXPECT_EQ(vkrdChunk(fd, buffer, 4, 8), 0);
  EXPECT_NE(lastError().find("[1843] Interrupted"), std::string::npos) << lastError();
  sh->userInterrupt = 0;
}

TEST_F(ByteorderTest, IndexEntries) {
  // The 18 bytes are one 12-byte entry (8 + 4) followed by one 6-byte entry (4 + 2), so a further
  // read finds 0 bytes.
  int fd = source({0, 0, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0, 0, 0x01, 0x02, 0x00, 0x03});
  int64_t v8 = 0;
  int32_t v4 = 0;
  ASSERT_EQ(vkrdChunk84(fd, &v8, &v4), 1);
  EXPECT_EQ(v8, 256);
  EXPECT_EQ(v4, 16);
  int32_t w4 = 0;
  int16_t w2 = 0;
  ASSERT_EQ(vkrdChunk42(fd, &w4, &w2), 1);
  EXPECT_EQ(w4, 0x0102);
  EXPECT_EQ(w2, 3);
  EXPECT_EQ(vkrdChunk42(fd, &w4, &w2), 0);
  EXPECT_NE(lastError().find("[1838] could only read 0[of 6] bytes"), std::string::npos)
      << lastError();
  fd = source({1, 2, 3, 4, 5});
  EXPECT_EQ(vkrdChunk84(fd, &v8, &v4), 0);
  EXPECT_NE(lastError().find("[1838] could only read 5[of 12] bytes"), std::string::npos);
}

}  // namespace byteorder_test
