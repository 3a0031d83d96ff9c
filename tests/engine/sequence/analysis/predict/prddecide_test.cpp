// Tests of the predictor's state decision and reliability lookup: hand-made
// profiles through every decision rule, the threshold set chosen by mode and
// support, long alternating predictions, and the first matching
// reliability entry.
#include "engine/sequence/analysis/predict/prddecide.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"

namespace prddecide_test {

// Values of one profile row over the residues from ... to.
struct Span {
  // A later span overwrites an earlier one, so the strand inside a helix case can set helix to 1
  // over 3 to 10 and then back to 0 over 6 to 8.
  int row, from, to;
  float value;
};

// Fixture that owns what the tests build: sequence() returns a raw pointer but also records it in
// made, and TearDown frees those, so a test must not free a sequence itself.
class PrdDecideTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Zeroed options mean homologue mode with the fragment option off. Zeroed training data means
    // a null Rel and nRel 0, which ProbAndRelWithoutEntries relies on.
    std::memset(&cmd, 0, sizeof cmd);
    std::memset(&train, 0, sizeof train);
    // Equal values in both sets make mode and support irrelevant until a test overwrites them. 0.5
    // is exact in binary, so rounding does not disturb the cases that test equality.
    for (int k = 0; k < PRD_THRESHOLDS; k++) train.ThresholdsM[k] = train.ThresholdsS[k] = 0.5f;
  }
  void TearDown() override {
    for (PrdSequence* s : made) FreeSeq(s);
    prdReleaseAll();
  }

  // A sequence of length residues with every profile value 0, no support
  // and no fragment states, then the spans applied.
  PrdSequence* sequence(int length, const std::vector<Span>& spans) {
    PrdSequence* s = static_cast<PrdSequence*>(ckalloc(sizeof(PrdSequence)));
    // Leaves predicted and the rel rows null, so Decide has to allocate the text itself.
    std::memset(s, 0, sizeof *s);
    s->length = length;
    s->support = static_cast<int32_t*>(ckalloc(sizeof(int32_t) * static_cast<size_t>(length)));
    s->fragmentStates = static_cast<char*>(ckalloc(static_cast<size_t>(length) + 1));
    for (int i = 0; i < length; i++) {
      s->support[i] = 0;
      s->fragmentStates[i] = '?';
    }
    for (float*& p : s->profile) {
      p = static_cast<float*>(ckalloc(sizeof(float) * static_cast<size_t>(length)));
      for (int i = 0; i < length; i++) p[i] = 0.0f;
    }
    for (const Span& sp : spans)
      for (int i = sp.from; i <= sp.to; i++) s->profile[sp.row][i] = sp.value;
    made.push_back(s);
    return s;
  }

  std::string decide(PrdSequence* s) {
    Decide(s, &cmd, &train);
    return std::string(s->predicted, static_cast<size_t>(s->length));
  }

  PrdOptions cmd;
  PrdTrain train;
  std::vector<PrdSequence*> made;
};

// Every threshold is 0.5, every residue unsupported.
TEST_F(PrdDecideTest, RulesOnHandMadeProfiles) {
  // A single helix or strand value counts when it is at least the threshold. Helix runs of up to
  // four and strand runs of up to two turn into coil, as do the first and last three residues. In
  // the strand inside a helix case, helix is left at 3 to 5 and 9 to 10, both too short, while the
  // strand of three at 6 to 8 stays.
  struct Case {
    const char* what;
    int length;
    // Window rules need a mean above the threshold. The helix results fit a mean over residues i
    // to i + 5 that marks i + 1 to i + 4, for i from 7 to length - 14. With values 1 over 0 to 12,
    // the means at 7, 8 and 9 are 1, 0.83 and 0.67 and the one at 10 is just 0.5, so 8 to 13
    // become helix.
    std::vector<Span> spans;
    // Four neighbouring turn values must each exceed the threshold, and the middle two residues
    // become coil: turns at 8 to 11 break the helix at 9 and 10. A mean would not do, since 0.6,
    // 0.6, 0.6 and 0.5 average 0.575 yet change nothing. Turns at 9 to 12 cut the window helix at
    // 8 to 12 into pieces of two and one, too short to stay.
    std::string want;
  } cases[] = {
      {"helix value equal to the threshold", 12, {{PRD_HELIX, 3, 7, 0.5f}}, "ccchhhhhcccc"},
      {"helix just below the threshold", 12, {{PRD_HELIX, 3, 7, 0.49f}}, "cccccccccccc"},
      {"helix of three becomes coil", 12, {{PRD_HELIX, 3, 5, 0.9f}}, "cccccccccccc"},
      {"helix of four becomes coil", 12, {{PRD_HELIX, 3, 6, 0.9f}}, "cccccccccccc"},
      {"antiparallel strand of two becomes coil", 12, {{PRD_ANTIPARALLEL, 4, 5, 0.5f}}, "cccccccccccc"},
      {"parallel strand of three stays", 12, {{PRD_PARALLEL, 4, 6, 0.5f}}, "cccceeeccccc"},
      {"helix wins over strand", 12, {{PRD_HELIX, 3, 8, 1}, {PRD_ANTIPARALLEL, 3, 8, 1}}, "ccchhhhhhccc"},
      {"strand inside a helix", 14, {{PRD_HELIX, 3, 10, 1}, {PRD_HELIX, 6, 8, 0}, {PRD_PARALLEL, 6, 8, 1}},
       "cccccceeeccccc"},
      {"six residues are coil throughout", 6, {{PRD_HELIX, 0, 5, 1}}, "cccccc"},
      {"ends are coil", 11, {{PRD_HELIX, 0, 10, 1}}, "ccchhhhhccc"},
      {"one residue", 1, {{PRD_HELIX, 0, 0, 1}}, "c"},
      {"nothing", 0, {}, ""},
      {"window helix above the threshold", 22, {{PRD_NN_HELIX, 0, 21, 0.51f}}, "cccccccchhhhhccccccccc"},
      {"window helix mean equal to the threshold", 22, {{PRD_NN_HELIX, 0, 21, 0.5f}}, std::string(22, 'c')},
      {"window helix needs more than 20 residues", 20, {{PRD_NN_HELIX, 0, 19, 1}}, std::string(20, 'c')},
      {"window helix mean of six from residue 7", 26, {{PRD_NN_HELIX, 0, 12, 1}},
       std::string(8, 'c') + std::string(6, 'h') + std::string(12, 'c')},
      {"last window helix at length - 14", 26, {{PRD_NN_HELIX, 0, 25, 1}},
       std::string(8, 'c') + std::string(9, 'h') + std::string(9, 'c')},
      {"window strand above the threshold", 20, {{PRD_NN_STRAND, 0, 19, 0.6f}}, "cccccccceeeccccccccc"},
      {"window strand mean equal to the threshold", 20, {{PRD_NN_STRAND, 0, 19, 0.5f}},
       std::string(20, 'c')},
      {"window strand needs more than 18 residues", 18, {{PRD_NN_STRAND, 0, 17, 1}},
       std::string(18, 'c')},
      {"window coil splits a helix", 18, {{PRD_HELIX, 0, 17, 1}, {PRD_NN_COIL, 0, 17, 0.6f}},
       "ccchhhhhchhhhhhccc"},
      {"window coil mean equal to the threshold", 18, {{PRD_HELIX, 0, 17, 1}, {PRD_NN_COIL, 0, 17, 0.5f}},
       "ccchhhhhhhhhhhhccc"},
      {"window coil needs more than 17 residues", 17, {{PRD_HELIX, 0, 16, 1}, {PRD_NN_COIL, 0, 16, 1}},
       "ccchhhhhhhhhhhccc"},
      {"four turn values split a helix", 20, {{PRD_HELIX, 0, 19, 1}, {PRD_TURN, 8, 11, 0.6f}},
       "ccchhhhhhcchhhhhhccc"},
      {"three turn values do nothing", 20, {{PRD_HELIX, 0, 19, 1}, {PRD_TURN, 8, 10, 0.6f}},
       "ccchhhhhhhhhhhhhhccc"},
      {"a turn value equal to the threshold does nothing", 20,
       {{PRD_HELIX, 0, 19, 1}, {PRD_TURN, 8, 10, 0.6f}, {PRD_TURN, 11, 11, 0.5f}}, "ccchhhhhhhhhhhhhhccc"},
      {"turn overrides the window helix", 22, {{PRD_NN_HELIX, 0, 21, 1}, {PRD_TURN, 9, 12, 1}},
       std::string(22, 'c')},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(sequence(c.length, c.spans)), c.want) << c.what;
}

// Homologue set: supported 0.3, unsupported 0.7; single-sequence set:
// supported 0.1, unsupported 0.9. Helix values over residues 3 ... 9.
TEST_F(PrdDecideTest, ThresholdSetByModeAndSupport) {
  // The values are spread so that a wrong choice shows: 0.8 would pass the homologue set's 0.7 but
  // fails 0.9, and 0.5 with support would pass 0.1, so the coil there means that single-sequence
  // mode takes the unsupported half.
  for (int k = 0; k < 7; k++) {
    train.ThresholdsM[k] = 0.3f;
    train.ThresholdsM[k + 7] = 0.7f;
    train.ThresholdsS[k] = 0.1f;
    train.ThresholdsS[k + 7] = 0.9f;
  }
  struct Case {
    const char* what;
    int single, support;
    float value;
    const char* want;
  } cases[] = {
      {"homologues, supported", 0, 1, 0.5f, "ccchhhhhhccc"},
      {"homologues, unsupported", 0, 0, 0.5f, "cccccccccccc"},
      {"homologues, unsupported, above", 0, 0, 0.7f, "ccchhhhhhccc"},
      {"single sequence ignores support", 1, 1, 0.5f, "cccccccccccc"},
      {"single sequence uses its own set", 1, 0, 0.8f, "cccccccccccc"},
      {"single sequence, above", 1, 0, 0.9f, "ccchhhhhhccc"},
      {"negative support counts as support", 0, -2, 0.5f, "ccchhhhhhccc"},
  };
  for (const Case& c : cases) {
    cmd.singleSeq = static_cast<unsigned char>(c.single);
    // Residue 9 can meet the threshold too, but it is one of the last three of 12, so helix shows
    // at 3 to 8.
    PrdSequence* s = sequence(12, {{PRD_HELIX, 3, 9, c.value}});
    for (int i = 0; i < 12; i++) s->support[i] = c.support;
    EXPECT_EQ(decide(s), c.want) << c.what;
  }
}

// The window's first residue decides a window rule's threshold.
TEST_F(PrdDecideTest, WindowSupportIsTheFirstResidues) {
  // With 22 residues, helix windows start at 7 and 8 alone. Supporting those two lowers the
  // threshold for the mean 0.5 to 0.3. Supporting 9 to 21 touches later residues of both windows,
  // yet the threshold stays 0.7.
  for (int k = 0; k < 7; k++) {
    train.ThresholdsM[k] = 0.3f;
    train.ThresholdsM[k + 7] = 0.7f;
  }
  struct Case {
    const char* what;
    int from, to;
    std::string want;
  } cases[] = {
      {"window starts supported", 7, 8, "cccccccchhhhhccccccccc"},
      {"only the rest of the windows supported", 9, 21, std::string(22, 'c')},
  };
  for (const Case& c : cases) {
    PrdSequence* s = sequence(22, {{PRD_NN_HELIX, 0, 21, 0.5f}});
    for (int i = c.from; i <= c.to; i++) s->support[i] = 1;
    EXPECT_EQ(decide(s), c.want) << c.what;
  }
}

TEST_F(PrdDecideTest, CorrectAsnRuns) {
  // CorrectAsn replaces a run of letter no longer than limit, provided another letter follows
  // within length. A run touching the end is left alone: eec becomes ccc but cee stays, and ceecee
  // cut at length 3 counts as such a run.
  struct Case {
    const char* text;
    int length;
    char letter;
    int limit;
    const char* want;
  } cases[] = {
      {"ceec", 4, 'e', 2, "cccc"},
      {"ceeec", 5, 'e', 2, "ceeec"},
      {"cee", 3, 'e', 2, "cee"},
      {"eec", 3, 'e', 2, "ccc"},
      {"hhhhchhhhhc", 11, 'h', 4, "ccccchhhhhc"},
      {"cheh", 4, 'h', 4, "cceh"},
      {"ceecee", 3, 'e', 2, "ceecee"},
      {"", 0, 'e', 2, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    CorrectAsn(&text[0], c.length, c.letter, 'c', c.limit);
    EXPECT_EQ(text, c.want) << c.text;
  }
}

// 350 runs of each letter, more than any fixed run list of 300.
TEST_F(PrdDecideTest, LongAlternatingPrediction) {
  std::string text;
  for (int k = 0; k < 350; k++) text += "ce";
  // Of the 350 single e runs, 349 are followed by c and replaced; the last, at index 699, reaches
  // the end and stays.
  std::string want(699, 'c');
  want += 'e';
  CorrectAsn(&text[0], 700, 'e', 'c', 2);
  EXPECT_EQ(text, want);

  PrdSequence* s = sequence(700, {});
  for (int i = 0; i < 700; i++) s->profile[i % 2 ? PRD_ANTIPARALLEL : PRD_HELIX][i] = 1;
  EXPECT_EQ(decide(s), std::string(700, 'c'));

  PrdSequence* runs = sequence(700, {});
  // Helix runs of three between single strand residues: longer than in the sequence before, but
  // still too short to stay.
  for (int i = 0; i < 700; i++) runs->profile[i % 4 == 3 ? PRD_ANTIPARALLEL : PRD_HELIX][i] = 1;
  std::string got = decide(runs);
  EXPECT_EQ(got.find_first_not_of('c'), std::string::npos) << got.substr(650);
}

TEST_F(PrdDecideTest, FragmentStatesOnlyWithTheOption) {
  for (int on = 0; on < 2; on++) {
    cmd.useIdentFragments = static_cast<unsigned char>(on);
    PrdSequence* s = sequence(12, {{PRD_HELIX, 3, 9, 1}});
    // A given state replaces the decision and ? keeps it: residues 2, 3, 8 and 9 of ccchhhhhhccc
    // survive as c, h, h, c. The lone h at 3 and the E at 0 show that the states go in after the
    // short-run and end rules.
    std::memcpy(s->fragmentStates, "EE??CCCC??HH", 12);
    EXPECT_EQ(decide(s), on ? "EEchCCCChcHH" : "ccchhhhhhccc") << on;
  }
}

TEST_F(PrdDecideTest, PredictedTextAllocatedWithATerminator) {
  PrdSequence* s = sequence(12, {{PRD_HELIX, 3, 8, 1}});
  Decide(s, &cmd, &train);
  EXPECT_STREQ(s->predicted, "ccchhhhhhccc");
}

// Entry e's range k is [k + e, k + e + 0.5]; entry 1 is tested for residue
// values k + 1.25, entry 2 is wide, entry 3 catches every value.
TEST_F(PrdDecideTest, ProbAndRelFirstEnclosingEntry) {
  // Range k of an entry is to be tested against profile row rowOfRange[k].
  static const int rowOfRange[7] = {PRD_ANTIPARALLEL, PRD_PARALLEL, PRD_HELIX, PRD_TURN,
                                    PRD_NN_HELIX,     PRD_NN_STRAND, PRD_NN_COIL};
  float rel[3][PRD_REL_VALUES];
  for (int e = 0; e < 3; e++) {
    // An entry starts with its four results; the low and high ends of range k follow at 4 + 2k and
    // 5 + 2k. For e = 1 the results are 20 to 23 and range 2 is 3 to 3.5.
    for (int m = 0; m < 4; m++) rel[e][m] = static_cast<float>(10 * (e + 1) + m);
    for (int k = 0; k < 7; k++) {
      rel[e][4 + 2 * k] = e < 2 ? static_cast<float>(k + e) : 0.0f;
      rel[e][5 + 2 * k] = e < 2 ? static_cast<float>(k + e) + 0.5f : 100.0f;
    }
  }
  train.Rel = rel;
  train.nRel = 3;

  struct Case {
    const char* what;
    float offset;     // residue value of range k: k + offset
    // Swapping at offset 0.25 puts 4.25 in the helix row and 2.25 in the other. Both miss their
    // narrow ranges but lie in 0 to 100, so the wide entry has to answer.
    int swapRows;     // exchange the helix and nearest-neighbour helix values
    float want[4];
  } cases[] = {
      {"inside the first entry and the wide one", 0.25f, 0, {10, 11, 12, 13}},
      {"low ends of the first entry", 0.0f, 0, {10, 11, 12, 13}},
      {"high ends of the first entry", 0.5f, 0, {10, 11, 12, 13}},
      {"low ends of the second entry", 1.0f, 0, {20, 21, 22, 23}},
      {"inside the second entry", 1.25f, 0, {20, 21, 22, 23}},
      {"rows paired with their ranges", 0.25f, 1, {30, 31, 32, 33}},
      {"only the wide entry", 50.0f, 0, {30, 31, 32, 33}},
      {"outside every entry", -1.0f, 0, {0, 0, 0, 0}},
      {"above every entry", 200.0f, 0, {0, 0, 0, 0}},
  };
  const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
  PrdSequence* s = sequence(n, {});
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < 7; k++) s->profile[rowOfRange[k]][i] = static_cast<float>(k) + cases[i].offset;
    if (cases[i].swapRows) std::swap(s->profile[PRD_HELIX][i], s->profile[PRD_NN_HELIX][i]);
  }
  for (float*& r : s->rel) {
    r = static_cast<float*>(ckalloc(sizeof(float) * static_cast<size_t>(n)));
    // No case expects -7, so the two cases outside the entries show that zeros are really written.
    for (int i = 0; i < n; i++) r[i] = -7.0f;
  }
  ProbAndRel(s, &train);
  for (int i = 0; i < n; i++)
    for (int m = 0; m < 4; m++) EXPECT_EQ(s->rel[m][i], cases[i].want[m]) << cases[i].what << ", value " << m;
}

TEST_F(PrdDecideTest, ProbAndRelWithoutEntries) {
  // The rel rows are null here, so ProbAndRel has to supply them although there is no entry to
  // look up.
  PrdSequence* s = sequence(5, {{PRD_HELIX, 0, 4, 0.5f}});
  ProbAndRel(s, &train);
  for (float* r : s->rel)
    for (int i = 0; i < 5; i++) EXPECT_EQ(r[i], 0.0f);
}

}  // namespace prddecide_test
