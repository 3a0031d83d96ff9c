// Tests of the predictor's driver through Sstructure in the command loop,
// over training files written by the test: outcomes forced by the
// thresholds, M_out from the reliability entry, the messages of a failed
// read with their phases, a good call after a failed one, illegal letters,
// the 5000-sequence limit and the release of every block.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/commands/alignnum.h"
#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/predict/trainwriter.h"
#include "tests/engine/testscript.h"

namespace prddriver_test {

// Single-sequence thresholds: index k at 0, every other one 99; the other
// set all 99.
std::string thresholdsWithZeroAt(int k) {
  // The homologue set is written first, then the single-sequence set. In the second, k from 7 to
  // 13 picks a threshold for unsupported residues: 9 is helix, 7 antiparallel strand.
  return trainwriter::numbers(14, [](int) { return 99; }) +
         trainwriter::numbers(14, [k](int i) { return i == k ? 0 : 99; });
}

// An RS entry whose seven ranges hold every profile value in [-1, 100].
std::string relAroundZero(double reliability) {
  // Reliability comes first on the line, before the values 1 2 3, but M_out holds it in its last
  // row.
  return "RS " + trainwriter::number(reliability) + " 1 2 3" +
         trainwriter::numbers(14, [](int i) { return i % 2 ? 100 : -1; }).insert(0, " ");
}

// The tests write vekdssp.dat into home, and s_vekhome points the driver there. With l_info off,
// printed holds the result without progress lines.
class PredictorDriverTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setString("s_vekhome", home + "/");
    // Baseline for TearDown: whether the calls of a test succeed or fail, they have to give back
    // their predictor blocks.
    blocks = prdLiveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(prdLiveBlocks(), blocks);
    ScriptTest::TearDown();
  }
  void train(const trainwriter::TrainFile& t, int sections = 8) {
    // A failed assertion leaves just this helper; the test that called it goes on.
    ASSERT_TRUE(trainwriter::writeText(home + "/vekdssp.dat", t.text(sections)));
  }
  const S_VAMT* mOut() const { return sh->nMatrices > 0 ? &sh->vamt[0] : nullptr; }
  size_t blocks = 0;
};

TEST_F(PredictorDriverTest, ThresholdsForceTheOutcome) {
  trainwriter::TrainFile t;
  // Index 9 at 0 lets helix through for unsupported residues while 99 holds the other rules back,
  // so the end rule alone shapes the result: 20 residues give 3 coil, 14 helix and 3 coil, and 6
  // residues are nothing but ends.
  t.thresholds = thresholdsWithZeroAt(9);
  t.rel = trainwriter::relLine("RM", 5) + relAroundZero(0.75);
  train(t);
  const testscript::Script scripts[] = {
      {"print Sstructure(\"ACDEFGHIKLMNPQRSTVWY\")\n", "___HHHHHHHHHHHHHH___ \n", nullptr},
      {"print Sstructure(\"acdefghiklmnpqrstvwy\")\n", "___HHHHHHHHHHHHHH___ \n", nullptr},
      {"print Sstructure(\"ACDEFG\")\n", "______ \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  // M_out comes from the last script, the call with 6 residues, hence 6 columns. The values are
  // filled in although that prediction is coil throughout.
  const S_VAMT* m = mOut();
  ASSERT_TRUE(m && m->mt);
  ASSERT_EQ(m->rows, 4);
  ASSERT_EQ(m->cols, 6);
  for (int c = 0; c < 6; c++) {
    EXPECT_FLOAT_EQ(m->mt[0][c], 1.0f);
    EXPECT_FLOAT_EQ(m->mt[1][c], 2.0f);
    EXPECT_FLOAT_EQ(m->mt[2][c], 3.0f);
    EXPECT_FLOAT_EQ(m->mt[3][c], 0.75f);
  }
}

TEST_F(PredictorDriverTest, StrandThresholdAndUnmatchedReliability) {
  trainwriter::TrainFile t;
  // Index 7 opens the antiparallel strand rule; 10 residues less three at both ends leave EEEE.
  t.thresholds = thresholdsWithZeroAt(7);
  t.rel = trainwriter::relLine("RS", 5);  // ranges far from 0: nothing matches
  train(t);
  const testscript::Script scripts[] = {
      {"print Sstructure(\"ACDEFGHIKL\")\n", "___EEEE___ \n", nullptr},
  };
  check(scripts, 1);
  const S_VAMT* m = mOut();
  ASSERT_TRUE(m && m->mt);
  ASSERT_EQ(m->cols, 10);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 10; c++) EXPECT_EQ(m->mt[r][c], 0.0f) << r << " " << c;
}

TEST_F(PredictorDriverTest, FailedReadsReportTheirPhaseAndTheNextCallWorks) {
  const std::string path = home + "/vekdssp.dat";
  trainwriter::TrainFile disorder;
  disorder.database = trainwriter::entry("one", "ACD", "HEC") + "NM two\nSS CCC\nSQ GGG\nEND\n";
  trainwriter::TrainFile thirteen;
  thirteen.thresholds = trainwriter::numbers(13, [](int) { return 1; });
  // The phase counts the sections of the file from 0: a disordered database entry fails in phase
  // 0, short thresholds in phase 6, and a file cut after three sections in phase 3.
  struct Case {
    const trainwriter::TrainFile* file;
    int sections;
    std::string first, second;
  } cases[] = {
      {nullptr, 0, "[3093] Can not open " + path, ""},
      {&disorder, 8, "[3098] reading " + path, "[3094] reading " + path + ", phase 0"},
      {&thirteen, 8, "[3099] reading " + path, "[3094] reading " + path + ", phase 6"},
      {&disorder, 0, "", ""},  // replaced below: a file that ends after two matrices
  };
  trainwriter::TrainFile good;
  cases[3] = {&good, 3, "[3095] reading " + path, "[3094] reading " + path + ", phase 3"};
  for (const Case& c : cases) {
    // Lets the first case run without a file and keeps a case from reading the data of the one
    // before.
    std::remove(path.c_str());
    if (c.file) train(*c.file, c.sections);
    run("print Sstructure(\"ACDEFGHIKL\")\n");
    EXPECT_EQ(printed, "") << c.first;
    size_t at = reported.find(c.first);
    EXPECT_NE(at, std::string::npos) << reported;
    if (!c.second.empty()) {
      // Searching from the first message onwards also checks the order: the specific error has to
      // come before the one that names the phase.
      EXPECT_NE(reported.find(c.second, at), std::string::npos) << reported;
    }
    while (sh->inputDepth > 0) czcmfi();
  }
  trainwriter::TrainFile ok;
  ok.thresholds = thresholdsWithZeroAt(9);
  train(ok);
  // Eleven residues leave 3 to 7 as helix, five long and so the shortest run that stays.
  const testscript::Script after[] = {{"print Sstructure(\"ACDEFGHIKLM\")\n", "___HHHHH___ \n", nullptr}};
  check(after, 1);
}

// A member of a shell alignment is predicted with the other members as
// homologues: only the homologue threshold set's supported helix threshold
// is 0, so helix marks exactly the residues a homologue supported, while
// the same residues alone (single-sequence set, all 99) stay coil.
TEST_F(PredictorDriverTest, AlignmentMembersServeAsHomologues) {
  trainwriter::TrainFile t;
  t.thresholds = trainwriter::numbers(14, [](int i) { return i == 2 ? 0 : 99; }) +
                 trainwriter::numbers(14, [](int) { return 99; });
  train(t);
  const std::string query = "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRV";
  std::string other = query;
  // The query has no W, so 14 of its 40 residues become W and 26 stay: similar enough to give
  // support without being identical.
  for (size_t i = 0; i < other.size(); i += 3) other[i] = other[i] == 'W' ? 'F' : 'W';
  testshell::writeFile(home + "/pair.fa", ">q\n" + query + "\n>h\n" + other + "\n");
  run("read alignment \"pair.fa\" mute\n");
  ASSERT_EQ(reported, "");
  run("print Sstructure(q)\n");
  ASSERT_EQ(reported, "");
  ASSERT_EQ(printed.size(), query.size() + 2) << printed;
  EXPECT_EQ(printed.substr(0, 3), "___");
  // How far the support reaches is left open; ten helix letters in a row are enough.
  EXPECT_NE(printed.find("HHHHHHHHHH"), std::string::npos) << printed;
  // Given as a literal, the residues come without alignment partners, so the single-sequence set
  // applies.
  run(("print Sstructure(\"" + query + "\")\n").c_str());
  EXPECT_EQ(printed, std::string(query.size(), '_') + " \n");
}

// With l_info the call shows its progress line and names the database
// entries that gave identical fragments: the query is itself an entry.
TEST_F(PredictorDriverTest, VerboseCallShowsProgressAndFragmentSources) {
  const std::string query = "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRV";
  trainwriter::TrainFile t;
  t.database = trainwriter::entry("twin", query, std::string(query.size(), 'H')) +
               trainwriter::entry("other", "GGGGGGGGGGGGGGGGGGGG", "CCCCCCCCCCCCCCCCCCCC") + "END\n";
  train(t);
  testshell::writeFile(home + "/one.fa", ">solo\n" + query + "\n");
  run("read sequence \"one.fa\" mute\n");
  ASSERT_EQ(reported, "");
  setLogical("l_info", 1);
  // Assigning to x keeps the prediction itself out of printed, which then holds the progress text
  // alone.
  run("x = Sstructure(solo)\n");
  setLogical("l_info", 0);
  std::string name = "solo";
  // Read after the call, because the call may raise MaxNameLength.
  name.resize(static_cast<size_t>(MaxNameLength > 4 ? MaxNameLength : 4), ' ');
  const std::string expected = " Info>  " + name + " : " + std::string(49, '.') + "!\n" +
                               " Info>  Identical 7-residue fragments found in:\n Info>  twin\n";
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(reported, "");
}

TEST_F(PredictorDriverTest, IllegalLetterFailsTheCall) {
  trainwriter::TrainFile t;
  train(t);
  run("print Sstructure(\"ACD1EF\")\n");
  EXPECT_EQ(printed.find("___"), std::string::npos) << printed;
  // The message may arrive on either stream, so both are searched together.
  EXPECT_NE((printed + reported).find("illegal aminoacid symbol \"1\""), std::string::npos) << printed << reported;
  while (sh->inputDepth > 0) czcmfi();
}

TEST_F(PredictorDriverTest, MoreSequencesThanTheTableHoldsAreRefused) {
  trainwriter::TrainFile t;
  train(t);
  // One more than the limit. The text outputs are null, so the call has to refuse before it stores
  // a prediction.
  const int n = 5001;
  std::vector<char*> texts(n, const_cast<char*>("ACDEF"));
  std::vector<S_VASE*> names(n, nullptr);
  std::vector<char*> outs(n, nullptr);
  std::vector<float*> rows(n, nullptr);
  std::vector<int> lengths(n, 5);
  // The refusal may go to the stderr of the process or to the shell's err, so both are collected.
  testing::internal::CaptureStderr();
  int r = PredatorEXT(texts.data(), names.data(), outs.data(), rows.data(), rows.data(), rows.data(), rows.data(),
                      lengths.data(), n, 0, 0);
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_EQ(r, 0);
  EXPECT_NE(said.find("at most 5000 sequences"), std::string::npos) << said;
}

TEST_F(PredictorDriverTest, NameWidthOnlyGrows) {
  trainwriter::TrainFile t;
  train(t);
  char text[] = "ACDEFGHIKL";
  char* texts[] = {text};
  S_VASE named;
  named.name[0] = 0;
  std::snprintf(named.name, sizeof named.name, "%s", "averyveryverylongname");
  S_VASE* names[] = {&named};
  char out[10];
  float v[4][10];
  char* outs[] = {out};
  float* r0[] = {v[0]};
  float* r1[] = {v[1]};
  float* r2[] = {v[2]};
  float* r3[] = {v[3]};
  int lengths[] = {10};
  ASSERT_EQ(PredatorEXT(texts, names, outs, r0, r1, r2, r3, lengths, 1, 0, 0), 1);
  int width = MaxNameLength;
  // 21 is the length of the long name. The width may be larger, because MaxNameLength outlives a
  // test and an earlier call may have raised it further.
  EXPECT_GE(width, 21);
  std::snprintf(named.name, sizeof named.name, "%s", "short");
  ASSERT_EQ(PredatorEXT(texts, names, outs, r0, r1, r2, r3, lengths, 1, 0, 0), 1);
  EXPECT_EQ(MaxNameLength, width);
}

}  // namespace prddriver_test
