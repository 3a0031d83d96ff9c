// Tests of the options of learning and the fitting driver: the validation
// words of a lexed learn line (groups, leave-one-out, test rows, given
// groups, stratified groups, permutations, latent-vector lists and their
// messages), fitting by cross-validation and on a test set with the
// experiments it records, the statistics of the input dimensions, and the
// fingerprint options with automatic sizing.
#include "learn/models/learnoptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/modelsearch.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"

namespace learnoptions_test {

using SVM::ClassifierLabelSet;
using SVM::RegressionLabelSet;

// Gives the labels 0, 0.5, 1 and so on, so n = 3 yields 0, 0.5, 1, and n = 0 an empty set. The
// result is a raw pointer that a URefPointer has to take over, as parse() does with its keep.
RegressionLabelSet* responses(int n) {
  std::vector<double> y;
  for (int i = 0; i < n; ++i) y.push_back(0.5 * i);
  return nci_data::responses(y);
}

// The positives come first, so with classes(8, 4) the items 0 to 7 are positive and 8 to 11
// negative. The stratification test tells the class of an item from its index and relies on this
// order.
ClassifierLabelSet* classes(int positives, int negatives) {
  std::vector<int> y(static_cast<size_t>(positives), 1);
  y.insert(y.end(), static_cast<size_t>(negatives), -1);
  return nci_data::classes(y);
}

// Sizes are listed in group order, so a comparison with them also fixes which groups take the
// surplus items.
std::vector<int> groupSizes(const SetSplit& s) {
  std::vector<int> sizes;
  for (int g = 0; g < s.nGroups(); ++g) sizes.push_back(s.groups[g].size());
  return sizes;
}

// Indices come out ascending and 0-based, while the words of a learn line count rows from 1.
std::vector<int> members(const KivBitSet& bits) {
  std::vector<int> v;
  for (int i = 0; i < bits.size(); ++i)
    if (bits[i]) v.push_back(i);
  return v;
}

// A copy into a standard vector, so that the expected lists can be compared with == and printed
// when they differ.
std::vector<int> asVector(const NumVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// A table of rows y = 2 a - b + 0.1 sin(7 i) over n items.
struct Line {
  // The two inputs are a = 3 cos(0.3 i) and b = 0.2 i. Item 0 has a = 3, b = 0 and y = 6. The last
  // term is at most 0.1 in size, so a linear model fits closely but not exactly, which the limits
  // on R2 in the fitting tests count on.
  std::vector<std::vector<double> > x;
  std::vector<double> y;
  explicit Line(int n) {
    for (int i = 0; i < n; ++i) {
      double a = std::cos(0.3 * i) * 3, b = 0.2 * i;
      x.push_back({a, b});
      y.push_back(2 * a - b + 0.1 * std::sin(7.0 * i));
    }
  }
};

// Gives the tests a shell whose message switches have known values, and parse(), which leaves all
// messages of a call in reported and the normal output in printed. A test reads both right after
// the call, as the next one overwrites them.
class LearnOptionsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it has to be asked for here
    // before the shell variables are touched.
    if (HasFatalFailure()) return;
    // Information is off and warnings are on, so a test that expects nothing to be reported would
    // also notice an unexpected warning. Tests that need other settings change them themselves.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    // The shell may be missing if SetUp failed, hence the test for null. The command is unset
    // before the base class takes the shell down.
    if (sh) sh->command = nullptr;
    ScriptTest::TearDown();
  }
  // vkParseTestArgs on "learn <words>" for the label set.
  bool parse(const std::string& words, SVM::LabelSet* labels, S_PREDARGS& args) {
    // Holds a reference for the length of the call, so callers can pass a freshly made label set
    // and forget it.
    URefPointer<SVM::LabelSet> keep(labels);
    testing::internal::CaptureStderr();
    // A line that does not lex gives false without reaching the parser. The last argument is the
    // text that ends some messages, as the case of test=0 without items shows.
    bool ok = lexline::lexLine("learn " + words) && vkParseTestArgs(labels, args, "SYNTAX");
    sh->command = nullptr;
    // Messages may arrive on the process's stderr or on the shell's own error stream, so both are
    // joined, stderr first.
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return ok;
  }
};

// With 12 items and 5 groups, 12 / 5 is 2 with 2 left over, and the first two groups take one more
// each: 3, 3, 2, 2, 2. Zero and negative numbers mean leave-one-out, one group per item. One
// group, or more groups than items, is refused, and so is leave-one-out over a single item, as it
// would make one group. No items at all has a message of its own.
TEST_F(LearnOptionsTest, CrossValidationGroupsByTheTestNumber) {
  struct Case {
    const char* words;
    int n;
    bool ok;
    std::vector<int> sizes;
    const char* message;  // in what was reported; null: nothing
  } cases[] = {
      {"", 12, true, {3, 3, 2, 2, 2}, nullptr},
      {"test", 12, true, {3, 3, 2, 2, 2}, nullptr},
      {"test=3", 12, true, {4, 4, 4}, nullptr},
      {"test=0", 12, true, std::vector<int>(12, 1), nullptr},
      {"test=-4", 12, true, std::vector<int>(12, 1), nullptr},
      {"test=1", 12, false, {}, "[3889] wrong number of groups. If you mean 'leave-one-out' use test=12"},
      {"test=20", 12, false, {}, "[3889] wrong number of groups. If you mean 'leave-one-out' use test=12"},
      {"test=0", 1, false, {}, "[3889] wrong number of groups. If you mean 'leave-one-out' use test=1"},
      {"test=0", 0, false, {}, " [3890] wrong number of object groups (test=0) for cross-validation. SYNTAX"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so a split left by an earlier line cannot satisfy a later one.
    S_PREDARGS args;
    EXPECT_EQ(parse(c.words, responses(c.n), args), c.ok) << c.words;
    // An expected message only has to occur somewhere in the report, but a case without one
    // demands that nothing was reported.
    if (c.message)
      EXPECT_NE(reported.find(c.message), std::string::npos) << c.words << ": " << reported;
    else
      EXPECT_EQ(reported, "") << c.words;
    // After a refused line the contents of the arguments are not looked at, here or in the next
    // test.
    if (!c.ok) continue;
    // Null and empty are both accepted as having no test rows, which is what cross-validation has
    // to leave.
    EXPECT_TRUE(args.testRows.isNull() || args.testRows.isEmptySet()) << c.words;
    EXPECT_EQ(groupSizes(args.cvSplit), c.sizes) << c.words;
    EXPECT_TRUE(args.cvSplit.isCorrect()) << c.words;
  }
}

// Rows are counted from 1 in the words and from 0 in the bit set. In {0 3 99} over 12 items, 0 and
// 99 are out of range, so two indices are excluded and row 3 becomes item 2. A repeated row counts
// once and brings no warning. If no row is left, as in {0 13}, the line fails. Given groups need
// one number per item, and the numbers may not skip one: 1 1 3 3 3 3 has no group 2.
TEST_F(LearnOptionsTest, TestRowsAndGivenGroups) {
  struct Case {
    const char* words;
    int n;
    bool ok;
    std::vector<int> test;   // the test items (0-based)
    std::vector<int> sizes;  // the given groups
    const char* message;
  } cases[] = {
      {"test={0 3 99}", 12, true, {2}, {}, " Warning> 2 indices excluded from the test set, as they were out of range\n"},
      {"test={1 2 12}", 12, true, {0, 1, 11}, {}, nullptr},
      {"test={3 3}", 12, true, {2}, {}, nullptr},
      {"test={0 13}", 12, false, {}, {}, "[3978] empty test set specified"},
      {"group={1 1 2 2 3 3}", 6, true, {}, {2, 2, 2}, nullptr},
      {"group={2 1 2 1 2 1}", 6, true, {}, {3, 3}, nullptr},
      {"group={1 1 3 3 3 3}", 6, false, {}, {}, "[3936] split for cross-validation contains gaps.\n"},
      {"group={1 2}", 6, false, {}, {}, "[3935] split for cross-validation has a wrong size 2 (instead of 6).\n"},
  };
  for (const Case& c : cases) {
    S_PREDARGS args;
    EXPECT_EQ(parse(c.words, responses(c.n), args), c.ok) << c.words;
    if (c.message)
      EXPECT_NE(reported.find(c.message), std::string::npos) << c.words << ": " << reported;
    else
      EXPECT_EQ(reported, "") << c.words;
    if (!c.ok) continue;
    // Both results are compared in each case: a line with test rows leaves no groups, and one with
    // given groups leaves no test rows.
    EXPECT_EQ(members(args.testRows), c.test) << c.words;
    EXPECT_EQ(groupSizes(args.cvSplit), c.sizes) << c.words;
  }
  // Without l_warn the out-of-range rows are dropped silently.
  setLogical("l_warn", 0);
  S_PREDARGS args;
  EXPECT_TRUE(parse("test={0 3 99}", responses(12), args));
  EXPECT_EQ(reported, "");
}

// Eight positives and four negatives over four groups can be shared out evenly, so the expected
// contents of a group do not depend on which items it gets.
TEST_F(LearnOptionsTest, PlaneStratifiesTwoClassLabelsOnly) {
  S_PREDARGS args;
  ASSERT_TRUE(parse("plane test=4", classes(8, 4), args));
  EXPECT_EQ(reported, "");
  // Has to be fatal, as the loop below indexes the groups 0 to 3.
  ASSERT_EQ(args.cvSplit.nGroups(), 4);
  // Each group holds two positives and one negative.
  for (int g = 0; g < 4; ++g) {
    int positives = 0;
    // Items below 8 are the positives made by classes(8, 4); each comparison adds 0 or 1.
    for (int i = 0; i < args.cvSplit.groups[g].size(); ++i) positives += args.cvSplit.groups[g][i] < 8;
    EXPECT_EQ(positives, 2) << g;
    EXPECT_EQ(args.cvSplit.groups[g].size(), 3) << g;
  }
  // Real-valued labels have no classes to balance. The line is still accepted, with a warning, and
  // gets the ordinary split. The arguments are those of the first parse, so this also shows that
  // its four groups are replaced by the five default ones.
  ASSERT_TRUE(parse("plane", responses(12), args));
  EXPECT_NE(reported.find(" Warning> selected prediction type does not support stratified cross-validation.\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(groupSizes(args.cvSplit), (std::vector<int>{3, 3, 2, 2, 2}));
}

// The word merit alone, or with 0, asks for 10 permutations, and a positive number is taken as it
// is. A selection is sorted, so {8 2 5} becomes 2, 5, 8. One non-positive entry discards the whole
// list: {0 4} does not keep the 4. The line then still parses, with a warning.
TEST_F(LearnOptionsTest, MeritAndLatentSelection) {
  struct Case {
    const char* words;
    int merit;
    std::vector<int> select;  // empty: no selection
    bool warned;
  } cases[] = {
      {"", 0, {}, false},
      {"merit", 10, {}, false},
      {"merit=0", 10, {}, false},
      {"merit=3", 3, {}, false},
      {"select={8 2 5}", 0, {2, 5, 8}, false},
      {"select={2 2}", 0, {2}, false},  // each count once: a repeat would end the search
      {"select={0 4}", 0, {}, true},
      {"select={-1}", 0, {}, true},
  };
  for (const Case& c : cases) {
    S_PREDARGS args;
    ASSERT_TRUE(parse(c.words, responses(12), args)) << c.words << reported;
    EXPECT_EQ(args.meritCount, c.merit) << c.words;
    // A discarded or absent selection is a null vector, not just an empty one.
    if (c.select.empty())
      EXPECT_TRUE(args.latentSelection.isNull()) << c.words;
    else
      EXPECT_EQ(asVector(args.latentSelection), c.select) << c.words;
    // Compared with the flag in both directions, so a warning that comes without reason fails as
    // well as one that is absent.
    EXPECT_EQ(reported.find(" Warning> recommended latent vector selection is empty or contains non-positive numbers.\n") !=
                  std::string::npos,
              c.warned)
        << c.words << reported;
  }
}

TEST_F(LearnOptionsTest, NoLabelSetIsNoArguments) {
  S_PREDARGS args;
  EXPECT_FALSE(vkParseTestArgs(nullptr, args));
}

// Fitting a PLS model: by cross-validation and on test rows, with the
// experiments the model keeps.
class FitTest : public LearnOptionsTest {
protected:
  // Lexes the line, parses it against the labels of a Line of n items and hands the arguments to
  // findModel(). The caller deletes the search and frees the model with predictor_free();
  // validation receives the labels of the validated items. A null result can mean a refused line
  // or a failed fit, and reported tells which.
  VekPredModel* fit(const std::string& words, int n, URefPointer<SVM::LabelSet>& validation, SVM::PLSRSearch** kept) {
    Line d(n);
    URefPointer<SVM::PredictionData> data(
        new SVM::PredictionData(nci_data::vectors(d.x), nci_data::responses(d.y), nullptr));
    S_PREDARGS args;
    // Handed out before anything can fail, so the caller can delete it whatever the outcome.
    SVM::PLSRSearch* search = new SVM::PLSRSearch(new SVM::PLSRMachine);
    *kept = search;
    testing::internal::CaptureStderr();
    VekPredModel* m = nullptr;
    if (lexline::lexLine("learn " + words) && vkParseTestArgs(data->labels.get(), args))
      m = findModel(data, search, validation, &args);
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return m;
  }
  std::vector<std::string> names(const KivStringVector& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i].c_str());
    return out;
  }
};

TEST_F(FitTest, CrossValidatedModelKeepsSelfAndTestStatistics) {
  URefPointer<SVM::LabelSet> validation;
  SVM::PLSRSearch* search = nullptr;
  VekPredModel* m = fit("test=4", 40, validation, &search);
  // Deleted before the model is examined, so the model must not need the search that made it.
  delete search;
  ASSERT_NE(m, nullptr) << reported;
  EXPECT_EQ(reported, "");
  EXPECT_EQ(names(m->expNames), (std::vector<std::string>{"self:", "test:"}));
  EXPECT_EQ(names(m->statNames), (std::vector<std::string>{"R2", "RMSE", "MAE", "Spearman"}));
  // The values are indexed by experiment and then by statistic, in the order of the two name
  // lists: [0][0] is R2 of the fit to its own data, [1][0] that of the held-out items.
  ASSERT_EQ(m->expValues.size(), 2);
  double selfR2 = m->expValues[0][0].toReal(), testR2 = m->expValues[1][0].toReal();
  EXPECT_GT(selfR2, 0.99);
  EXPECT_GT(testR2, 0.9);
  // Held-out items should not be predicted better than the fitted ones; the small margin allows
  // for rounding.
  EXPECT_LE(testR2, selfR2 + 1e-9);
  ASSERT_NE(validation.get(), nullptr);
  // Each item is held out once over the four groups, so the validation covers all 40.
  EXPECT_EQ(validation->size, 40);
  EXPECT_STREQ(predictor_get_name(m), "");
  predictor_free(m);
}

TEST_F(FitTest, TestRowsValidateOnThoseRowsOnly) {
  URefPointer<SVM::LabelSet> validation;
  SVM::PLSRSearch* search = nullptr;
  VekPredModel* m = fit("test={1 2 3 4 5 6 7 8 9 10}", 30, validation, &search);
  delete search;
  ASSERT_NE(m, nullptr) << reported;
  ASSERT_NE(validation.get(), nullptr);
  // Only the ten listed rows are validated, not the 30 items of the data.
  EXPECT_EQ(validation->size, 10);
  EXPECT_EQ(names(m->expNames), (std::vector<std::string>{"self:", "test:"}));
  predictor_free(m);
}

// The permutations run only while l_info is on. The same kind of line is fitted a second time with
// it off and then keeps just the two usual experiments.
TEST_F(FitTest, PermutationsAddTwoExperimentsUnderInfo) {
  setLogical("l_info", 1);
  URefPointer<SVM::LabelSet> validation;
  SVM::PLSRSearch* search = nullptr;
  VekPredModel* m = fit("merit=4 select={2 1}", 30, validation, &search);
  ASSERT_NE(m, nullptr) << reported;
  // The selection reaches the search in sorted order. It has to be read before the search is
  // deleted on the next lines.
  EXPECT_EQ(asVector(search->counts), (std::vector<int>{1, 2}));
  delete search;
  EXPECT_NE(printed.find(" Info> random R2: mean="), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> random RMSE: mean="), std::string::npos) << printed;
  EXPECT_EQ(names(m->expNames), (std::vector<std::string>{"self:", "test:", "boots:mean-4", "boots:rmsd-4"}));
  // The statistics not summarised keep mean 0 and deviation 1.
  ASSERT_EQ(m->expValues.size(), 4);
  // Experiments 2 and 3 are the mean and the deviation over the permutations. Statistic 2 is MAE,
  // which is not among the two reported above, R2 and RMSE.
  EXPECT_EQ(m->expValues[2][2].toReal(), 0.0);
  EXPECT_EQ(m->expValues[3][2].toReal(), 1.0);
  EXPECT_LT(m->expValues[2][0].toReal(), 0.9);  // permuted labels predict badly
  predictor_free(m);

  setLogical("l_info", 0);
  search = nullptr;
  m = fit("merit=2", 30, validation, &search);
  delete search;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->expNames.size(), 2);
  predictor_free(m);
}

TEST_F(FitTest, NoSearchOrMachineIsNoModel) {
  URefPointer<SVM::PredictionData> data(new SVM::PredictionData(nci_data::vectors({{1.0}}), responses(1), nullptr));
  URefPointer<SVM::LabelSet> validation;
  S_PREDARGS args;
  EXPECT_EQ(findModel(data, nullptr, validation, &args), nullptr);
  // A search that exists but has no machine passes a test for a null search, so it needs a check
  // of its own.
  SVM::PLSRSearch empty(nullptr);
  EXPECT_EQ(findModel(data, &empty, validation, &args), nullptr);
}

TEST(ModelStatistics, ColumnStatisticsAndExperiments) {
  // One row of three coefficients makes a model of dimension 3, the number against which
  // setColumnStats() compares the vectors.
  UMatrix<double> b(1, 3, 1.0);
  VekPredModel m(URefPointer<SVM::PredictionModel>(
                     new SVM::RegressionModel(SVM::PlsRegression, b, NumVector<double>(1, 0.0), 1)),
                 KivString("m"));
  // A constant column, one rising with y and one falling.
  URefPointer<VectorSet> x(nci_data::vectors({{4, 1, 3}, {4, 2, 2}, {4, 3, 1}, {4, 4, 0}}));
  NumVector<double> y(0);
  for (double v : {10.0, 20.0, 30.0, 40.0}) y.append(v);
  KivStringVector cols(0);
  // A single column entry can stand for several dimensions: there is one name here but three
  // values in each row of statistics.
  cols.append(KivString("p,RVector,3"));
  ASSERT_TRUE(m.setColumnStats(KivString("y"), cols, x.get(), y));
  EXPECT_STREQ(m.yNames[0].c_str(), "y");
  EXPECT_STREQ(m.columns[0].c_str(), "p,RVector,3");
  ASSERT_EQ(m.colStats.size(), 3);
  // Row 0 of colStats holds the means, row 1 the deviations and row 2 the correlations with y. The
  // constant column has no spread, so its correlation would be 0 / 0 and is set to 0.
  EXPECT_DOUBLE_EQ(m.colStats[0][0], 4.0);
  EXPECT_DOUBLE_EQ(m.colStats[1][0], 0.0);
  EXPECT_DOUBLE_EQ(m.colStats[2][0], 0.0);
  EXPECT_DOUBLE_EQ(m.colStats[0][1], 2.5);
  // The deviation divides by n - 1: around the mean 2.5 the squares of 1, 2, 3, 4 add up to 5, and
  // 5 / 3 is under the root.
  EXPECT_NEAR(m.colStats[1][1], std::sqrt(5.0 / 3.0), 1e-12);
  EXPECT_NEAR(m.colStats[2][1], 1.0, 1e-12);
  EXPECT_NEAR(m.colStats[2][2], -1.0, 1e-12);
  // Without y no correlations; a set of another dimension is refused.
  ASSERT_TRUE(m.setColumnStats(KivString("y"), cols, x.get(), NumVector<double>()));
  // The correlations of the first call are gone, not kept beside the new means.
  EXPECT_TRUE(m.colStats[2].isNull());
  URefPointer<VectorSet> narrow(nci_data::vectors({{1, 2}}));
  EXPECT_FALSE(m.setColumnStats(KivString("y"), cols, narrow.get(), y));
  // The refused call leaves the earlier statistics in place, still three wide.
  EXPECT_EQ(m.colStats[0].size(), 3);

  // Experiments need one value per statistic name.
  m.statNames = KivStringVector(0);
  m.statNames.append(KivString("R2"));
  m.statNames.append(KivString("RMSE"));
  // Three values do not match the two names, so the second experiment is dropped without a result
  // to tell so; names and values stay equally long.
  KivVariantVector two(2, KivVariant(0.5)), three(3, KivVariant(0.5));
  m.addExperiment(KivString("self:"), two);
  m.addExperiment(KivString("test:"), three);
  ASSERT_EQ(m.expNames.size(), 1);
  EXPECT_STREQ(m.expNames[0].c_str(), "self:");
  EXPECT_EQ(m.expValues.size(), 1);
}

// The fingerprint options.
class FingerprintOptionsTest : public LearnOptionsTest {
protected:
  // The caller deletes the result, which is null if the line does not lex. autoSize may be null
  // when the caller has no use for it.
  S_FP_STAT* parsed(const std::string& words, bool* autoSize) {
    S_FP_STAT* def = nullptr;
    if (lexline::lexLine("learn " + words)) def = vkParseFPArgs(autoSize);
    sh->command = nullptr;
    return def;
  }
  // A parray record of chemicals that is no shell variable.
  struct Chemicals {
    // The record points into items, and items at the data of the chemicals in keep. So the struct
    // must live as long as the record is used, and items must not grow after construction.
    std::vector<Chemical> keep;
    std::vector<void*> items;
    S_VAPTAY record;
    explicit Chemicals(std::initializer_list<const char*> texts) {
      for (const char* t : texts) {
        KivString error;
        keep.emplace_back(KivString(t), &error);
        items.push_back(keep.back().data());
      }
      // Fields other than the three set below stay zero.
      std::memset(static_cast<void*>(&record), 0, sizeof record);
      record.itemKind = PT_MOL;
      record.pt = items.data();
      record.size = static_cast<int>(items.size());
    }
  };
};

// The words of print are the shortest and longest chain, the number of bits and two switches;
// those left out keep their defaults, so {3} gives 3, 4 and 1024 bits. A size of -1 asks for
// automatic sizing and starts from 1024. The first switch puts 2 in place of 1024 in the options
// and the second adds 2048, so 1 1 gives 2 + 2048 and 0 1 gives 1024 + 2048.
TEST_F(FingerprintOptionsTest, OptionsGiveTheDefinition) {
  struct Case {
    const char* words;
    int nbits, minLen, maxLen;
    uint32_t options;
    bool autoSize;
    int kind;
  } cases[] = {
      {"", 1024, 1, 4, 1024, false, FP_KIND_CHAINS},
      {"print={2,6,-1}", 1024, 2, 6, 1024, true, FP_KIND_CHAINS},
      {"print={1 4 2048 1 1}", 2048, 1, 4, 2 + 2048, false, FP_KIND_CHAINS},
      {"print={1 4 512 0 1}", 512, 1, 4, 1024 + 2048, false, FP_KIND_CHAINS},
      {"print={3}", 1024, 3, 4, 1024, false, FP_KIND_CHAINS},
      {"map={\"cd\" \"bt\" \"c\"}", 1024, 1, 4, 1024, false, FP_KIND_CHAINS | FP_KIND_TRIPLETS},
      {"map={\"\" \"bt\" \"c\"}", 1024, 1, 4, 1024, false, FP_KIND_TRIPLETS},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so the case fails if the parser does not write
    // the flag.
    bool autoSize = !c.autoSize;
    S_FP_STAT* def = parsed(c.words, &autoSize);
    ASSERT_NE(def, nullptr) << c.words;
    EXPECT_EQ(def->nbits(), c.nbits) << c.words;
    EXPECT_EQ(def->minLen, c.minLen) << c.words;
    EXPECT_EQ(def->maxLen, c.maxLen) << c.words;
    EXPECT_EQ(def->options, c.options) << c.words;
    EXPECT_EQ(autoSize, c.autoSize) << c.words;
    EXPECT_EQ(def->kind, c.kind) << c.words;
    delete def;
  }
  // One map text changes the atom text only: an empty one drops the
  // chains, and the bond masks stay those of "bt".
  S_FP_STAT* plain = parsed("", nullptr);
  S_FP_STAT* atomOnly = parsed("map={\"\"}", nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(atomOnly, nullptr);
  EXPECT_EQ(atomOnly->kind, 0);
  EXPECT_EQ(0, std::memcmp(plain->bondMasks, atomOnly->bondMasks, sizeof plain->bondMasks));
  delete plain;
  delete atomOnly;
}

// The listed sizes are multiples of 32, two steps above the whole steps used: 100 / 32 is 3, and
// (3 + 2) * 32 is 160. At 4032 this reaches 4096, which is also the upper limit, as 5000 shows.
TEST(FingerprintSize, AutomaticSizeFromTheUsedPositions) {
  struct Case {
    int used, size;
  } cases[] = {{0, 64}, {31, 64}, {32, 96}, {100, 160}, {4031, 4064}, {4032, 4096}, {5000, 4096}};
  for (const Case& c : cases) EXPECT_EQ(autoFPSize(c.used), c.size) << c.used;
}

TEST_F(FingerprintOptionsTest, StatisticsOverTheChemicals) {
  Chemicals chems{"CCO", "c1ccccc1N", "CC(=O)O", "CCCCCCCCCCCl"};
  setLogical("l_info", 1);
  bool autoSize = false;
  S_FP_STAT* def = parsed("print={1,4,-1}", &autoSize);
  ASSERT_TRUE(autoSize);
  int used = 0;
  {
    // The same chains counted once at the fixed size give the needed count.
    S_FP_STAT* probe = parsed("", nullptr);
    // Runs the chemicals through a definition with the same chain lengths but 1024 bits, to find
    // the number of used positions from which the automatic size is expected to follow.
    S_FP_STAT* p = probe;
    for (void* c : chems.items) {
      p->clear_fpstat_molfreqflag();
      p->fp(static_cast<ChemicalData*>(c), nullptr, nullptr, -1, 0, 0);
    }
    used = p->used_sz();
    delete probe;
  }
  // Empties the output first, so that info holds just what buildFPStat() prints.
  testshell::drain(out);
  buildFPStat(def, &chems.record, true);
  std::string info = testshell::drain(out);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->nbits(), autoFPSize(used));
  EXPECT_EQ(def->minLen, 1);
  EXPECT_EQ(def->maxLen, 4);
  EXPECT_EQ(def->options, 1024u);
  char expected[128];
  // The line ends with the collisions if there are any, and otherwise with the number of empty
  // bits.
  if (def->collisions)
    std::snprintf(expected, sizeof expected, " Info> Auto FP statistics: size=%d collisions=%d\n", def->nbits(),
                  def->collisions);
  else
    std::snprintf(expected, sizeof expected, " Info> Auto FP statistics: size=%d empty=%d\n", def->nbits(),
                  def->emptyBits);
  EXPECT_EQ(info, expected);
  delete def;

  // A fixed size keeps its definition; the line has no "Auto ".
  def = parsed("print={1 3 16}", nullptr);
  // buildFPStat() can exchange the definition through its argument, so the pointer is kept to show
  // that a fixed size leaves the same object.
  S_FP_STAT* before = def;
  buildFPStat(def, &chems.record, false);
  EXPECT_EQ(def, before);
  EXPECT_EQ(def->nbits(), 16);
  info = testshell::drain(out);
  // Only the beginning is compared, as the end of the line depends on whether there were
  // collisions.
  EXPECT_EQ(info.rfind(" Info> FP statistics: size=16 ", 0), 0u) << info;
  delete def;
}

TEST_F(FingerprintOptionsTest, AtomDefinitionsLookAtMarkedAtomsOnly) {
  Chemicals chems{"CCO", "c1ccccc1N"};
  setLogical("l_info", 0);
  S_FP_STAT* def = nullptr;
  if (lexline::lexLine("learn print={1 3 64}")) def = buildFPStatFromArgs(&chems.record, FP_DEPTH_MASKS);
  sh->command = nullptr;
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->options, 1024u | FP_DEPTH_MASKS);
  EXPECT_EQ(def->used_sz(), 0);  // no atom is marked: statistics over nothing
  EXPECT_EQ(def->emptyBits + def->collisions >= 0, true);
  delete def;
  // Marking the oxygen of ethanol gives chains around it.
  chems.keep[0].data()->atom(2).flags |= 0x400;
  if (lexline::lexLine("learn print={1 3 64}")) def = buildFPStatFromArgs(&chems.record, FP_DEPTH_MASKS);
  sh->command = nullptr;
  ASSERT_NE(def, nullptr);
  EXPECT_GT(def->used_sz(), 0);
  delete def;
}

}  // namespace learnoptions_test
