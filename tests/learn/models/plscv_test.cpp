// Tests of the one-pass cross-validated PLS: the chosen count and its
// model, the listed counts, the stop after ten steps without gain, data
// without variance, the file-dump mode against the in-memory run, and the
// report lines.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "learn/data/setsplit.h"
#include "learn/models/regressionmachine.h"
#include "tests/learn/models/nci_data.h"

namespace plscv_test {

using namespace SVM;

// PLSRegression(n_components=2, scale=False) of tools/learn/gen_pls_refs.py.
const double kPlsWeights[9] = {0.019725370168314275, -0.18883188556743569, -0.05001634318495668,
                               -0.32827847906233815, -0.29444022038223727, -0.059572262185600383,
                               0.053424299318655083, 0.083661178003495013, 0.08955341838138936};
const double kPlsBias = -0.2822491627225987;

// Holds the report of the latest run only, because learn() empties it first. A test that compares
// two runs must copy what it needs before the second one.
std::vector<std::string> lines;

void keep(const char* text) { lines.emplace_back(text); }

// The size test must come first: for an s shorter than e the unsigned difference would wrap round
// and compare() would throw.
bool endsWith(const std::string& s, const char* e) {
  std::string t(e);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The step lines "k: R2(...) ...", in order.
std::vector<std::string> stepLines() {
  // The result is indexed from 0 while steps count from 1, so entry k is the line of k + 1 latent
  // vectors.
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.find(": R2(") != std::string::npos) out.push_back(l);
  return out;
}

// What one learnCV call leaves behind. Predictions come back through the label sets, so both are
// kept here next to the model; foldWeights has one row per fold and one column per input, and
// stays null when no step could be made.
struct CvRun {
  URefPointer<PredictionModel> model;
  URefPointer<LabelSet> fit, cv;
  UMatrix<double> foldWeights;
};

// Runs one cross-validation with the report caught in lines. The same y goes into two separate
// label sets, since the fitted predictions are written to the one inside data and the
// cross-validated ones to r.cv; a shared set would mix them.
CvRun learn(PLSRMachine& m, const std::vector<std::vector<double> >& x, const std::vector<double>& y,
          const NumVector<int>& counts, int folds = 5) {
  CvRun r;
  r.fit = nci_data::responses(y);
  r.cv = nci_data::responses(y);
  URefPointer<PredictionData> data(new PredictionData(nci_data::vectors(x), r.fit, nullptr));
  // The split must cover exactly as many rows as y has, otherwise learnCV returns no model.
  SetSplit split = SetSplit::kGroups(static_cast<int>(y.size()), folds, false);
  lines.clear();
  m.report = keep;
  r.model = m.learnCV(data, r.cv, split, counts, &r.foldWeights);
  return r;
}

// Passes the counts on unsorted and with repeats, so that ordering and duplicates are left to the
// machine under test.
NumVector<int> counts(std::vector<int> c) {
  NumVector<int> v(static_cast<int>(c.size()), 0);
  for (size_t i = 0; i < c.size(); ++i) v.r(static_cast<int>(i)) = c[i];
  return v;
}

// The cast is unchecked: l must point to a RegressionLabelSet.
NumVector<double> predicted(const URefPointer<LabelSet>& l) {
  return static_cast<RegressionLabelSet*>(l.get())->predicted;
}

// With only 2 listed, step 1 is still computed and reported, but it is no candidate and its line
// carries no star.
TEST(PlsCV, ListedCountTwoGivesThePlsModel) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PLSRMachine m;
  m.setTradeoff(1e-4);
  CvRun r = learn(m, d.x, d.z, counts({2}));
  ASSERT_TRUE(r.model);
  RegressionModel* model = static_cast<RegressionModel*>(r.model.get());
  EXPECT_EQ(model->nofLatVecs, 2);
  EXPECT_EQ(model->scores.size(), 2);
  EXPECT_EQ(m.maxNofLatVecs, 2);
  EXPECT_TRUE(m.learnFlags & 1);
  NumVector<double> w = r.model->linearWeights();
  ASSERT_EQ(w.size(), 9);
  for (int c = 0; c < 9; ++c) EXPECT_NEAR(w[c], kPlsWeights[c], 1e-8) << c;
  EXPECT_NEAR(r.model->linearBias(), kPlsBias, 1e-8);
  // Five folds by nine inputs.
  EXPECT_TRUE(r.foldWeights.hasSize(5, 9));
  EXPECT_EQ(predicted(r.fit).size(), 200);
  EXPECT_EQ(predicted(r.cv).size(), 200);
  // The memory line, two step lines and the closing line make four.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "Max memory requirement (rank=9): 0 MB.");
  EXPECT_EQ(lines.back(), "Optimal number of latent vectors: 2");
  std::vector<std::string> steps = stepLines();
  ASSERT_EQ(steps.size(), 2u);
  // The first eight characters fix the step number and a score from 0 up to below 1, without
  // pinning its digits.
  EXPECT_EQ(steps[0].compare(0, 8, "1: R2(0."), 0) << steps[0];
  EXPECT_FALSE(endsWith(steps[0], " *")) << steps[0];
  EXPECT_TRUE(endsWith(steps[1], " * +")) << steps[1];
  EXPECT_NE(steps[1].find(" (mem: 0MB)"), std::string::npos) << steps[1];
}

TEST(PlsCV, DumpModeEqualsTheInMemoryRun) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PLSRMachine mem;
  CvRun a = learn(mem, d.x, d.z, counts({1, 2, 3}));
  // Copied now, because the second learn() clears lines.
  std::vector<std::string> memLines = stepLines();
  // A writable array is needed, as mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/plscvXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const char* old = std::getenv("TMPDIR");
  // The text is copied because the setenv below may invalidate the pointer that getenv returned.
  std::string keepOld = old ? old : "";
  setenv("TMPDIR", dir, 1);
  PLSRMachine dump;
  // A limit of 0 forces the file-dump mode even for data this small.
  dump.cacheMegabytes = 0;
  CvRun b = learn(dump, d.x, d.z, counts({1, 2, 3}));
  // Restored before the next assertion, since a failing ASSERT leaves the test at once and later
  // tests would inherit the changed variable.
  if (old) setenv("TMPDIR", keepOld.c_str(), 1); else unsetenv("TMPDIR");
  // Nothing stays behind in the temporary directory.
  DIR* dd = opendir(dir);
  ASSERT_TRUE(dd);
  int entries = 0;
  while (dirent* e = readdir(dd))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
  closedir(dd);
  rmdir(dir);
  EXPECT_EQ(entries, 0);
  ASSERT_TRUE(a.model && b.model);
  bool switched = false;
  for (const std::string& l : lines)
    if (l.find("Memory requirement exceeds the 0 MB limit, switching to the file-dump mode using '") == 0)
      switched = true;
  EXPECT_TRUE(switched);
  EXPECT_EQ(static_cast<RegressionModel*>(b.model.get())->nofLatVecs,
            static_cast<RegressionModel*>(a.model.get())->nofLatVecs);
  NumVector<double> wa = a.model->linearWeights(), wb = b.model->linearWeights();
  ASSERT_EQ(wb.size(), 9);
  for (int c = 0; c < 9; ++c) EXPECT_NEAR(wb[c], wa[c], 1e-10) << c;
  NumVector<double> ca = predicted(a.cv), cb = predicted(b.cv);
  ASSERT_EQ(cb.size(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(cb[i], ca[i], 1e-10) << i;
  EXPECT_TRUE(b.foldWeights.hasSize(5, 9));
  std::vector<std::string> dumpLines = stepLines();
  ASSERT_EQ(dumpLines.size(), memLines.size());
  // Only the text before " in " has to agree between the two modes; a line without it is compared
  // whole, as find() then gives npos.
  for (size_t k = 0; k < memLines.size(); ++k)
    EXPECT_EQ(dumpLines[k].substr(0, dumpLines[k].find(" in ")), memLines[k].substr(0, memLines[k].find(" in ")));
}

TEST(PlsCV, OnlyListedStepsAreCandidates) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  // counts is what the machine is given, listed the step numbers expected to be starred, in
  // ascending order because they are gathered from the lines in order.
  struct Case {
    std::vector<int> counts;
    std::vector<int> listed;  // the steps whose lines carry " *"
  };
  const std::vector<Case> cases = {
      {{2, 5}, {2, 5}},
      {{2, 2}, {2}},       // repeated entries once
      {{5, 2}, {2, 5}},    // in any order
      {{50}, {}},          // beyond the rank: the data run out first
  };
  for (const Case& c : cases) {
    PLSRMachine m;
    CvRun r = learn(m, d.x, d.z, counts(c.counts));
    ASSERT_TRUE(r.model);
    std::vector<std::string> steps = stepLines();
    std::vector<int> listed;
    for (size_t k = 0; k < steps.size(); ++k)
      if (steps[k].find(" *") != std::string::npos) listed.push_back(static_cast<int>(k) + 1);
    EXPECT_EQ(listed, c.listed) << c.counts[0];
    int chosen = static_cast<RegressionModel*>(r.model.get())->nofLatVecs;
    // For {50} the nine inputs allow nine steps, none of them listed, so the model falls back to
    // zero latent vectors and zero weights.
    if (c.listed.empty()) {
      EXPECT_EQ(chosen, 0);
      EXPECT_EQ(steps.size(), 9u);
      EXPECT_EQ(r.model->linearWeights()[0], 0.0);
    } else {
      // Zero vectors is a valid choice even when candidates exist; a step that is not listed is
      // not.
      EXPECT_TRUE(chosen == 0 || std::find(c.listed.begin(), c.listed.end(), chosen) != c.listed.end()) << chosen;
      // The steps end at the largest listed count: {5, 2} gives five lines, not two.
      EXPECT_EQ(static_cast<int>(steps.size()), c.listed.back());
    }
  }
}

// Three strong directions of distinct variance and many faint ones: the
// score rises for three steps, then gains nothing for ten more.
TEST(PlsCV, StopsAfterTenStepsWithoutGain) {
  std::vector<std::vector<double> > x;
  std::vector<double> y;
  for (int i = 0; i < 100; ++i) {
    std::vector<double> r;
    // Amplitudes 1, 2 and 3 keep the variances of the three directions apart.
    double a = std::sin(i * 1.7), b = 2 * std::cos(i * 0.37 + 1), c = 3 * std::sin(i * 2.9 + 0.3);
    r = {a, b, c};
    for (int k = 0; k < 17; ++k) r.push_back(1e-3 * std::sin(i * (k + 4) * 0.61 + k));
    x.push_back(r);
    y.push_back(a + b + c);
  }
  PLSRMachine m;
  // No counts are listed, so the scores alone decide.
  CvRun r = learn(m, x, y, NumVector<int>());
  ASSERT_TRUE(r.model);
  std::vector<std::string> steps = stepLines();
  // Three gaining steps and ten without gain make 13. The 20 input columns would allow more, so it
  // is the stop rule that ends the run here and not the rank.
  ASSERT_EQ(steps.size(), 13u);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(endsWith(steps[k], " +")) << steps[k];
  for (int k = 3; k < 13; ++k) EXPECT_FALSE(endsWith(steps[k], " +")) << steps[k];
  EXPECT_EQ(static_cast<RegressionModel*>(r.model.get())->nofLatVecs, 3);
  EXPECT_EQ(lines.back(), "Optimal number of latent vectors: 3");
}

TEST(PlsCV, DataWithoutVariance) {
  struct Case {
    std::vector<std::vector<double> > x;
    std::vector<double> y;
    const char* message;
    // Expected for the fitted and the cross-validated predictions alike: the mean of all
    // responses. For 1 to 5 that is 3, whereas a mean taken without the first row would be 3.5.
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {{{1, 2}, {3, 1}, {0, 5}, {2, 2}, {4, 0}}, {7, 7, 7, 7, 7}, "Identical observations. No prediction possible",
       {7, 7, 7, 7, 7}},
      {{{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}}, {1, 2, 3, 4, 5}, "Identical data rows. No prediction possible",
       {3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    PLSRMachine m;
    CvRun r = learn(m, c.x, c.y, NumVector<int>(), 5);
    ASSERT_TRUE(r.model);
    EXPECT_TRUE(stepLines().empty());
    bool said = false;
    // The message may stand anywhere in the report; only the closing line has a fixed place.
    for (const std::string& l : lines) said = said || l == c.message;
    EXPECT_TRUE(said) << c.message;
    EXPECT_EQ(lines.back(), "Optimal number of latent vectors: 0");
    NumVector<double> f = predicted(r.fit), v = predicted(r.cv);
    ASSERT_EQ(f.size(), 5);
    ASSERT_EQ(v.size(), 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(f[i], c.want[i]);
      EXPECT_EQ(v[i], c.want[i]);
    }
    EXPECT_NEAR(r.model->linearBias(), c.want[0], 1e-12);
    // No step was made, so there are no fold weights to hand out.
    EXPECT_TRUE(r.foldWeights.isNull());
  }
}

// A progress callback that answers 1 to texts starting with a dot and 0 to others, an empty text
// included. A nonzero answer asks the machine to stop.
int stopAtFirstStep(const char* text, int) { return text[0] == '.' ? 1 : 0; }

TEST(PlsCV, AProgressAnswerEndsTheSteps) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PLSRMachine m;
  m.progress = stopAtFirstStep;
  CvRun r = learn(m, d.x, d.z, NumVector<int>());
  ASSERT_TRUE(r.model);
  // The step in progress is still finished and reported before the run ends.
  EXPECT_EQ(stepLines().size(), 1u);
  // The model may use that single step or, if it gained nothing, no latent vector at all.
  EXPECT_LE(static_cast<RegressionModel*>(r.model.get())->nofLatVecs, 1);
}

TEST(PlsCV, RefusesMismatchedSplitsAndLabels) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PLSRMachine m;
  URefPointer<LabelSet> fit(nci_data::responses(d.z)), cv(nci_data::responses(d.z));
  URefPointer<PredictionData> data(new PredictionData(nci_data::vectors(d.x), fit, nullptr));
  // The split covers 199 rows and the data 200.
  EXPECT_FALSE(m.learnCV(data, cv, SetSplit::kGroups(199, 5, false), NumVector<int>(), nullptr));
  URefPointer<LabelSet> classes(nci_data::classes(d.y));
  // Here the split fits, so the class labels are the only reason left for the refusal.
  EXPECT_FALSE(m.learnCV(data, classes, SetSplit::kGroups(200, 5, false), NumVector<int>(), nullptr));
  // A refused call must leave the caller's label set without predictions.
  EXPECT_TRUE(predicted(cv).isNull());
}

}  // namespace plscv_test
