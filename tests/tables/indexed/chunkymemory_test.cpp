// Tests of the chunked store: sizes, appending through the buffer (one
// flush when the buffer is full and one at the end, blocks larger than the
// buffer in order), sequential runs, random chunks, the file's removal, and
// chunks beyond 2 GiB of a sparse store file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tables/indexed/chunkymemory.h"
#include "tests/removetree.h"

namespace chunkymemory_test {

// The stores' temporary files go to a fresh folder of the test's own.
class ChunkyMemoryTest : public testing::Test {
protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    if (t) saved = t;
    hadTmp = t != nullptr;
    char pattern[] = "/tmp/chunky_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(testfiles::removeTree(dir)) << dir;
  }
  std::string dir, saved;
  bool hadTmp = false;
};

// Chunk k of size n: its number in its first 4 bytes, then a byte pattern.
std::vector<unsigned char> chunk(int k, int n) {
  std::vector<unsigned char> c(static_cast<size_t>(n));
  std::memcpy(c.data(), &k, 4);
  for (int i = 4; i < n; ++i) c[static_cast<size_t>(i)] = static_cast<unsigned char>(k * 7 + i);
  return c;
}

bool isChunk(const void* p, int k, int n) { return p && std::memcmp(p, chunk(k, n).data(), static_cast<size_t>(n)) == 0; }

long long sizeOnDisk(const KivString& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

TEST_F(ChunkyMemoryTest, SetSizes) {
  struct Case {
    int chunk, buffer;
    bool ok;
  } cases[] = {{192, 1920000, true}, {192, 1000, false}, {192, 192, false}, {0, 100, false},
               {-1, 100, false},     {4, 8, true},       {192, 0, false},   {8, 4, false}};
  for (const Case& c : cases) {
    ChunkyMemory m;
    EXPECT_EQ(m.setSizes(c.chunk, c.buffer), c.ok) << c.chunk << " " << c.buffer;
    if (c.ok) {
      EXPECT_EQ(m.chunkSize, c.chunk);
      EXPECT_EQ(m.bufferSize, c.buffer);
      EXPECT_EQ(m.cursor, 0);
      EXPECT_EQ(m.buffer.length(), 0);
    }
  }
}

TEST_F(ChunkyMemoryTest, NothingWithoutFiles) {
  ChunkyMemory m;
  EXPECT_TRUE(m.fileName.isNull());
  EXPECT_EQ(m.chunkSize, 1);
  ASSERT_TRUE(m.setSizes(4, 16));
  const unsigned char bytes[4] = {1, 2, 3, 4};
  EXPECT_FALSE(m.writeChunks(1, bytes));
  EXPECT_FALSE(m.writeEnd());
  EXPECT_FALSE(m.readBegin());
  EXPECT_FALSE(m.readEnd());
  EXPECT_EQ(m.readNextChunk(), nullptr);
  EXPECT_EQ(m.readChunk(0), nullptr);
  EXPECT_FALSE(m.readFrom(0, 1));
  const int idx[1] = {0};
  EXPECT_FALSE(m.readChunks(1, idx));
}

TEST_F(ChunkyMemoryTest, TenThousandAndOneChunksOneAtATime) {
  const int n = 192;
  ChunkyMemory m;
  ASSERT_TRUE(m.setSizes(n, 1920000));
  ASSERT_TRUE(m.writeBegin());
  ASSERT_FALSE(m.fileName.isNull());
  for (int k = 0; k < 10000; ++k) ASSERT_TRUE(m.writeChunks(1, chunk(k, n).data()));
  EXPECT_EQ(sizeOnDisk(m.fileName), 0);  // a full buffer, not yet written
  ASSERT_TRUE(m.writeChunks(1, chunk(10000, n).data()));
  EXPECT_EQ(m.buffer.length(), n);  // the buffer went out once
  ASSERT_TRUE(m.writeEnd());
  EXPECT_EQ(sizeOnDisk(m.fileName), 10001LL * n);
  EXPECT_FALSE(m.writeEnd());

  ASSERT_TRUE(m.readBegin());
  ASSERT_TRUE(m.readFrom(0, -1));
  int count = 0;
  while (const void* p = m.readNextChunk()) {
    ASSERT_TRUE(isChunk(p, count, n)) << count;
    ++count;
  }
  EXPECT_EQ(count, 10001);
  EXPECT_EQ(m.readNextChunk(), nullptr);

  // A run from the middle, and random chunks in the order asked.
  ASSERT_TRUE(m.readFrom(9998, -1));
  EXPECT_TRUE(isChunk(m.readNextChunk(), 9998, n));
  EXPECT_TRUE(isChunk(m.readNextChunk(), 9999, n));
  EXPECT_TRUE(isChunk(m.readNextChunk(), 10000, n));
  EXPECT_EQ(m.readNextChunk(), nullptr);
  const int idx[2] = {7, 3};
  ASSERT_TRUE(m.readChunks(2, idx));
  EXPECT_TRUE(isChunk(m.readNextChunk(), 7, n));
  EXPECT_TRUE(isChunk(m.readNextChunk(), 3, n));
  EXPECT_TRUE(isChunk(m.readChunk(10000), 10000, n));
  EXPECT_TRUE(isChunk(m.readChunk(0), 0, n));
  EXPECT_EQ(m.readChunk(10001), nullptr);
  const int past[1] = {10001};
  EXPECT_FALSE(m.readChunks(1, past));
  // Nothing of a failed request is handed out, not even the chunks read
  // before the one that failed.
  const int partly[3] = {1, 0, 10001};
  EXPECT_FALSE(m.readChunks(3, partly));
  EXPECT_EQ(m.readNextChunk(), nullptr);
  EXPECT_TRUE(m.readEnd());
  EXPECT_FALSE(m.readEnd());
}

TEST_F(ChunkyMemoryTest, LargeBlocksKeepTheirPlace) {
  const int n = 8;
  ChunkyMemory m;
  ASSERT_TRUE(m.setSizes(n, 4 * n));
  ASSERT_TRUE(m.writeBegin());
  std::vector<unsigned char> block;
  for (int k = 2; k < 12; ++k) {
    std::vector<unsigned char> c = chunk(k, n);
    block.insert(block.end(), c.begin(), c.end());
  }
  ASSERT_TRUE(m.writeChunks(1, chunk(0, n).data()));
  ASSERT_TRUE(m.writeChunks(1, chunk(1, n).data()));
  ASSERT_TRUE(m.writeChunks(10, block.data()));  // larger than the buffer
  ASSERT_TRUE(m.writeChunks(1, chunk(12, n).data()));
  std::vector<unsigned char> three;
  for (int k = 13; k < 16; ++k) {
    std::vector<unsigned char> c = chunk(k, n);
    three.insert(three.end(), c.begin(), c.end());
  }
  ASSERT_TRUE(m.writeChunks(3, three.data()));  // fills the buffer after one chunk
  ASSERT_TRUE(m.writeChunks(0, nullptr));
  ASSERT_TRUE(m.writeEnd());
  ASSERT_TRUE(m.readBegin());
  ASSERT_TRUE(m.readFrom(0, -1));
  for (int k = 0; k < 16; ++k) EXPECT_TRUE(isChunk(m.readNextChunk(), k, n)) << k;
  EXPECT_EQ(m.readNextChunk(), nullptr);
  // A count: at most one buffer.
  ASSERT_TRUE(m.readFrom(1, 2));
  EXPECT_EQ(m.buffer.length(), 2 * n);
  ASSERT_TRUE(m.readFrom(1, 100));
  EXPECT_EQ(m.buffer.length(), 4 * n);
  EXPECT_FALSE(m.readFrom(16, 1));
  EXPECT_FALSE(m.readFrom(-1, 1));
  const int tooMany[5] = {0, 1, 2, 3, 4};
  EXPECT_FALSE(m.readChunks(5, tooMany));
}

TEST_F(ChunkyMemoryTest, TheFileGoesWithTheStore) {
  KivString first, second;
  {
    ChunkyMemory m;
    ASSERT_TRUE(m.setSizes(4, 8));
    ASSERT_TRUE(m.writeBegin());
    first = m.fileName;
    ASSERT_TRUE(m.writeBegin());  // begun again: the first file goes
    second = m.fileName;
    EXPECT_FALSE(first == second);
    EXPECT_EQ(sizeOnDisk(first), -1);
    ASSERT_TRUE(m.writeChunks(1, chunk(0, 4).data()));
    ASSERT_TRUE(m.writeEnd());
    ASSERT_TRUE(m.readBegin());
    const char* name = std::strrchr(second.c_str(), '/');
    ASSERT_TRUE(name);
    EXPECT_EQ(std::string(name + 1, 3), "tmp");
    EXPECT_EQ(std::string(second.c_str(), static_cast<size_t>(name - second.c_str())), dir);
    EXPECT_EQ(sizeOnDisk(second), 4);
  }
  EXPECT_EQ(sizeOnDisk(second), -1);
}

// Chunk positions are 64-bit: a chunk 3 GiB into a sparse store file.
TEST_F(ChunkyMemoryTest, ChunksBeyondTwoGibibytes) {
  const int n = 192;
  ChunkyMemory m;
  ASSERT_TRUE(m.setSizes(n, 10 * n));
  ASSERT_TRUE(m.writeBegin());
  ASSERT_TRUE(m.writeChunks(1, chunk(0, n).data()));
  ASSERT_TRUE(m.writeEnd());
  const int far = static_cast<int>((3LL << 30) / n);
  FILE* f = std::fopen(m.fileName.c_str(), "r+b");
  ASSERT_TRUE(f);
  ASSERT_EQ(fseeko(f, static_cast<off_t>(far) * n, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(chunk(far, n).data(), 1, n, f), static_cast<size_t>(n));
  std::fclose(f);
  ASSERT_TRUE(m.readBegin());
  EXPECT_TRUE(isChunk(m.readChunk(far), far, n));
  const int idx[2] = {far, 0};
  ASSERT_TRUE(m.readChunks(2, idx));
  EXPECT_TRUE(isChunk(m.readNextChunk(), far, n));
  EXPECT_TRUE(isChunk(m.readNextChunk(), 0, n));
  ASSERT_TRUE(m.readFrom(far, -1));
  EXPECT_TRUE(isChunk(m.readNextChunk(), far, n));
  EXPECT_EQ(m.readNextChunk(), nullptr);
}

}  // namespace chunkymemory_test
