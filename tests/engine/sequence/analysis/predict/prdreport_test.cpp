// Tests of the predictor's reports: the block report at 50 and 51
// residues, the residue report, the three-letter names, the percent
// correct of a prediction, the report stream, the alignment and matrix
// dumps and the matrix and code utilities.
#include "engine/sequence/analysis/predict/prdreport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prdalign.h"
#include "engine/sequence/analysis/predict/prdcombine.h"
#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/nametable.h"
#include "tests/engine/testshell.h"

namespace prdreport_test {

// Five blanks and the ruler of a full block.
const std::string kRuler50 = "               .         .         .         .         \n";

// Records made with sequence() belong to the fixture and are freed in TearDown. Alignments,
// projections and matrices that a test allocates itself must be freed by that test, or the block
// count at the end does not match.
class PrdReportTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // When the base set-up has failed, before stays 0 and cmd is not filled in.
    if (HasFatalFailure()) return;
    // Blocks already live at this point are not charged to the test, since TearDown compares with
    // this count and not with zero.
    before = prdLiveBlocks();
    DefaultCmd(&cmd, 0);
  }
  void TearDown() override {
    // The records go and the report stream is closed before the blocks are counted. prdReleaseAll
    // comes after the count, because run earlier it would hide a block the test forgot.
    for (PrdSequence* s : seqs) FreeSeq(s);
    // This also runs after tests that opened no report file, or have already closed it, so closing
    // must tolerate both.
    prdReportClose();
    EXPECT_EQ(prdLiveBlocks(), before);
    prdReleaseAll();
    ShellOutputTest::TearDown();
  }
  // A record with its per-residue arrays, the prediction and, when given,
  // the observed states.
  PrdSequence* sequence(const char* name, const std::string& residues, const std::string& predicted,
                        const char* observed = nullptr) {
    // The length is set before Init2Seq makes the per-residue arrays. The copy into predicted
    // takes no terminator along and checks no size, so predicted must not be longer than residues.
    PrdSequence* s = Init1Seq(name);
    s->residues = prdStrdup(residues.c_str(), static_cast<int>(residues.size()));
    s->length = static_cast<int>(residues.size());
    Init2Seq(s);
    std::memcpy(s->predicted, predicted.c_str(), predicted.size());
    // Without observed states the pointer stays as Init1Seq left it, which Assess answers with -1.
    if (observed) s->observed = prdStrdup(observed, -1);
    seqs.push_back(s);
    return s;
  }
  PrdOptions cmd;
  std::vector<PrdSequence*> seqs;
  size_t before = 0;
};

// Whole units are appended until there are at least n characters, then the surplus is cut: a unit
// of 14 letters is appended four times to 56 and cut to 50. An empty unit with n above 0 would
// loop forever.
std::string repeat(const std::string& unit, size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

TEST_F(PrdReportTest, OneBlockOfFifty) {
  // Only the first 20 letters of AMINOACIDS are used, so the 50 residues are two and a half rounds
  // of them.
  const std::string residues = repeat(std::string(AMINOACIDS, 20), 50);
  const std::string predicted = repeat("ccchhhhhheeeec", 50);
  const std::string shown = repeat("___HHHHHHEEEE_", 50);
  PrdSequence* s = sequence("p50", residues, predicted);
  Output(s, &cmd);
  // The states line shows coil as '_' and helix and strand as capitals, although the record holds
  // c, h and e. Five columns are kept in front of the residues for the number of the first one.
  EXPECT_EQ(testshell::drain(out), "\n> p50\n" + kRuler50 + "1    " + residues + "   50\n     " + shown + "\n\n");
}

// The second block holds the last residue; the observed line appears with a
// DSSP or STRIDE path, the percent correct when it is not negative.
TEST_F(PrdReportTest, TwoBlocksOfFiftyOne) {
  const std::string residues = repeat(std::string(AMINOACIDS, 20), 51);
  const std::string predicted = repeat("ccchhhhhheeeec", 51);
  const std::string shown = repeat("___HHHHHHEEEE_", 51);
  const std::string observed = repeat("CCHHHHE", 51);
  PrdSequence* s = sequence("p51", residues, predicted, observed.c_str());
  const std::string first = "\n> p51\n" + kRuler50 + "1    " + residues.substr(0, 50) + "   50\n     " +
                            shown.substr(0, 50) + "\n";
  // The ruler is only as long as the block, here five blanks and one more for residue 51. The
  // residue line is instead padded with 49 blanks, so that the end number stands in the same
  // column as in a full block; the states line is not padded.
  const std::string second = "      \n51   " + residues.substr(50) + std::string(49, ' ') + "   51\n     " +
                             shown.substr(50) + "\n";
  // The record already has observed states here, but no structure path is set, so they are not
  // printed.
  Output(s, &cmd);
  EXPECT_EQ(testshell::drain(out), first + "\n" + second + "\n");

  // The path only switches the observed line on; the states themselves come from the record.
  std::snprintf(cmd.stridePath, PRD_PATH, "%s", "x.stride");
  s->percentCorrect = 37.5f;
  Output(s, &cmd);
  EXPECT_EQ(testshell::drain(out), first + "     " + observed.substr(0, 50) + "\n\n" + second + "     " +
                                       observed.substr(50) + "\n\n" + "Percent correct in three states:  37.500\n");
}

TEST_F(PrdReportTest, EmptyPredictionHasOnlyItsName) {
  PrdSequence* s = sequence("none", "", "");
  Output(s, &cmd);
  EXPECT_EQ(testshell::drain(out), "\n> none\n");
}

// Lines are numbered from 1 while the arrays count from 0, so support[1] shows up in the line of
// residue 2. The value after the state comes from rel[0], and a cell that was not set prints as
// 0.000.
TEST_F(PrdReportTest, OutputLongLines) {
  PrdSequence* s = sequence("p1", "AXW", "che", "CHH");
  s->chain = 'A';
  s->rel[0][0] = 0.875f;
  s->rel[0][2] = 9.25f;
  s->support[1] = 3;
  OutputLong(s, &cmd);
  EXPECT_EQ(testshell::drain(out),
            "\nNAME p1\n"
            "PRED    1 ALA A c   0.875 \n"
            "PRED    2 UNK X h   0.000 \n"
            "PRED    3 TRP W e   9.250 \n");
  // With a structure path each line gains the observed state and the support count, and the
  // closing percentage names the chain directly after the record name, "p1" and 'A' giving p1A.
  std::snprintf(cmd.dsspPath, PRD_PATH, "%s", "x.dssp");
  s->percentCorrect = 66.6667f;
  OutputLong(s, &cmd);
  EXPECT_EQ(testshell::drain(out),
            "\nNAME p1\n"
            "PRED    1 ALA A c   0.875  C 0\n"
            "PRED    2 UNK X h   0.000  H 3\n"
            "PRED    3 TRP W e   9.250  H 0\n"
            "Percent correct in three states:  66.667 in chain p1A\n");
}

// Letters outside the table give "***", lower case among them, so a caller has to pass capitals. X
// has a name of its own, UNK.
TEST_F(PrdReportTest, OneToThreeTable) {
  struct Case {
    char letter;
    const char* name;
  } cases[] = {
      {'A', "ALA"}, {'B', "ASX"}, {'C', "CYS"}, {'D', "ASP"}, {'E', "GLU"}, {'F', "PHE"}, {'G', "GLY"},
      {'H', "HIS"}, {'I', "ILE"}, {'K', "LYS"}, {'L', "LEU"}, {'M', "MET"}, {'N', "ASN"}, {'P', "PRO"},
      {'Q', "GLN"}, {'R', "ARG"}, {'S', "SER"}, {'T', "THR"}, {'V', "VAL"}, {'W', "TRP"}, {'Y', "TYR"},
      {'Z', "GLX"}, {'X', "UNK"}, {'J', "***"}, {'O', "***"}, {'U', "***"}, {'a', "***"}, {'-', "***"},
      {'\0', "***"},
  };
  for (const Case& c : cases) EXPECT_STREQ(OneToThree(c.letter), c.name) << c.letter;
}

// The prediction is compared as H, E and C, short runs as coil, with the
// observed states upper-cased; it is not changed itself.
TEST_F(PrdReportTest, AssessRunsCorrected) {
  // Each case has ten residues, so one mismatch costs 10 percent. In "cchhhhcccc" the helix of
  // four is turned into coil, the four observed H no longer match and 60 remains. The observed
  // side gets no such smoothing or mapping: five observed G against a predicted helix are five
  // misses, which gives 50.
  struct Case {
    const char* what;
    const char* predicted;
    const char* observed;
    float want;
  } cases[] = {
      {"agreement", "ccchhhhhcc", "CCCHHHHHCC", 100.0f},
      {"helix of four counts as coil", "cchhhhcccc", "CCHHHHCCCC", 60.0f},
      {"helix of five stays", "cchhhhhccc", "CCHHHHHCCC", 100.0f},
      {"strand of two counts as coil", "cceecccccc", "cceecccccc", 80.0f},
      {"strand of three stays", "cceeeccccc", "CCEEECCCCC", 100.0f},
      {"a short run at the end stays", "ccccccccee", "CCCCCCCCEE", 100.0f},
      {"other letters are coil", "c?xhhhhhTc", "CCCHHHHHCC", 100.0f},
      {"fragment letters in upper case", "ccHHHHHccc", "CCHHHHHCCC", 100.0f},
      {"observed letters unchanged but for case", "ccchhhhhcc", "CCCGGGGGcc", 50.0f},
  };
  std::snprintf(cmd.dsspPath, PRD_PATH, "%s", "x.dssp");
  for (const Case& c : cases) {
    // The residues are mere filler of the right length, as the score depends on the two state
    // strings.
    PrdSequence* s = sequence("a", std::string(std::strlen(c.predicted), 'A'), c.predicted, c.observed);
    EXPECT_NEAR(Assess(s, &cmd), c.want, 1e-4) << c.what;
    EXPECT_NEAR(s->percentCorrect, c.want, 1e-4) << c.what;
    EXPECT_EQ(std::string(s->predicted), c.predicted) << c.what;
    EXPECT_STREQ(s->observed, c.observed) << c.what;
  }
}

// Assess needs a structure path, observed states and at least one residue; lacking one of them it
// gives -1, which is distinct from a true score of 0. PercentCorrect itself answers 0 for length
// 0, without dividing by it.
TEST_F(PrdReportTest, AssessWithoutObservedStates) {
  PrdSequence* s = sequence("a", "AAAAAA", "cccccc", "CCCCCC");
  EXPECT_EQ(Assess(s, &cmd), -1.0f);  // no DSSP or STRIDE path
  EXPECT_EQ(s->percentCorrect, -1.0f);
  std::snprintf(cmd.stridePath, PRD_PATH, "%s", "x.stride");
  EXPECT_EQ(Assess(s, &cmd), 100.0f);
  PrdSequence* none = sequence("b", "AAAA", "cccc");
  EXPECT_EQ(Assess(none, &cmd), -1.0f);
  PrdSequence* empty = sequence("c", "", "", "");
  EXPECT_EQ(Assess(empty, &cmd), -1.0f);
  EXPECT_EQ(PercentCorrect("ABC", "ABD", 3), 200.0f / 3);
  EXPECT_EQ(PercentCorrect("", "", 0), 0.0f);
}

// The first report opens the file for writing, later ones add to it.
TEST_F(PrdReportTest, ReportsToTheOutputPath) {
  PrdSequence* s = sequence("p", "AC", "ch");
  std::string path = home + "/report.txt";
  testshell::writeFile(path, "old text\n");
  std::snprintf(cmd.outputPath, PRD_PATH, "%s", path.c_str());
  Output(s, &cmd);
  OutputLong(s, &cmd);
  // Closing brings buffered text into the file before it is read back, and makes the next Output
  // open its path anew.
  prdReportClose();
  EXPECT_EQ(testshell::readFile(path),
            "\n> p\n       \n1    AC" + std::string(48, ' ') + "    2\n     _H\n\n"
            "\nNAME p\nPRED    1 ALA A c   0.000 \nPRED    2 CYS C h   0.000 \n");
  EXPECT_EQ(testshell::drain(out), "");
  std::string bad = home + "/no/such/folder";
  std::snprintf(cmd.outputPath, PRD_PATH, "%s", bad.c_str());
  EXPECT_THROW(Output(s, &cmd), PrdFatal);
  EXPECT_EQ(testshell::drain(err), "Can not open output file " + bad + "\n");
}

TEST_F(PrdReportTest, PrintAlnLines) {
  // Positions are stored from 0 and printed from 1, so start2 = 2 and end2 = 6 appear as 3 and 7.
  // With two slots the valid indexes are 0 and 1, and index 2 prints nothing.
  PrdAlignments* a = AllocAln(2, 5, 6);
  std::snprintf(a->text1[1], static_cast<size_t>(a->textSize), "%s", "ACD-E");
  std::snprintf(a->text2[1], static_cast<size_t>(a->textSize), "%s", "AC-WE");
  a->identity[1] = 60.0f;
  a->columns[1] = 5;
  a->score[1] = 42;
  a->start1[1] = 0;
  a->end1[1] = 4;
  a->start2[1] = 2;
  a->end2[1] = 6;
  PrintAln(a, 0, 12, 1);
  EXPECT_EQ(testshell::drain(out),
            "ALN   0 <->  12   1 60.00000 5 42\n"
            "ALN   0 <->  12   1 1     ACD-E    5\n"
            "ALN   0 <->  12   1 3     AC-WE    7\n\n");
  PrintAln(a, 0, 12, 2);  // no such slot
  EXPECT_EQ(testshell::drain(out), "");
  DeallocAln(a);
}

// Residue 0 of the query has the homologue's residue 2 and an entry
// without a residue; residue 1 has no entry.
TEST_F(PrdReportTest, PrintPropLines) {
  PrdSequence* q = sequence("q", "AC", "ch", "HE");
  PrdSequence* h = sequence("h", "KLW", "ccc");
  for (int k = 0; k < PRD_PROFILES; k++) {
    q->profile[k][0] = 0.1f * static_cast<float>(k);
    q->profile[k][1] = 0.5f;
    h->profile[k][2] = 0.01f * static_cast<float>(k + 1);
  }
  PrdProjection* proj = AllocProj(2, 2);
  proj[0].n = 2;
  // The fields are printed as first, third, a derived value, second: 0.34657 is half the natural
  // logarithm of 100/50. The index 2 selects W in h and the profile column that follows it.
  proj[0].e[0] = PrdProjEntry{12.5f, 30.25f, 50.0f, 2, 3, h};
  // An index of -1 means no residue, so a fixed placeholder is printed and h is not looked up.
  proj[0].e[1] = PrdProjEntry{1.0f, 2.0f, 3.0f, -1, 0, h};
  proj[1].n = 0;
  PrintProp(q, proj);
  EXPECT_EQ(testshell::drain(out),
            "NAME q\n"
            "PRED    0 A H  q > 0.00000 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000 "
            " | 12.50000 50.00000 0.34657 30.25000 W  2 "
            "0.01000 0.02000 0.03000 0.04000 0.05000 0.06000 0.07000 "
            "000.000 - | \n"
            "PRED    1 C E  q > 0.50000 0.50000 0.50000 0.50000 0.50000 0.50000 0.50000 \n"
            "\n");
  DeallocProj(proj, 2);
}

TEST_F(PrdReportTest, PrintMatrixRows) {
  float** m = FloatMatrix(2, 3);
  // 0.0005f is slightly above 0.0005 as a float, hence its rounding up to 0.001.
  float values[2][3] = {{1, 2.5f, -3}, {0.0005f, 100, -0.25f}};
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) m[r][c] = values[r][c];
  PrintMatrix(m, 2, 3, "BR");
  EXPECT_EQ(testshell::drain(out), "BR   1.000   2.500  -3.000 \nBR   0.001 100.000  -0.250 \n");
  FreeFloatMatrix(m, 2);
}

// Rows filled with 100 r + c, to see which cells a utility writes.
float** numbered(int n) {
  // A value tells where it came from: 408 found elsewhere was copied from row 4, column 8. The
  // caller frees the matrix.
  float** m = FloatMatrix(n, n);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) m[r][c] = static_cast<float>(100 * r + c);
  return m;
}

// Every cell that differs from its numbered value.
std::vector<std::string> changed(float** m, int n) {
  // A cell overwritten with its own number goes unnoticed.
  std::vector<std::string> cells;
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++)
      if (m[r][c] != static_cast<float>(100 * r + c))
        cells.push_back(std::to_string(r) + "," + std::to_string(c) + "=" + std::to_string(static_cast<int>(m[r][c])));
  return cells;
}

TEST_F(PrdReportTest, SymmetryCopies) {
  float** par = numbered(12);
  MakeSymPar(par, 12);
  // Cell (r, c) takes the value of (c, r) where r - c is at least 9, so (10, 1) receives 110 from
  // (1, 10).
  EXPECT_EQ(changed(par, 12),
            (std::vector<std::string>{"9,0=9", "10,0=10", "10,1=110", "11,0=11", "11,1=111", "11,2=211"}));
  FreeFloatMatrix(par, 12);
  float** anti = numbered(14);
  MakeSymAnti(anti, 14);
  // Here cell (r, c) takes the value of (c + 4, r - 4) where r - c is at least 12: (13, 1)
  // receives 509 from (5, 9).
  EXPECT_EQ(changed(anti, 14), (std::vector<std::string>{"12,0=408", "13,0=409", "13,1=509"}));
  FreeFloatMatrix(anti, 14);
}

// Each result is the largest value of its column below the first row, but not less than -100.
// Column 1 holds -200 and -300 and gives -100, column 2 gives -99, and the 500s of row 0 have no
// effect.
TEST_F(PrdReportTest, DeriveSkipsTheFirstRow) {
  float** m = FloatMatrix(3, 3);
  float values[3][3] = {{500, 500, 500}, {1, -200, -150}, {2, -300, -99}};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c] = values[r][c];
  float out[3];
  Derive(m, 3, out);
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{2, -100, -99}));
  FreeFloatMatrix(m, 3);
}

TEST_F(PrdReportTest, CodesAndClearing) {
  // Codes 20 to 22 are still letters, G, Q and N; -1 and 23 lie just outside the range and give X.
  // The ninth character of text is for the terminator, which Int2Char writes.
  const int codes[] = {0, 4, 19, 20, 21, 22, -1, 23};
  char text[9];
  Int2Char(codes, 8, text);
  EXPECT_STREQ(text, "ACVGQNXX");
  // Cells start at 7 because fresh memory might be zero by chance and would then prove nothing.
  int** m = IntMatrix(2, 3);
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) m[r][c] = 7;
  NullMatrix(m, 2, 3);
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(m[r][c], 0);
  FreeIntMatrix(m, 2);
}

// Switching the setting both ways shows that vxVerbose looks it up on every call and keeps no
// earlier answer.
TEST_F(PrdReportTest, VerboseIsInformation) {
  setSettingLogical("l_info", 1);
  EXPECT_EQ(vxVerbose(), 1);
  setSettingLogical("l_info", 0);
  EXPECT_EQ(vxVerbose(), 0);
}

}  // namespace prdreport_test
