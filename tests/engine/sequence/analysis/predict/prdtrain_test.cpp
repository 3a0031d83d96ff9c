// Tests of the predictor's training file: every section read into the
// call's tables, the residue and state codes, the normalisation of the
// pair matrices, each failure's messages with its phase, the file name
// rule, and every block released after good and failed reads.
#include "engine/sequence/analysis/predict/prdtrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "tests/engine/sequence/analysis/predict/trainwriter.h"
#include "tests/engine/sequence/analysis/predict/callfixture.h"
#include "tests/engine/testshell.h"

namespace prdtrain_test {

using trainwriter::TrainFile;

// Each test builds a training text from the sections of a TrainFile, replaces those it is about,
// and passes the text through read(), which writes it to one file and runs ReadTrainData on the
// fixture's call. The checks then look at the reader's result, the tables hanging from that call
// and the text drained from the shell's out and err streams. Several tests read more than once
// with the same call, so they also cover the replacement of tables left by an earlier read. The
// last tests call Normalize, SplitString and prdTrainPath directly.
class PrdTrainTest : public callfixture::PrdCallTest {
protected:
  void SetUp() override {
    PrdCallTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this test the
    // lines below would go on to use a call that may not be set up.
    if (HasFatalFailure()) return;
    path = home + "/train.dat";
    std::snprintf(call.cmd->trainPath, PRD_PATH, "%s", path.c_str());
  }
  // Rewrites the file each time, so nothing of an earlier text remains. A failed write is reported
  // but does not stop the read. The result is 1 for a good file and 0 for a failure the reader
  // reports itself.
  int read(const std::string& text) {
    EXPECT_TRUE(trainwriter::writeText(path, text));
    return ReadTrainData(&call);
  }
  // The closing line of a failed read. Phase 0 is the database, 1 to 4 the pair matrices, 5 the
  // window cube, 6 the thresholds and 7 the reliability lines.
  std::string failure(int phase) { return "[3094] reading " + path + ", phase " + std::to_string(phase) + "\n"; }
  std::string path;
};

TEST_F(PrdTrainTest, AGoodFileFillsEveryTable) {
  TrainFile file;
  // The letters cover the special codes: X is read as G (7), Z gets 5 and B gets 2. States H, E
  // and C become 0, 1 and 2, with _ the same as C, and lower case counts like upper case in both
  // lines.
  file.database = "header\n" + trainwriter::entry("first", "ACDXZB", "HEC_he") +
                  trainwriter::entry("second", "gGw", "ccc") + "END\n";
  ASSERT_EQ(read(file.text()), 1) << testshell::drain(err);
  EXPECT_EQ(testshell::drain(err), "");
  EXPECT_EQ(testshell::drain(out), "");
  const PrdTrain& t = *call.train;
  ASSERT_EQ(t.nStr, 2);
  EXPECT_STREQ(t.NmDb[0], "first");
  EXPECT_STREQ(t.NmDb[1], "second");
  ASSERT_EQ(t.lenDb[0], 6);
  EXPECT_EQ(std::vector<int>(t.SeqDb[0], t.SeqDb[0] + 6), (std::vector<int>{0, 4, 3, 7, 5, 2}));
  EXPECT_EQ(std::vector<int>(t.StrDb[0], t.StrDb[0] + 6), (std::vector<int>{0, 1, 2, 2, 0, 1}));
  EXPECT_EQ(std::vector<int>(t.SeqDb[1], t.SeqDb[1] + 3), (std::vector<int>{7, 7, 17}));
  EXPECT_EQ(std::vector<int>(t.StrDb[1], t.StrDb[1] + 3), (std::vector<int>{2, 2, 2}));
  // Row and column are the residue codes; the values arrive normalised.
  EXPECT_NEAR(call.Bridge1[3][7], (std::log(0.004 + 0.0007) + 8) / 5.5, 1e-5);
  // The three Bridge matrices map v to (ln v + 8) / 5.5, so 0.01 gives (-4.605 + 8) / 5.5 = 0.617.
  EXPECT_NEAR(call.Bridge2[19][0], (std::log(0.01) + 8) / 5.5, 1e-5);
  // Alpha is divided by 8 instead, because its upper limit is 1 and ln 1 is 0: 0.5 gives (-0.693 +
  // 8) / 8 = 0.913.
  EXPECT_NEAR(call.Alpha[5][5], (std::log(0.5) + 8) / 8, 1e-5);
  EXPECT_EQ(call.MbrMat[0][0][0], 0.0f);
  // The default cube stores plane * 10000 + row * 100 + column, so a value names its own place and
  // a swapped index shows. Floats hold whole numbers of this size exactly, hence the plain
  // equality.
  EXPECT_EQ(call.MbrMat[7][3][11], 70311.0f);
  EXPECT_EQ(call.MbrMat[12][19][19], 121919.0f);
  EXPECT_EQ(t.ThresholdsM[0], 0.5f);
  EXPECT_EQ(t.ThresholdsM[13], 13.5f);
  EXPECT_EQ(t.ThresholdsS[13], -13.0f);
  // Only the RM lines outside single-sequence mode, in file order.
  ASSERT_EQ(t.nRel, 2);
  EXPECT_EQ(t.Rel[0][0], 100.0f);
  EXPECT_EQ(t.Rel[1][0], 300.0f);
  EXPECT_EQ(t.Rel[1][17], 317.0f);
}

TEST_F(PrdTrainTest, SingleSequenceModeTakesTheRsLines) {
  TrainFile file;
  // The RM line has only 3 values, which would fail the read if it were taken; here it must be
  // passed over before its fields are counted, as must the bare R line.
  file.rel = trainwriter::relLine("RM", 1, 3) + trainwriter::relLine("RS", 200) + "R\n" + trainwriter::relLine("RS", 400);
  call.cmd->singleSeq = 1;
  ASSERT_EQ(read(file.text()), 1) << testshell::drain(err);
  ASSERT_EQ(call.train->nRel, 2);
  EXPECT_EQ(call.train->Rel[0][0], 200.0f);
  EXPECT_EQ(call.train->Rel[1][17], 417.0f);
}

// A reliability line is split whole, even when it is longer than the
// 1024 characters of the other sections.
TEST_F(PrdTrainTest, LongReliabilityLinesAreSplitWhole) {
  TrainFile file;
  std::string wide = "RM";
  // The line comes to about 3600 characters. Cut at 1024 it would hold only the first five numbers
  // and fail the count of 18.
  for (int i = 0; i < 18; i++) wide += std::string(200, ' ') + std::to_string(i + 1);
  file.rel = wide + "\n";
  ASSERT_EQ(read(file.text()), 1) << testshell::drain(err);
  ASSERT_EQ(call.train->nRel, 1);
  EXPECT_EQ(call.train->Rel[0][17], 18.0f);
}

// Irregular files that must still be read without a message. Residues ahead of the name are
// accepted in the first entry only; FailuresReportTheirPhase has the same order refused in a later
// one.
TEST_F(PrdTrainTest, AcceptedVariants) {
  struct Case {
    const char* what;
    void (*change)(TrainFile&);
    int entries;
  } cases[] = {
      {"first entry out of order",
       [](TrainFile& f) { f.database = "SQ AC\nNM a\nSS HE\n" + trainwriter::entry("b", "W", "E") + "\n"; }, 2},
      {"comments and blank lines", [](TrainFile& f) { f.window = "#\n\n   \n" + f.window; }, 2},
      {"no thresholds, no table", [](TrainFile& f) { f.thresholds = f.rel = ""; }, 2},
      {"more than 20 numbers",
       [](TrainFile& f) {
         // All values are 0.03, so a surplus 9 taken into Bridge1 would stand out: it would be
         // normalised to the upper limit of 1.
         for (std::string& m : f.matrices) m = trainwriter::matrix([](int, int) { return 0.03; });
         for (std::string* m : {&f.matrices[0], &f.window}) {
           std::string wide;
           // Works line by line and needs a line end after the last line, which the writers always
           // add. Comment lines stay as they are, so only data rows grow to 23 numbers.
           for (size_t at = 0, end; (end = m->find('\n', at)) != std::string::npos; at = end + 1)
             wide += m->substr(at, end - at) + (m->at(at) == '#' ? "" : " 9 9 9") + "\n";
           *m = wide;
         }
       },
       2},
  };
  for (const Case& c : cases) {
    TrainFile file;
    c.change(file);
    EXPECT_EQ(read(file.text()), 1) << c.what << testshell::drain(err);
    EXPECT_EQ(call.train->nStr, c.entries) << c.what;
    EXPECT_EQ(testshell::drain(err), "") << c.what;
  }
  // The last case: the extra numbers are ignored.
  EXPECT_NEAR(call.Bridge1[0][0], (std::log(0.03) + 8) / 5.5, 1e-5);
  // The last cell of the cube would hold another value if the surplus numbers of a row spilled
  // into the next one.
  EXPECT_EQ(call.MbrMat[12][19][19], 121919.0f);
}

// The threshold values stay from call to call: without a thresholds
// section a new call has the sets of the last read; one line replaces the
// first set only.
TEST_F(PrdTrainTest, MissingThresholdsKeepTheirValues) {
  TrainFile file;
  ASSERT_EQ(read(file.text()), 1);
  EXPECT_EQ(call.train->ThresholdsM[4], 4.5f);
  EXPECT_EQ(call.train->ThresholdsS[4], -4.0f);
  // The call is released and built anew, so the 4.5 and -4 found after the next read can only come
  // from storage that outlives a call.
  MainDealloc(&call);
  MainAlloc(&call);
  DefaultCmd(call.cmd, 0);
  std::snprintf(call.cmd->trainPath, PRD_PATH, "%s", path.c_str());
  file.thresholds = "";
  file.rel = "";
  ASSERT_EQ(read(file.text()), 1);
  EXPECT_EQ(call.train->ThresholdsM[4], 4.5f);
  EXPECT_EQ(call.train->ThresholdsS[4], -4.0f);
  // A single line of doubled indices: entry 4 of ThresholdsM becomes 8, while ThresholdsS keeps
  // its -4 from the first read.
  file.thresholds = trainwriter::numbers(14, [](int i) { return i * 2; });
  ASSERT_EQ(read(file.text()), 1);
  EXPECT_EQ(call.train->ThresholdsM[4], 8.0f);
  EXPECT_EQ(call.train->ThresholdsS[4], -4.0f);
}

// n lines of 20 numbers.
std::string rows(int n) {
  std::string text;
  // No comment line is written, so n is the exact number of data rows: rows(5) stops inside a
  // 20-row matrix and rows(259) is one row short of the cube.
  for (int i = 0; i < n; i++) text += trainwriter::numbers(20, [](int c) { return c; });
  return text;
}

TEST_F(PrdTrainTest, FailuresReportTheirPhase) {
  struct Case {
    const char* what;
    void (*change)(TrainFile&);
    // How many sections are written before the file ends. With 3, the database and two matrices
    // are there, so the third matrix meets the end of the file and phase 3 is reported.
    int sections;
    const char* message;
    int phase;
  } cases[] = {
      {"states before residues in a later entry",
       [](TrainFile& f) { f.database = trainwriter::entry("a", "AC", "HE") + "NM b\nSS HE\nSQ AC\n\n"; }, 8, "[3098]", 0},
      {"residues before the name in a later entry",
       [](TrainFile& f) { f.database = trainwriter::entry("a", "AC", "HE") + "SQ AC\nNM b\nSS HE\n\n"; }, 8, "[3098]", 0},
      {"two names in a later entry",
       [](TrainFile& f) { f.database = trainwriter::entry("a", "AC", "HE") + "NM b\n" + trainwriter::entry("c", "W", "E"); },
       8, "[3098]", 0},
      {"two state lines", [](TrainFile& f) { f.database = trainwriter::entry("a", "AC", "HE") + "SS HE\n\n"; }, 8,
       "[3098]", 0},
      {"states shorter than residues", [](TrainFile& f) { f.database = trainwriter::entry("a", "ACD", "HE") + "\n"; },
       8, "[3098]", 0},
      {"states longer than residues", [](TrainFile& f) { f.database = trainwriter::entry("a", "AC", "HEC") + "\n"; },
       8, "[3098]", 0},
      {"a state letter outside HEC_", [](TrainFile& f) { f.database = trainwriter::entry("a", "AC", "HT") + "\n"; }, 8,
       "[3098]", 0},
      {"file ends after two matrices", [](TrainFile&) {}, 3, "[3095]", 3},
      {"file ends inside the first matrix",
       [](TrainFile& f) { f.matrices[0] = rows(5); }, 2, "[3095]", 1},
      {"a short helix row",
       [](TrainFile& f) { f.matrices[3] = "# h\n" + trainwriter::numbers(19, [](int) { return 1; }); }, 8, "[3096]", 4},
      {"file ends inside the cube", [](TrainFile& f) { f.window = rows(259); }, 6, "[3097]", 5},
      {"13 thresholds", [](TrainFile& f) { f.thresholds = trainwriter::numbers(13, [](int i) { return i; }); }, 8,
       "[3099]", 6},
      {"15 thresholds in the second line",
       [](TrainFile& f) {
         // The first line is correct, so the failure comes from the second. Unlike matrix rows, a
         // threshold line may not carry surplus numbers.
         f.thresholds = trainwriter::numbers(14, [](int i) { return i; }) + trainwriter::numbers(15, [](int i) { return i; });
       },
       8, "[3099]", 6},
      {"17 reliability values", [](TrainFile& f) { f.rel += trainwriter::relLine("RM", 5, 17); }, 8, "[3100]", 7},
  };
  for (const Case& c : cases) {
    TrainFile file;
    c.change(file);
    EXPECT_EQ(read(file.text(c.sections)), 0) << c.what;
    // Two lines are expected in this order: the section's own message with the path, then the
    // general line with the phase.
    EXPECT_EQ(testshell::drain(err), std::string(c.message) + " reading " + path + "\n" + failure(c.phase)) << c.what;
    if (std::string(c.message) == "[3098]") {
      EXPECT_EQ(call.train->nStr, 0) << c.what;  // the entries read are released
    }
  }
}

// This failure differs from the [3098] ones: the message about the letter goes to out, err gets
// only the phase line, and the entry read before the bad one stays counted.
TEST_F(PrdTrainTest, AnIllegalResidueLetterFailsTheDatabase) {
  TrainFile file;
  file.database = trainwriter::entry("a", "AC", "HE") + trainwriter::entry("b", "AJW", "HHH") + "\n";
  EXPECT_EQ(read(file.text()), 0);
  EXPECT_EQ(testshell::drain(out), "\n\a Error> illegal aminoacid symbol \"J\" in \"AJW\"\n");
  EXPECT_EQ(testshell::drain(err), failure(0));
  EXPECT_EQ(call.train->nStr, 1);  // released with the call
}

TEST_F(PrdTrainTest, AShortCubeLineIsFatal) {
  TrainFile file;
  // The first row is complete and the second has 12 numbers. A short row throws, whereas a file
  // that ends between rows of the cube returns 0 with [3097].
  file.window = trainwriter::numbers(20, [](int) { return 1; }) + trainwriter::numbers(12, [](int) { return 1; });
  // The file is written here and not through read(), so that the throwing call stands alone inside
  // EXPECT_THROW.
  ASSERT_TRUE(trainwriter::writeText(path, file.text()));
  EXPECT_THROW(ReadTrainData(&call), PrdFatal);
  // No phase line follows, since the exception leaves the reader before that line is printed.
  EXPECT_EQ(testshell::drain(err), "reading " + path + "\n");
}

TEST_F(PrdTrainTest, EntriesPastTheTablesAreSkipped) {
  TrainFile file;
  file.database = "";
  // Three entries more than the table holds. The name e999 checked below for the last slot means a
  // limit of 1000, so e1000 to e1002 are dropped and the read still succeeds.
  for (int i = 0; i < PRD_MAX_ENTRIES + 3; i++) file.database += trainwriter::entry("e" + std::to_string(i), "AW", "HE");
  file.database += "\n";
  ASSERT_EQ(read(file.text()), 1) << testshell::drain(err);
  EXPECT_EQ(call.train->nStr, PRD_MAX_ENTRIES);
  EXPECT_STREQ(call.train->NmDb[PRD_MAX_ENTRIES - 1], "e999");
  EXPECT_EQ(call.train->nRel, 2);  // the sections after the database are still read
}

TEST_F(PrdTrainTest, AGoodReadAfterAFailedOne) {
  TrainFile bad;
  bad.database = trainwriter::entry("a", "AC", "HE") + "SS HE\n\n";
  TrainFile good;
  // Two different points of failure: 8 writes the whole bad file, which fails in the database, and
  // 3 cuts the good file after two matrices, when its entries are already loaded.
  for (int sections : {8, 3}) {
    EXPECT_EQ(read(sections == 8 ? bad.text() : good.text(sections)), 0);
    testshell::drain(err);
    ASSERT_EQ(read(good.text()), 1) << testshell::drain(err);
    EXPECT_EQ(call.train->nStr, 2);
    EXPECT_STREQ(call.train->NmDb[1], "second");
    EXPECT_EQ(call.train->nRel, 2);
  }
  // A second good read replaces the tables of the first.
  const size_t live = prdLiveBlocks();
  ASSERT_EQ(read(good.text()), 1);
  // The same file needs the same number of blocks, so a higher count would mean that tables of the
  // previous read were not released.
  EXPECT_EQ(prdLiveBlocks(), live);
}

TEST_F(PrdTrainTest, Normalisation) {
  // The upper limit of the Bridge matrices, about 0.082: (-2.5 + 8) / 5.5 is exactly 1, and larger
  // values such as 0.5 are cut to it.
  const double e25 = std::exp(-2.5);
  struct Case {
    // A pointer to member lets each case name the matrix it changes; the loop applies it to the
    // fixture's call.
    float** PrdCall::*matrix;
    double value, want;
  } cases[] = {
      {&PrdCall::Bridge1, 0.0, (std::log(0.0005) + 8) / 5.5}, {&PrdCall::Bridge2, -3.0, (std::log(0.0005) + 8) / 5.5},
      {&PrdCall::Bridge3, e25, 1.0},                           {&PrdCall::Bridge1, 0.5, 1.0},
      {&PrdCall::Alpha, 1.0, 1.0},                             {&PrdCall::Alpha, 7.0, 1.0},
      {&PrdCall::Alpha, 0.0, (std::log(0.0005) + 8) / 8},     {&PrdCall::Bridge2, std::exp(-5.25), 0.5},
      // A field read as "nan" ends at the floor like any value below it.
      {&PrdCall::Bridge1, std::nan(""), (std::log(0.0005) + 8) / 5.5},
  };
  // Checks the expected floor itself by a number worked out apart: ln 0.0005 is -7.601, and 0.399
  // / 5.5 is 0.0726.
  EXPECT_NEAR(cases[0].want, 0.0726, 5e-5);
  for (const Case& c : cases) {
    // Normalize changes the matrices in place, so all four are refilled for each case; otherwise
    // values already normalised would go through the logarithm again.
    for (float** m : {call.Bridge1, call.Bridge2, call.Bridge3, call.Alpha})
      for (int r = 0; r < PRD_RESIDUES; r++)
        for (int k = 0; k < PRD_RESIDUES; k++) m[r][k] = 0.01f;
    (call.*c.matrix)[4][9] = static_cast<float>(c.value);
    Normalize(&call);
    EXPECT_NEAR((call.*c.matrix)[4][9], c.want, 1e-5) << c.value;
  }
}

TEST_F(PrdTrainTest, SplitString) {
  struct Case {
    const char* text;
    int max;
    std::vector<std::string> want;
  } cases[] = {
      {"a  b\tc\n", 5, {"a", "b", "c"}},
      {"a b c d\n", 2, {"a", "b"}},
      {"  x y", 5, {"x"}},  // no line end: the last character is lost
      {"x", 5, {}},
      {"", 5, {}},
      {"   \n", 5, {}},
  };
  // Eight slots are enough because the largest max in the cases is 5 and no more than max fields
  // are returned.
  char* fields[8];
  for (const Case& c : cases) {
    int n = SplitString(c.text, fields, c.max);
    EXPECT_EQ(std::vector<std::string>(fields, fields + n), c.want) << c.text;
  }
}

TEST_F(PrdTrainTest, TheFileNameRule) {
  const char* saved = std::getenv("PRE_DIR");
  // The value is copied because setenv may invalidate the pointer from getenv. Later the pointer
  // serves only to tell whether the variable was set at all.
  std::string keep = saved ? saved : "";
  struct Case {
    const char* trainPath;
    const char* preDir;  // null: unset
    int dssp;
    std::string want;
  } cases[] = {
      {"/x/own.dat", "/ignored", 1, "/x/own.dat"},
      {"", "/data", 1, "/data/dssp.dat"},
      {"", "/data", 0, "/data/stride.dat"},
      {"", nullptr, 1, "./dssp.dat"},
      {"", nullptr, 0, "./stride.dat"},
  };
  for (const Case& c : cases) {
    if (c.preDir)
      setenv("PRE_DIR", c.preDir, 1);
    else
      unsetenv("PRE_DIR");
    std::snprintf(call.cmd->trainPath, PRD_PATH, "%s", c.trainPath);
    call.cmd->dsspTrain = static_cast<unsigned char>(c.dssp);
    // Twice the path length leaves room for a long directory with the file name added.
    char name[2 * PRD_PATH];
    prdTrainPath(call.cmd, name, sizeof name);
    EXPECT_EQ(std::string(name), c.want);
  }
  // The home directory holds no stride.dat, and dsspTrain is still 0 from the last case, so the
  // default name is tried and cannot be opened. This failure prints [3093] alone, without a phase
  // line.
  setenv("PRE_DIR", home.c_str(), 1);
  call.cmd->trainPath[0] = 0;
  EXPECT_EQ(ReadTrainData(&call), 0);
  EXPECT_EQ(testshell::drain(err), "[3093] Can not open " + home + "/stride.dat\n");
  // Puts the environment back for later tests in the same process, including the case where the
  // variable was not set before.
  if (saved)
    setenv("PRE_DIR", keep.c_str(), 1);
  else
    unsetenv("PRE_DIR");
}

}  // namespace prdtrain_test
