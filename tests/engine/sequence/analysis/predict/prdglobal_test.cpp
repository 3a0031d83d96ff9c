// Tests of the predictor's redundancy filter and global alignment: the
// score matrix against the published one, identities of small pairs worked
// by hand, the fatal conditions, the 6-residue word rule at its boundary,
// the filter below and at 40 percent, the identity matrix and the writer of
// the kept sequences.
#include "engine/sequence/analysis/predict/prdglobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdreport.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "tests/engine/testshell.h"

namespace prdglobal_test {

// Fixture for a list of sequences that the tests fill through add(). Their order matters, because
// the filter keeps the earlier one of a redundant pair; kept() reads the flags back in that same
// order.
class PrdGlobalTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    before = prdLiveBlocks();
    DefaultCmd(&cmd, 0);
    // A threshold of -1 leaves the filter off until a test sets one.
    cmd.redundancy = -1;
  }
  void TearDown() override {
    for (PrdSequence* s : seqs) FreeSeq(s);
    prdReportClose();
    // Compared before prdReleaseAll, which would otherwise clear blocks left behind and hide them
    // from the check.
    EXPECT_EQ(prdLiveBlocks(), before);
    prdReleaseAll();
    ShellOutputTest::TearDown();
  }
  PrdSequence* add(const char* name, const std::string& residues, char chain = '$', const char* description = "") {
    PrdSequence* s = Init1Seq(name);
    s->residues = prdStrdup(residues.c_str(), static_cast<int>(residues.size()));
    s->length = static_cast<int>(residues.size());
    s->chain = chain;
    // Init1Seq has already set a description, so that block is given back before the pointer is
    // replaced; the count in TearDown would show it otherwise.
    prdFree(s->description);
    s->description = prdStrdup(description, -1);
    seqs.push_back(s);
    return s;
  }
  std::vector<int> kept() const {
    std::vector<int> k;
    for (const PrdSequence* s : seqs) k.push_back(s->kept);
    return k;
  }
  int nonRed() { return NonRed(seqs.data(), static_cast<int>(seqs.size()), &cmd); }
  PrdOptions cmd;
  std::vector<PrdSequence*> seqs;
  size_t before = 0;
};

float globalId(const std::string& a, const std::string& b) {
  return AlignGlobal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), NonRedGapOpen,
                     NonRedGapExt);
}

// The two texts of the path through a pair's summed matrix.
std::string texts(const std::string& a, const std::string& b) {
  // Takes the alignment step by step so that the path can be seen: letters become codes, SumUpFast
  // fills the matrix from them, and traceback then needs the filled matrix with the same gap
  // costs.
  int l1 = static_cast<int>(a.size()), l2 = static_cast<int>(b.size());
  std::vector<int> ca(a.size()), cb(b.size());
  AAChar2Bin(a.data(), l1, ca.data());
  AAChar2Bin(b.data(), l2, cb.data());
  float** m = FloatMatrix(l1, l2);
  SumUpFast(m, ca.data(), l1, cb.data(), l2, NonRedGapOpen, NonRedGapExt);
  // At worst a path sets each residue against a gap, so l1 + l2 characters and a terminator are
  // enough.
  std::vector<char> t1(a.size() + b.size() + 1), t2(a.size() + b.size() + 1);
  traceback(m, a.data(), l1, b.data(), l2, NonRedGapOpen, NonRedGapExt, t1.data(), t2.data());
  FreeFloatMatrix(m, l1);
  return std::string(t1.data()) + "/" + std::string(t2.data());
}

// Cells of GONNET1992 as python3-biopython loads it (Bio.Align
// substitution_matrices), each with 5.2 added.
TEST_F(PrdGlobalTest, MatrixCellsAreThePublishedOnesRaised) {
  struct Case {
    char a, b;
    float want;
  } cases[] = {
      {'W', 'W', 19.4f}, {'C', 'C', 16.7f}, {'D', 'W', 0.0f}, {'W', 'D', 0.0f}, {'G', 'F', 0.0f},
      {'A', 'A', 7.6f},  {'I', 'L', 8.0f},  {'P', 'W', 0.2f}, {'Y', 'F', 10.3f}, {'K', 'R', 7.9f},
  };
  // Matrix indices are positions in AMINOACIDS. W with W is 14.2 + 5.2 = 19.4, and D with W,
  // published as -5.2, becomes 0.
  for (const Case& c : cases) {
    int a = static_cast<int>(std::strchr(AMINOACIDS, c.a) - AMINOACIDS);
    int b = static_cast<int>(std::strchr(AMINOACIDS, c.b) - AMINOACIDS);
    EXPECT_NEAR(GonnetMatrix[a][b], c.want, 1e-5) << c.a << c.b;
  }
}

// Every cell against python3-biopython's GONNET1992.
TEST_F(PrdGlobalTest, EveryMatrixCellMatchesBiopython) {
  // Prints the scores row by row in the order of AMINOACIDS. The script's stderr is dropped, so
  // without Biopython the output is empty and the count of 400 fails with the hint to install it.
  std::string script =
      "/usr/bin/python3 -c \"from Bio.Align import substitution_matrices as s\n"
      "m = s.load('GONNET1992')\n"
      "o = '" + std::string(AMINOACIDS, 20) + "'\n"
      "print(' '.join(str(m[a][b]) for a in o for b in o))\" 2>/dev/null";
  FILE* p = popen(script.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  pclose(p);
  std::istringstream in(text);
  std::vector<double> values;
  double v;
  while (in >> v) values.push_back(v);
  ASSERT_EQ(values.size(), 400u) << "install python3-biopython";
  double least = 1e9;
  for (int a = 0; a < 20; a++)
    for (int b = 0; b < 20; b++) {
      EXPECT_NEAR(GonnetMatrix[a][b], values[static_cast<size_t>(a * 20 + b)] + 5.2, 1e-4) << a << " " << b;
      if (GonnetMatrix[a][b] < least) least = GonnetMatrix[a][b];
    }
  // The raise puts the lowest published score at 0, so no cell is negative.
  EXPECT_EQ(least, 0.0);
}

// The paths worked by hand: WW scores 19.4, CC 16.7, a gap 6.0 for its
// first residue and 0.8 for each further one.
TEST_F(PrdGlobalTest, PathsAndIdentitiesOfSmallPairs) {
  // Identity is 100 times the equal pairs over the path length, gaps included. Leading residues
  // lengthen the path (4 of 5 is 80), trailing ones do not. X scores as A but is not counted as
  // equal to it, hence 3 of 4. For WWWCCC and WWWGCCC the gap pays: 3 x 19.4 + 3 x 16.7 - 6.0 =
  // 102.3, against 94.8 with C over G and no gap.
  struct Case {
    const char* what;
    std::string a, b, path;
    float id;
  } cases[] = {
      {"identical", "ACD", "ACD", "ACD/ACD", 100.0f},
      {"lower case and X read as A", "acxd", "ACAD", "ACXD/ACAD", 75.0f},
      {"leading residue of the second sequence", "WWWW", "AWWWW", ".WWWW/AWWWW", 80.0f},
      {"leading residues of the first sequence", "AAWWWW", "WWWW", "AAWWWW/..WWWW", 400.0f / 6},
      {"trailing residue left out", "WWWW", "WWWWA", "WWWW/WWWW", 100.0f},
      {"gap in the first sequence", "WWWCCC", "WWWGCCC", "WWW.CCC/WWWGCCC", 600.0f / 7},
      {"gap in the second sequence", "WWWGCCC", "WWWCCC", "WWWGCCC/WWW.CCC", 600.0f / 7},
      {"gap of two", "WWWCCC", "WWWGGCCC", "WWW..CCC/WWWGGCCC", 75.0f},
      {"one residue each", "A", "W", "A/W", 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts(c.a, c.b), c.path) << c.what;
    EXPECT_NEAR(globalId(c.a, c.b), c.id, 1e-4) << c.what;
  }
  EXPECT_EQ(globalId("", "ACD"), 0.0f);
}

// The running maxima of the summing pass against the rule evaluated cell
// by cell: the best of the diagonal successor and of every cell further
// along the next row or down the next column less its gap cost.
TEST_F(PrdGlobalTest, SummedMatrixMatchesTheRuleCellByCell) {
  const std::string a = "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQ";
  const std::string b = "MKVLAAGIVGLPNVGKSTLFNALTKAGIEAANYPFCTIEPN";
  int l1 = static_cast<int>(a.size()), l2 = static_cast<int>(b.size());
  std::vector<int> ca(a.size()), cb(b.size());
  AAChar2Bin(a.data(), l1, ca.data());
  AAChar2Bin(b.data(), l2, cb.data());
  float** m = FloatMatrix(l1, l2);
  SumUpFast(m, ca.data(), l1, cb.data(), l2, NonRedGapOpen, NonRedGapExt);
  std::vector<std::vector<double>> want(a.size(), std::vector<double>(b.size()));
  // Runs from the ends to the start, because a cell needs the next row and the next column already
  // filled. The last row and column have no successor and hold the plain score.
  for (int i = l1 - 1; i >= 0; i--)
    for (int j = l2 - 1; j >= 0; j--) {
      double v = GonnetMatrix[ca[i]][cb[j]];
      if (i + 1 < l1 && j + 1 < l2) {
        double best = want[i + 1][j + 1];
        // k = j + 2 skips one residue and costs 6.0; k = j + 3 skips two and costs 6.8. The loop
        // after it does the same down the column.
        for (int k = j + 2; k < l2; k++) best = std::max(best, want[i + 1][k] - 6.0 - 0.8 * (k - j - 2));
        for (int k = i + 2; k < l1; k++) best = std::max(best, want[k][j + 1] - 6.0 - 0.8 * (k - i - 2));
        v = std::max(0.0, v + best);
      }
      want[i][j] = v;
    }
  for (int i = 0; i < l1; i++)
    for (int j = 0; j < l2; j++) EXPECT_NEAR(m[i][j], want[i][j], 1e-3) << i << " " << j;
  FreeFloatMatrix(m, l1);
}

// Opening a gap costs more than it gains over one mismatch: C against G
// (3.2) stays on the diagonal.
TEST_F(PrdGlobalTest, AMismatchIsCheaperThanTwoGaps) {
  // Six W pairs and C over G add up to 6 x 19.4 + 3.2 = 119.6. Two gaps would give up the 3.2 and
  // pay 12.0 on top.
  EXPECT_EQ(texts("WWWCWWW", "WWWGWWW"), "WWWCWWW/WWWGWWW");
}

TEST_F(PrdGlobalTest, WrongCharacterIsFatal) {
  struct Case {
    std::string a, b, message;
  } cases[] = {
      {"AC1", "ACD", "Error in Sequence: Wrong Character: 49=|1|\n"},
      {"ACD", "A-D", "Error in Sequence: Wrong Character: 45=|-|\n"},
      {"ACD", "AJD", "Error in Sequence: Wrong Character: 74=|J|\n"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(globalId(c.a, c.b), PrdFatal) << c.a << " " << c.b;
    EXPECT_EQ(testshell::drain(out), c.message);
    // The throw can leave blocks of the interrupted alignment behind; they are released here so
    // that they do not reach the next case or the count in TearDown.
    prdReleaseAll();
  }
  int codes[23];
  AAChar2Bin("ARNDCQEGHILKMFPSTWYVXZB", 23, codes);
  std::vector<int> want;
  for (int k = 0; k < 20; k++) want.push_back(k);
  // The three extra letters share codes: X takes that of A, Z that of Q and B that of N.
  want.insert(want.end(), {0, 5, 2});
  EXPECT_EQ(std::vector<int>(codes, codes + 23), want);
}

TEST_F(PrdGlobalTest, PercentIdOfTexts) {
  EXPECT_NEAR(PercentId("AC.D", "ACGD"), 75.0f, 1e-5);
  // The column with - in both texts counts towards the length but not as a match, so A and C are 2
  // of 4.
  EXPECT_NEAR(PercentId("A-CD", "A-CE"), 50.0f, 1e-5);
  EXPECT_EQ(PercentId("", ""), 0.0f);
  EXPECT_THROW(PercentId("ACD", "AC"), PrdFatal);
  EXPECT_EQ(testshell::drain(err), "Alignments differ in length\n");
}

// The shorter of 20 residues has 15 words; more than 12 must be found.
TEST_F(PrdGlobalTest, VeryCloseAtTheBoundary) {
  const std::string shorter = "ACDEFGHIKLMNPQRSTVWY";
  struct Case {
    int words;  // words of the shorter sequence the longer one holds
    int want;
  } cases[] = {{15, 1}, {13, 1}, {12, 0}, {0, 0}};
  for (const Case& c : cases) {
    // A prefix of words + 5 residues holds that many 6-residue words, for example 18 residues for
    // 13 words. The X tail adds none, since the shorter sequence has no X.
    std::string longer = shorter.substr(0, static_cast<size_t>(c.words ? c.words + 5 : 0)) + std::string(20, 'X');
    int ls = 20, ll = static_cast<int>(longer.size());
    EXPECT_EQ(VeryClose(shorter.data(), ls, longer.data(), ll), c.want) << c.words;
    EXPECT_EQ(VeryClose(longer.data(), ll, shorter.data(), ls), c.want) << c.words;
  }
  // Identical sequences of n residues have n - 5 words against int(0.6 n).
  struct Same {
    const char* text;
    // 12 residues have 7 words against int(7.2) = 7, which is not more; 13 have 8 against int(7.8)
    // = 7 and pass. Five residues hold no word at all.
    int want;
  } same[] = {{"ACDEF", 0}, {"ACDEFGHIKL", 0}, {"ACDEFGHIKLMN", 0}, {"ACDEFGHIKLMNP", 1}};
  for (const Same& c : same) {
    int n = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(VeryClose(c.text, n, c.text, n), c.want) << c.text;
  }
}

// A short sequence inside a longer one: very close, but the global
// alignment puts the longer one's 80 leading residues against gaps (20 %).
TEST_F(PrdGlobalTest, FilterBelowAndAt40) {
  // Below 40 the filter asks the word rule, whose yes is reported as 100; from 40 on it takes the
  // global identity, here 20 of 100. So 39.9 drops the short sequence and 40.0 keeps it. The short
  // one has no G, so the 80 leading residues match nothing.
  const std::string shortSeq = "ACDEFHIKLMNPQRSTVWYA";
  const std::string longSeq = std::string(80, 'G') + shortSeq;
  struct Case {
    float threshold;
    const char* line;
    std::vector<int> kept;
  } cases[] = {
      {39.9f, "long                <-> short               : 100.000\n", {1, 0}},
      {40.0f, "long                <-> short               :  20.000\n", {1, 1}},
      {20.0f, "long                <-> short               : 100.000\n", {1, 0}},
      {50.0f, "long                <-> short               :  20.000\n", {1, 1}},
  };
  for (const Case& c : cases) {
    for (PrdSequence* s : seqs) FreeSeq(s);
    // Without this TearDown would free the same sequences again.
    seqs.clear();
    add("long", longSeq);
    add("short", shortSeq);
    cmd.redundancy = c.threshold;
    cmd.verbose = 1;
    // Reset so that the check further down shows NonRed itself turning the writing on.
    cmd.writeSeqs = 0;
    EXPECT_EQ(nonRed(), 1);
    EXPECT_EQ(kept(), c.kept) << c.threshold;
    EXPECT_EQ(cmd.writeSeqs, 1);
    std::string text = testshell::drain(out);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.line) << c.threshold;
    EXPECT_EQ(text.find("\n> short") != std::string::npos, c.kept[1] == 1) << text;
  }
}

// At or above the threshold a sequence is dropped and no longer compared;
// the kept ones are written.
TEST_F(PrdGlobalTest, FilterKeepsTheFirstOfIdenticalSequences) {
  add("a", "WWWCCCWWW");
  add("b", "WWWCCCWWW");
  add("c", "KKKKKKKKK");
  add("d", "WWWCCCWWW");
  // An identity equal to the threshold is enough to drop. Once a has been compared with the
  // others, b and d are gone and c has no partner left, so three lines appear instead of six.
  cmd.redundancy = 100;
  cmd.verbose = 1;
  EXPECT_EQ(nonRed(), 1);
  EXPECT_EQ(kept(), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(testshell::drain(out),
            "a                   <-> b                   : 100.000\n"
            "a                   <-> c                   :   0.000\n"
            "a                   <-> d                   : 100.000\n"
            "> a  \nWWWCCCWWW\n"
            "> c  \nKKKKKKKKK\n");
}

TEST_F(PrdGlobalTest, NothingWithoutMatrixOrThreshold) {
  add("a", "WWW");
  add("b", "WWW");
  // With neither a threshold nor the matrix asked for, NonRed returns 0 and leaves writeSeqs as it
  // was; a filtering call returns 1 and sets it.
  EXPECT_EQ(nonRed(), 0);
  EXPECT_EQ(kept(), (std::vector<int>{1, 1}));
  EXPECT_EQ(cmd.writeSeqs, 0);
  EXPECT_EQ(testshell::drain(out), "");
}

TEST_F(PrdGlobalTest, IdentityMatrixRows) {
  add("a", "WWWW");
  add("b", "AWWWW");
  add("c", "WWWW");
  cmd.identityMatrix = 1;
  // The rows form the upper triangle: a against b and c, b against c, then an empty row. The
  // printed pairs are the same at each threshold and just the kept flags differ: at 90 the pair a
  // and c (100) drops c, and at 80 b goes too.
  struct Case {
    float threshold;
    std::vector<int> kept;
  } cases[] = {{-1, {1, 1, 1}}, {90, {1, 1, 0}}, {80, {1, 0, 0}}};
  for (const Case& c : cases) {
    // Flags cleared at the previous threshold would otherwise carry over.
    for (PrdSequence* s : seqs) s->kept = 1;
    cmd.redundancy = c.threshold;
    EXPECT_EQ(nonRed(), 0);
    EXPECT_EQ(testshell::drain(out), "#  80.000 100.000 \n#  80.000 \n# \n") << c.threshold;
    EXPECT_EQ(kept(), c.kept) << c.threshold;
  }
}

TEST_F(PrdGlobalTest, IdentityMatrixToTheOutputPath) {
  add("a", "WWWW");
  add("b", "WWWW");
  cmd.identityMatrix = 1;
  std::string path = home + "/matrix.txt";
  std::snprintf(cmd.outputPath, PRD_PATH, "%s", path.c_str());
  EXPECT_EQ(nonRed(), 0);
  // Closing the report makes sure that buffered text has reached the file before it is read.
  prdReportClose();
  EXPECT_EQ(testshell::readFile(path), "# 100.000 \n# \n");
  EXPECT_EQ(testshell::drain(out), "");
  std::snprintf(cmd.outputPath, PRD_PATH, "%s", (home + "/no/such/folder").c_str());
  EXPECT_THROW(nonRed(), PrdFatal);
  EXPECT_EQ(testshell::drain(err), "Can not open output file " + home + "/no/such/folder\n");
}

TEST_F(PrdGlobalTest, OutSeqLinesAndChains) {
  std::string s60, s61;
  for (int k = 0; k < 61; k++) (k < 60 ? s60 : s61) += AMINOACIDS[k % 20];
  // The 61st residue goes on a line of its own. Exactly 60 residues end with the newline of the
  // full line and a closing one, which leaves a blank line after sixty.
  s61 = s60 + "W";
  add("sixty", s60, '$', "first");
  add("sixtyone", s61, 'A');
  add("empty", "", 'B');
  add("dropped", "WW", 'A')->kept = 0;
  add("short", "KLM", 'A', "ignored");
  const std::string lines60 = s60 + "\n";
  // Chain $ selects sequences of whatever chain, a letter those of its own chain, and a dropped
  // sequence is left out either way. The header shows the chain letter, or the description if the
  // chain is $, so the text ignored does not appear.
  struct Case {
    char chain;
    std::string want;
  } cases[] = {
      {'$', "> sixty first \n" + lines60 + "\n" + "> sixtyone A \n" + lines60 + "W\n" + "> empty B \n\n" +
                "> short A \nKLM\n"},
      {'A', "> sixtyone A \n" + lines60 + "W\n" + "> short A \nKLM\n"},
      {'B', "> empty B \n\n"},
      {'C', ""},
  };
  cmd.writeSeqs = 1;
  for (const Case& c : cases) {
    cmd.chain = c.chain;
    OutSeq(seqs.data(), static_cast<int>(seqs.size()), &cmd);
    EXPECT_EQ(testshell::drain(out), c.want) << c.chain;
  }
  cmd.writeSeqs = 0;
  OutSeq(seqs.data(), static_cast<int>(seqs.size()), &cmd);
  EXPECT_EQ(testshell::drain(out), "");
}

TEST_F(PrdGlobalTest, OutSeqToItsFile) {
  add("one", "ACD");
  cmd.writeSeqs = 1;
  std::string path = home + "/seqs.fa";
  std::snprintf(cmd.seqOutPath, PRD_PATH, "%s", path.c_str());
  OutSeq(seqs.data(), 1, &cmd);
  // Read right after the call without prdReportClose, so OutSeq has to finish this file itself.
  EXPECT_EQ(testshell::readFile(path), "> one  \nACD\n");
  EXPECT_EQ(testshell::drain(out), "");
  std::snprintf(cmd.seqOutPath, PRD_PATH, "%s", (home + "/no/such/folder").c_str());
  EXPECT_THROW(OutSeq(seqs.data(), 1, &cmd), PrdFatal);
  EXPECT_EQ(testshell::drain(err), "Can not open output sequence file\n");
}

}  // namespace prdglobal_test
