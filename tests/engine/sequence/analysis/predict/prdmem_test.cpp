// Tests of the predictor's records and memory routines: the option
// defaults, matrices and the cleared cube, a call's tables released to the
// last block, and the unwinding of a fatal condition with every block
// released exactly once.
#include "engine/sequence/analysis/predict/prdmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace prdmem_test {

// Every test compares the live block count shared by the whole program, so the fixture releases
// whatever a test leaves behind before the base class tears down. Without that, a test that stops
// early would leave its blocks to the next one.
class PrdMemTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    prdReleaseAll();
    ShellOutputTest::TearDown();
  }
};

TEST_F(PrdMemTest, OptionDefaults) {
  PrdOptions cmd;
  // Filled with a non-zero pattern, so a field that DefaultCmd leaves unset shows up instead of
  // passing as 0 or as an empty path.
  std::memset(&cmd, 0x5a, sizeof cmd);
  DefaultCmd(&cmd, 7);
  EXPECT_EQ(std::string(cmd.trainPath), std::string(settingText("s_vekhome")) + "vekdssp.dat");
  struct Case {
    const char* what;
    double got, want;
  } cases[] = {
      {"verbose", static_cast<double>(cmd.verbose), 1},     {"dssp set", static_cast<double>(cmd.dsspTrain), 1},
      {"chain", static_cast<double>(cmd.chain), '$'},        {"hssp margin", cmd.hsspMargin, -5.0},
      {"gap extension", static_cast<double>(cmd.gapExt), -4}, {"gap first", static_cast<double>(cmd.gapFirst), -14},
      {"alignments", static_cast<double>(cmd.alignmentsPerPair), 10},
      {"minimum length", static_cast<double>(cmd.minAlignmentLength), 10},
      {"single sequence", static_cast<double>(cmd.singleSeq), 0}, {"all", static_cast<double>(cmd.allSeqs), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  for (const char* path : {cmd.outputPath, cmd.seqOutPath, cmd.seqName, cmd.dsspPath, cmd.stridePath})
    EXPECT_STREQ(path, "");
  // The second argument reaches verbose as a flag: 7 gave 1 above, 0 gives 0.
  DefaultCmd(&cmd, 0);
  EXPECT_EQ(cmd.verbose, 0);
}

TEST_F(PrdMemTest, MatricesCubeAndGrowth) {
  const size_t before = prdLiveBlocks();
  int** m = IntMatrix(3, 4);
  // Each cell gets its own value, so rows that overlapped would show: row 2, column 3 holds 2 * 10
  // + 3 = 23.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) m[r][c] = r * 10 + c;
  EXPECT_EQ(m[2][3], 23);
  float*** cube = FloatCube(13, 20, 20);
  double sum = 0;
  // Squares are summed so that cells of opposite sign cannot cancel out.
  for (int p = 0; p < 13; p++)
    for (int r = 0; r < 20; r++)
      for (int c = 0; c < 20; c++) sum += cube[p][r][c] * cube[p][r][c];
  EXPECT_EQ(sum, 0);
  char* t = prdStrdup("abc", -1);
  // Growing may move the block, so the old pointer is replaced; the text is kept and the block
  // still counts once.
  t = static_cast<char*>(myrealloc(t, 100000));
  EXPECT_STREQ(t, "abc");
  // A pointer table plus 3 rows, a plane table plus 13 planes of 1 + 20 blocks, and the text: 4 +
  // 274 + 1 = 279.
  EXPECT_EQ(prdLiveBlocks(), before + 1 + 3 + 1 + 13 * 21 + 1);
  FreeIntMatrix(m, 3);
  FreeFloatCube(cube, 13, 20);
  prdFree(t);
  prdFree(nullptr);
  EXPECT_EQ(prdLiveBlocks(), before);
}

TEST_F(PrdMemTest, ACallsTablesAreReleasedToTheLastBlock) {
  const size_t before = prdLiveBlocks();
  PrdCall call;
  MainAlloc(&call);
  DefaultCmd(call.cmd, 1);
  for (int k = 0; k < 3; k++) {
    PrdSequence* s = static_cast<PrdSequence*>(ckalloc(sizeof(PrdSequence)));
    // Clears nHomologues, which the index below starts from.
    std::memset(s, 0, sizeof *s);
    s->name = prdStrdup("seq", -1);
    s->residues = prdStrdup("ACDEF", 5);
    s->length = 5;
    s->homologues = static_cast<char**>(ckalloc(sizeof(char*) * PRD_MAX_HOMOLOGUES));
    s->homologues[s->nHomologues++] = prdStrdup("entry", -1);
    for (float*& p : s->profile) p = static_cast<float*>(ckalloc(sizeof(float) * 5));
    call.seqs[k] = s;
  }
  call.nseq = 3;
  // Shows that the call did hold blocks, so the equality after MainDealloc means something.
  EXPECT_GT(prdLiveBlocks(), before);
  MainDealloc(&call);
  EXPECT_EQ(prdLiveBlocks(), before);
  EXPECT_EQ(call.seqs, nullptr);
}

// die reports on the error stream and unwinds; what the call allocated is
// released once, and a block released before the unwinding is not
// released again.
TEST_F(PrdMemTest, FatalConditionsUnwindTheCall) {
  PrdCall call;
  MainAlloc(&call);
  // Released before the fatal condition, but the pointer is kept for the second release at the
  // end.
  float** early = FloatMatrix(2, 2);
  FreeFloatMatrix(early, 2);
  bool caught = false;
  try {
    (void)IntMatrix(4, 4);
    die("[3092] The number of alignments computed is too large\n");
  } catch (const PrdFatal&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(testshell::drain(err), "[3092] The number of alignments computed is too large\n");
  prdReleaseAll();
  // Zero rather than an earlier count, because prdReleaseAll also takes the blocks of MainAlloc
  // and the matrix whose pointer was dropped.
  EXPECT_EQ(prdLiveBlocks(), 0u);
  prdFree(early);  // released already: ignored
}

}  // namespace prdmem_test
