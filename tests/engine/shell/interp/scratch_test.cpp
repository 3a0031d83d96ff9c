// Tests of the scratch area: alignment and packing of the bump allocator,
// release by bfree, extra chunks and their limit, the overflow messages,
// scratch and heap matrices, and the pointer helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace scratch_test {

using ::testing::HasSubstr;

// These tests drive the shell's scratch allocator through its public calls and check both the
// returned pointers and the bookkeeping in sh: scratchTop, the chunk arrays and noMemory. Each
// test starts from a fresh shell with a 1024-byte main area, so a handful of small requests fills
// it and moves on to extra chunks. Failures are forced with vkAllocFailAfter, and messages are
// read by capturing stderr around the call. Many expected offsets depend on the exact sequence of
// earlier requests in the same test, so inserting or reordering one shifts the later numbers.
const long kMain = 1024;  // a small main area keeps the chunks cheap

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

class ScratchTest : public ::testing::Test {
protected:
  // BufferSpace must be set before itScratch, which takes the size of the main area from it. The
  // stores for logicals and integers are allocated by hand because setWarn writes into valo and
  // one test takes an address inside vaii.
  void SetUp() override {
    ASSERT_EQ(createShell(), 1);
    sh->valo = static_cast<S_VALO*>(calloc(VK_SCALAR_STORE, sizeof(S_VALO)));
    sh->vaii = static_cast<S_VAII*>(calloc(VK_SCALAR_STORE, sizeof(S_VAII)));
    sh->BufferSpace = kMain;
    ASSERT_EQ(itScratch(), 1);
  }
  void TearDown() override {
    // Cancels a failure that a test armed but did not reach, so that it cannot hit the next test's
    // setup.
    vkAllocFailAfter(0);
    deleteShell();
  }

  // The logical l_warn, entered in the name table with the given value.
  static void setWarn(bool on) {
    // The entry is made on the first call only; later calls in the same test find it and just
    // change the value. The index i ties the two together: the name table entry refers to the slot
    // of valo that holds the name and the value.
    if (fnimna("l_warn", nullptr) != WD_LOGICAL) {
      int i = sh->nLogicals++;
      strcpy(sh->valo[i].name, "l_warn");
      ASSERT_EQ(ieimshob(fnimshob("l_warn"), sh->valo[i].name, WD_LOGICAL, i), 1);
    }
    static_cast<S_VALO*>(fnimnaValue("l_warn", nullptr))->value = on;
  }

  // One past the last byte of the main area, so this address itself no longer belongs to it.
  static char* mainEnd() { return sh->scratch + kMain; }
};

// Offsets from the start: a at 0, b at 8, c at 9, d at 10. That leaves 11 bytes in use, so e is
// rounded up to 16 and the cursor ends at 19.
TEST_F(ScratchTest, AlignedAndUnalignedRequestsPack) {
  char* a = static_cast<char*>(banew(1));
  char* b = static_cast<char*>(banew(1));
  EXPECT_EQ(a, sh->scratch);
  EXPECT_EQ(b - a, 8);
  char* c = static_cast<char*>(bunew(1));
  char* d = static_cast<char*>(bunew(1));
  EXPECT_EQ(d - c, 1);
  EXPECT_EQ(c - b, 1);  // bunew does not round
  char* e = static_cast<char*>(banew(3));
  EXPECT_EQ(addr(e) % 8, 0u);
  EXPECT_EQ(e - a, 16);  // rounded up past the three loose bytes
  EXPECT_EQ(sh->scratchTop, e + 3);
}

TEST_F(ScratchTest, StringsAreTerminatedAndZeroedSpaceIsZero) {
  char* s = bsnew(5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s[5], 0);
  // Five characters plus the terminating zero take six bytes.
  EXPECT_EQ(sh->scratchTop, s + 6);
  EXPECT_EQ(bfree(s), 1);
  // Dirties the bytes that the next request will get again after bfree; otherwise banew0 could
  // pass on memory that happened to be zero already.
  memset(bunew(64), 0xAB, 64);
  EXPECT_EQ(bfree(s), 1);
  unsigned char* z = static_cast<unsigned char*>(banew0(64));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 64; i++) ASSERT_EQ(z[i], 0) << i;
  EXPECT_EQ(banew0(0), nullptr);
}

TEST_F(ScratchTest, BfreeReleasesEverythingTakenAfterThePointer) {
  void* a = banew(16);
  void* b = banew(100);
  banew(200);
  // The cursor goes back to b, which drops the 200-byte block behind it too; there is no release
  // of a single block in the middle.
  EXPECT_EQ(bfree(b), 1);
  EXPECT_EQ(banew(8), b);
  EXPECT_EQ(bfree(a), 1);
  EXPECT_EQ(banew(1), a);
}

TEST_F(ScratchTest, MainAreaTakesOnlyWhatFitsBelowItsEnd) {
  // cursor - base + n must stay below the size: 1023 bytes fit, 1024 not.
  EXPECT_EQ(bunew(kMain - 1), sh->scratch);
  EXPECT_EQ(sh->nScratchChunks, 0);
  EXPECT_EQ(bfree(sh->scratch), 1);
  void* p = bunew(kMain);
  EXPECT_NE(p, sh->scratch);
  EXPECT_EQ(sh->nScratchChunks, 1);
  EXPECT_EQ(sh->scratchChunk[0], p);
  // A request that went to a chunk leaves the main cursor where it was.
  EXPECT_EQ(sh->scratchTop, sh->scratch);
}

TEST_F(ScratchTest, FullMainAreaContinuesInTheLastChunk) {
  bunew(kMain - 1);
  char* c1 = static_cast<char*>(banew(100));
  ASSERT_EQ(sh->nScratchChunks, 1);
  EXPECT_EQ(c1, sh->scratchChunk[0]);
  EXPECT_EQ(sh->scratchChunkSize[0], kMain);  // at least the main size
  EXPECT_EQ(sh->scratchChunkUsed[0], 100);
  char* c2 = static_cast<char*>(banew(10));
  EXPECT_EQ(c2, c1 + 104);  // the chunk's used part rounded to 8
  EXPECT_EQ(sh->scratchChunkUsed[0], 114);
  char* c3 = static_cast<char*>(bunew(3));
  EXPECT_EQ(c3, c1 + 114);
  // An aligned request must leave 8 bytes of the main size free.
  sh->scratchChunkUsed[0] = kMain - 8 - 4;
  // The used part of 1012 is rounded to 1016 and the four bytes end at 1020. One more aligned byte
  // would have to start at 1024, outside the chunk, so the next request opens a second one.
  char* c4 = static_cast<char*>(banew(4));
  EXPECT_EQ(c4, c1 + kMain - 8);
  EXPECT_EQ(banew(1), sh->scratchChunk[1]);
  // An unaligned one may fill the chunk.
  sh->scratchChunkUsed[1] = kMain - 4;
  // 1020 + 4 is exactly 1024: unlike the main area, a chunk may be used up to its last byte.
  EXPECT_EQ(bunew(4), sh->scratchChunk[1] + kMain - 4);
  EXPECT_EQ(sh->nScratchChunks, 2);
}

TEST_F(ScratchTest, LargeRequestGetsAChunkOfExactlyItsSizeWithAWarning) {
  setWarn(true);
  testing::internal::CaptureStderr();
  void* big = banew(3 * 1048576 + 5);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(big, nullptr);
  // The size is told in whole megabytes, so the five extra bytes do not show.
  EXPECT_EQ(err, " Warning> increasing buffer space by 3Mb\n");
  EXPECT_EQ(sh->scratchChunkSize[0], 3 * 1048576 + 5);
  EXPECT_EQ(sh->noMemory, 0);
  setWarn(false);
  testing::internal::CaptureStderr();
  banew(2 * kMain);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sh->nScratchChunks, 2);
}

TEST_F(ScratchTest, The101stChunkIsRefused) {
  // The message ends with the command line being run, which it takes from rawLine.
  sh->rawLine = strdup("show everything");
  // 1024 bytes are one too many for the main area and fill a chunk of the minimum size, so each
  // request costs one chunk.
  for (int i = 0; i < 100; i++) ASSERT_NE(banew(kMain), nullptr) << i;
  EXPECT_EQ(sh->nScratchChunks, 100);
  testing::internal::CaptureStderr();
  EXPECT_EQ(banew(kMain), nullptr);
  EXPECT_EQ(bunew(kMain), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("[2759] out of extra chunks of buffer space (max number "
                             "of them= 100) in show everything"));
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(sh->nScratchChunks, 100);
  // The command loop's release makes room again.
  freeScratchChunks(10);
  EXPECT_EQ(sh->nScratchChunks, 10);
  EXPECT_NE(banew(kMain), nullptr);
  EXPECT_EQ(sh->nScratchChunks, 11);
}

TEST_F(ScratchTest, FailedChunkAllocationIsReported) {
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(banew(2 * kMain), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("*** NO MORE MEMORY, COMMAND FAILED *** while "
                             "NEW(char) in ../vkts:"));
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(sh->nScratchChunks, 0);
  // The armed failure strikes once. The same request then succeeds and leaves noMemory at 0 again.
  EXPECT_NE(banew(2 * kMain), nullptr);
  EXPECT_EQ(sh->noMemory, 0);
}

TEST_F(ScratchTest, BfreeInChunksAndOfForeignPointers) {
  banew(kMain - 8);
  char* c = static_cast<char*>(banew(64));
  banew(64);
  testing::internal::CaptureStderr();
  // The pointer need not be the start of a block: the used part is simply cut to 8 bytes, from
  // 128.
  EXPECT_EQ(bfree(c + 8), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sh->scratchChunkUsed[0], 8);
  EXPECT_EQ(sh->nScratchChunks, 1);  // the chunk stays
  // This is exactly the main cursor, 1016 bytes in, which is still accepted.
  EXPECT_EQ(bfree(mainEnd() - 8), 1);  // main area: the chunk is untouched
  EXPECT_EQ(sh->scratchChunkUsed[0], 8);
  int onHeap = 0;
  char text[32];
  // The pointer is formatted here with %p as well, because its printed form depends on the
  // platform.
  snprintf(text, sizeof text, "%p", static_cast<void*>(&onHeap));
  testing::internal::CaptureStderr();
  EXPECT_EQ(bfree(&onHeap), 0);
  EXPECT_EQ(bfree(c + 100), 0);  // beyond the chunk's used part
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr(std::string("[2757] vek-absurd in bfree (") + text + ")"));
}

TEST_F(ScratchTest, OnlyTheLastMainBlockResizesInPlace) {
  char* a = bsnew(9);
  char* b = bsnew(9);
  // Sizes given to bresize include the terminator, so bsnew(9) counts as 10. The old size must
  // lead exactly to the cursor, which is how the last block is recognised.
  EXPECT_EQ(bresize(a, 10, 20), 0);  // not the last block
  EXPECT_EQ(sh->scratchTop, b + 10);
  EXPECT_EQ(bresize(b, 11, 20), 0);  // not its size
  ASSERT_EQ(bresize(b, 10, 40), 1);
  EXPECT_EQ(sh->scratchTop, b + 40);
  ASSERT_EQ(bresize(b, 40, 5), 1);
  EXPECT_EQ(sh->scratchTop, b + 5);
  // The same rule as allocation: what is in use stays below the size.
  size_t room = static_cast<size_t>(mainEnd() - b);
  EXPECT_EQ(bresize(b, 5, room), 0);
  EXPECT_EQ(sh->scratchTop, b + 5);
  // With room - 1 the main area holds 1023 bytes, its maximum, so the next string has to go to a
  // chunk.
  ASSERT_EQ(bresize(b, 5, room - 1), 1);
  EXPECT_EQ(isbfmain(b), 1);
  // A block in an extra chunk never resizes.
  char* c = bsnew(8);
  ASSERT_EQ(sh->nScratchChunks, 1);
  EXPECT_EQ(isbfmain(c), 0);
  EXPECT_EQ(bresize(c, 9, 9), 0);
  int onHeap = 0;
  EXPECT_EQ(isbfmain(&onHeap), 0);
}

TEST_F(ScratchTest, TemporariesAreScratchVariablesAreNot) {
  char* text = bsnew(4);
  EXPECT_EQ(isbfcm(text), 1);
  EXPECT_EQ(isbfcm(mainEnd() - 1), 1);  // the whole main area counts
  EXPECT_EQ(isbfcm(mainEnd()), 0);
  EXPECT_EQ(isbfcm(&sh->vaii[0]), 0);
  int local = 0;
  EXPECT_EQ(isbfcm(&local), 0);
  char* c = static_cast<char*>(banew(2 * kMain));
  EXPECT_EQ(isbfcm(c + 2 * kMain - 1), 1);
  // Cuts the chunk's used part from 2048 bytes to 16, so offset 15 is the last that still counts.
  // In the main area, by contrast, free bytes count too.
  EXPECT_EQ(bfree(c + 16), 1);
  EXPECT_EQ(isbfcm(c + 15), 1);
  EXPECT_EQ(isbfcm(c + 16), 0);  // no longer in the used part
}

TEST_F(ScratchTest, ScratchMatrixRowsShareOneBlock) {
  int** m = reinterpret_cast<int**>(bmnew(3, 4, sizeof(int)));
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 3; i++) {
    // The rows lie one after another in a single block, so m[0] also addresses the whole matrix as
    // a flat array.
    EXPECT_EQ(m[i], m[0] + 4 * i);
    EXPECT_EQ(isbfcm(m[i]), 1);
  }
  EXPECT_EQ(addr(m) % 8, 0u);
  EXPECT_EQ(addr(m[0]) % 8, 0u);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) m[i][j] = 10 * i + j;
  EXPECT_EQ(m[2][3], 23);
}

// Zero rows or columns and a byte count beyond 64 bits (about 2 to the 93rd) are refused before
// any scratch is taken, so neither the cursor nor the chunk count moves.
TEST_F(ScratchTest, BadMatrixShapesAreReported) {
  struct Case {
    int rows, columns, size;
    const char* text;
  } cases[] = {
      {0, 5, 4, "[2761] could not allocate 0 Mb for new buffer matrix<0*5>"},
      {5, 0, 4, "[2761] could not allocate 0 Mb for new buffer matrix<5*0>"},
      {INT_MAX, INT_MAX, INT_MAX, "matrix<2147483647*2147483647>"},
  };
  for (const Case& c : cases) {
    char* top = sh->scratchTop;
    testing::internal::CaptureStderr();
    EXPECT_EQ(bmnew(c.rows, c.columns, c.size), nullptr);
    EXPECT_EQ(mnew(c.rows, c.columns, c.size), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr(c.text));
    EXPECT_EQ(sh->scratchTop, top);
    EXPECT_EQ(sh->nScratchChunks, 0);
  }
}

TEST_F(ScratchTest, ScratchMatrixFailureReleasesItsRowArray) {
  banew(kMain - 8);  // rows go to a chunk, the data needs another
  char* top = sh->scratchTop;
  // The first allocation is the chunk for the two row pointers, the second the one for the 2000
  // data bytes, and that one fails.
  vkAllocFailAfter(2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(bmnew(2, 1000, 1), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("NEW(char) in ../vkts:"));
  EXPECT_THAT(err, HasSubstr("[2761] could not allocate 0 Mb for new buffer matrix<2*1000>"));
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(sh->scratchTop, top);
  // The row array is given back, but its chunk stays allocated and empty.
  EXPECT_EQ(sh->scratchChunkUsed[0], 0);
}

TEST_F(ScratchTest, HeapMatrixHasTheSameLayoutOutsideTheScratch) {
  double** m = reinterpret_cast<double**>(mnew(4, 3, sizeof(double)));
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 4; i++) EXPECT_EQ(m[i], m[0] + 3 * i);
  EXPECT_EQ(isbfcm(m), 0);
  EXPECT_EQ(isbfcm(m[0]), 0);
  m[3][2] = 1.5;
  // The data block goes first, since its address is read from the row array.
  free(m[0]);
  free(m);
  vkAllocFailAfter(2);  // the data block
  testing::internal::CaptureStderr();
  EXPECT_EQ(mnew(4, 3, sizeof(double)), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("*** NO MORE MEMORY, COMMAND FAILED *** while NEW(char) in ../vkts:"));
  EXPECT_THAT(err, HasSubstr("[2761] could not allocate 0 Mb for new buffer matrix<4*3>"));
  EXPECT_EQ(sh->noMemory, 1);
}

TEST_F(ScratchTest, PointerAlignment) {
  char buffer[32] = {};
  // Starts from a multiple of 8 whatever address the buffer got. Offset 0 must then stay, 1 to 7
  // move up to 8, and 8 stays as it is aligned already.
  char* base = reinterpret_cast<char*>((addr(buffer) + 7) & ~uintptr_t{7});
  for (int offset = 0; offset <= 8; offset++) {
    char* p = base + offset;
    char* expected = base + (offset == 0 ? 0 : 8);
    EXPECT_EQ(memali(&p), expected) << offset;
    EXPECT_EQ(p, expected) << offset;
  }
}

TEST_F(ScratchTest, ColumnBlocksMoveBetweenRowArrays) {
  int src[3][5], dst[3][2] = {};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 5; j++) src[i][j] = 10 * i + j;
  void* s[3] = {src[0], src[1], src[2]};
  void* d[3] = {dst[0], dst[1], dst[2]};
  // Takes two columns starting at column 1 of each source row and puts them at the start of the
  // target row: row 2 gives 21 and 22.
  EXPECT_EQ(mtcp(d, s, 3, 2, 1, sizeof(int)), d);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(dst[i][0], 10 * i + 1);
    EXPECT_EQ(dst[i][1], 10 * i + 2);
  }
  // In place: shifting a row left over itself.
  void* same[1] = {src[0]};
  // Source and target overlap by three of the four ints, so the copy has to cope with overlap: 0 1
  // 2 3 4 becomes 1 2 3 4 4.
  mtcp(same, same, 1, 4, 1, sizeof(int));
  EXPECT_EQ(src[0][0], 1);
  EXPECT_EQ(src[0][3], 4);
  EXPECT_EQ(mtcp(nullptr, s, 3, 2, 1, sizeof(int)), nullptr);
  EXPECT_EQ(mtcp(d, nullptr, 3, 2, 1, sizeof(int)), d);
  dst[0][0] = -1;
  // With no rows nothing is copied, so the -1 set just before survives.
  EXPECT_EQ(mtcp(d, s, 0, 2, 1, sizeof(int)), d);
  EXPECT_EQ(dst[0][0], -1);
}

TEST_F(ScratchTest, ReleasingChunksKeepsTheEarlierOnes) {
  void* c0 = banew(2 * kMain);
  banew(2 * kMain);
  banew(2 * kMain);
  freeScratchChunks(1);
  EXPECT_EQ(sh->nScratchChunks, 1);
  EXPECT_EQ(sh->scratchChunk[0], c0);
  // Slots of released chunks are cleared, so no stale pointer remains above the count.
  EXPECT_EQ(sh->scratchChunk[1], nullptr);
  freeScratchChunks(5);  // nothing above 5: unchanged
  EXPECT_EQ(sh->nScratchChunks, 1);
}

TEST_F(ScratchTest, TheLargestReleasedChunkServesTheNextCommand) {
  banew(2 * kMain);
  void* big = banew(4 * kMain);
  freeScratchChunks(0);
  EXPECT_EQ(sh->nScratchChunks, 0);
  EXPECT_EQ(sh->spareChunk, big);
  // A request it can hold takes it whole; a larger one gets its own.
  EXPECT_EQ(banew(3 * kMain), big);
  EXPECT_EQ(sh->spareChunk, nullptr);
  EXPECT_EQ(sh->scratchChunkSize[0], 4 * kMain);
  void* larger = banew(8 * kMain);
  EXPECT_NE(larger, nullptr);
  EXPECT_NE(larger, big);
  freeScratchChunks(0);
  // There is one spare slot, and the larger of the two released chunks ends up in it.
  EXPECT_EQ(sh->spareChunk, larger);
}

TEST_F(ScratchTest, StartupAllocationFailure) {
  // The main area from the fixture must be gone first, so that itScratch has to allocate again and
  // meets the forced failure.
  freeScratch();
  EXPECT_EQ(sh->scratch, nullptr);
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(itScratch(), 0);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("while NNEW(char,1024) in "));
  EXPECT_EQ(sh->noMemory, 1);
  // A failed start can be repeated: the second call allocates the area and puts the cursor at its
  // beginning.
  EXPECT_EQ(itScratch(), 1);
  EXPECT_EQ(sh->scratchTop, sh->scratch);
}

}  // namespace scratch_test
