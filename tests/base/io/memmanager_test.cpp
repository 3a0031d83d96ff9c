// Tests of the fixed-size block pool: reuse through the free list, slab
// growth, block separation and refused sizes.
#include "base/io/memmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace memmanager_test {

TEST(MemoryManager, FreedBlockIsHandedOutNext) {
  MemoryManager pool(4, 16);
  void* a = pool.getmem();
  ASSERT_NE(a, nullptr);
  void* b = pool.getmem();
  pool.freemem(a);
  EXPECT_EQ(pool.getmem(), a);
  pool.freemem(b);
  EXPECT_EQ(pool.getmem(), b);
}

TEST(MemoryManager, BlocksOfOneSlabAreAStrideApart) {
  MemoryManager pool(3, 24);
  char* a = static_cast<char*>(pool.getmem());
  char* b = static_cast<char*>(pool.getmem());
  char* c = static_cast<char*>(pool.getmem());
  EXPECT_EQ(b - a, 32);
  EXPECT_EQ(c - b, 32);
}

TEST(MemoryManager, OneBlockPerSlabGivesDistinctBlocksThatHoldTheirBytes) {
  MemoryManager pool(1, 40);
  std::vector<unsigned char*> blocks;
  std::set<void*> seen;
  for (int i = 0; i < 50; ++i) {
    auto* p = static_cast<unsigned char*>(pool.getmem());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(seen.insert(p).second);
    std::memset(p, i, 40);  // the whole user area belongs to the caller
    blocks.push_back(p);
  }
  for (int i = 0; i < 50; ++i)
    for (int k = 0; k < 40; ++k) ASSERT_EQ(blocks[i][k], i);
  // Freed in any order, every block comes back before a new slab is made.
  for (int i = 0; i < 50; i += 2) pool.freemem(blocks[i]);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(seen.count(pool.getmem()), 1u);
  EXPECT_EQ(seen.count(pool.getmem()), 0u);
}

TEST(MemoryManager, NullIsIgnoredByFreemem) {
  MemoryManager pool(2, 8);
  pool.freemem(nullptr);
  void* a = pool.getmem();
  void* b = pool.getmem();
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_NE(a, b);
}

TEST(MemoryManager, UnusableSizesGiveNull) {
  struct Case { int blocks, size; } cases[] = {{0, 16}, {-3, 16}, {4, -1}, {4, 2147483647}};
  for (const auto& c : cases) {
    MemoryManager pool(c.blocks, c.size);
    EXPECT_EQ(pool.getmem(), nullptr) << c.blocks << " x " << c.size;
    EXPECT_FALSE(pool.fill_list());
  }
}

TEST(MemoryManager, ZeroByteBlocksStillDiffer) {
  MemoryManager pool(2, 0);
  void* a = pool.getmem();
  void* b = pool.getmem();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
}

}  // namespace memmanager_test
