// Tests of what the shell shows of a model: the standard description of
// the model types with the experiment entries and the z-scores against
// the label permutations (the cases that are left out), the padded text,
// the term and merit tables, and the model as a shell variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/umatrix.h"
#include "chem/fingerprints/fpdefinition.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/kernel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"

namespace modellisting_test {

// A PLS model y = 0.5 a - 2 b + 1 of two latent vectors over columns a, b.
VekPredModel* plsModel() {
  // One row for the single response and one column per input. The caller frees the model with
  // predictor_free() unless a shell variable takes it over.
  UMatrix<double> b(1, 2, 0.0);
  b.q(0, 0) = 0.5;
  b.q(0, 1) = -2.0;
  VekPredModel* m = new VekPredModel(
      URefPointer<SVM::PredictionModel>(new SVM::RegressionModel(SVM::PlsRegression, b, NumVector<double>(1, 1.0), 2)),
      KivString("ypred"));
  m->columns.append(KivString("a,num"));
  m->columns.append(KivString("b,num"));
  // Rows 0 and 1 are the means and deviations; row 2, the correlations, stays null. The deviations
  // 2 and 1 are chosen with the coefficients 0.5 and -2 to give the products 1 and -2 in the term
  // table.
  m->colStats = GVector<NumVector<double> >(3);
  NumVector<double> means(0), rmsd(0);
  for (double v : {1.0, 2.0}) means.append(v);
  for (double v : {2.0, 1.0}) rmsd.append(v);
  m->colStats.r(0) = means;
  m->colStats.r(1) = rmsd;
  return m;
}

// A two-class kernel model of a radial kernel over three support vectors.
VekPredModel* kernelModel() {
  // The kernel is passed on in a URefPointer, so it is not deleted here. The model gets no column
  // statistics, and its term table therefore has no mean and rmsd.
  SVM::Kernel_Radial* k = new SVM::Kernel_Radial;
  k->gamma = 0.5;
  URefPointer<VectorSet> sv(nci_data::vectors({{1, 0}, {0, 1}, {1, 1}}));
  NumVector<double> c(3, 1.0);
  VekPredModel* m = new VekPredModel(
      URefPointer<SVM::PredictionModel>(
          new SVM::SVMCModel(SVM::KernelClassifier, 2, URefPointer<SVM::Kernel>(k), -0.25, sv, c)),
      KivString("cls"));
  // One entry of two dimensions, which the term table splits into p1 and p2.
  m->columns.append(KivString("p,RVector,2"));
  return m;
}

KivVariantVector values(std::initializer_list<double> v) {
  KivVariantVector out(0);
  for (double x : v) out.append(KivVariant(x));
  return out;
}

// The statistic names must be set before the experiments are added, because addExperiment() drops
// an entry whose number of values differs from the number of names. So each list passed in needs
// three values: R2, RMSE, MAE.
void experiments(VekPredModel* m, std::vector<std::pair<const char*, KivVariantVector> > list) {
  m->statNames = KivStringVector(0);
  for (const char* s : {"R2", "RMSE", "MAE"}) m->statNames.append(KivString(s));
  for (auto& e : list) m->addExperiment(KivString(e.first), e.second);
}

std::vector<std::string> texts(const KivStringVector& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(v[i].c_str());
  return out;
}

// The last argument of listStdStats() picks short keys or the long labels, and the values may be
// left out with null. The same key list is reused from call to call, and each call replaces its
// contents.
TEST(ModelListing, DescriptionOfEachModelType) {
  VekPredModel* pls = plsModel();
  KivStringVector keys;
  KivVariantVector vals;
  ASSERT_TRUE(pls->listStdStats(&keys, &vals, true));
  EXPECT_EQ(texts(keys), (std::vector<std::string>{"type", "nofLatVec", "dim"}));
  EXPECT_STREQ(vals[0].toString().c_str(), "plsRegression");
  EXPECT_EQ(vals[1].toInt(), 2);
  EXPECT_EQ(vals[2].toInt(), 2);
  // A fingerprint definition with bits adds its chain length.
  S_FP_STAT def(64, 1, 5, "cd", "bt", "", 1024);
  pls->setChemicalData(&def);
  ASSERT_TRUE(pls->listStdStats(&keys, nullptr, false));
  EXPECT_EQ(texts(keys), (std::vector<std::string>{"Type", "Nof latent vectors", "Dimensionality",
                                                    "Fingerprint max chain length"}));
  predictor_free(pls);

  // A model without a prediction model inside is still described: its type is unknown and its
  // dimension 0.
  VekPredModel* empty = predictor_create();
  ASSERT_TRUE(empty->listStdStats(&keys, &vals, true));
  EXPECT_EQ(texts(keys), (std::vector<std::string>{"type", "dim"}));
  EXPECT_STREQ(vals[0].toString().c_str(), "unknown");
  // Labels are padded to the longest one. Dimensionality has 14 letters, so Type gets ten blanks.
  EXPECT_EQ(empty->showModel(), KivString("Type          =\"unknown\"\nDimensionality=0\n"));
  predictor_free(empty);
}

TEST(ModelListing, KernelClassifierTextIsPaddedToTheLongestLabel) {
  VekPredModel* m = kernelModel();
  m->statNames = KivStringVector(0);
  m->statNames.append(KivString("accuracy"));
  m->addExperiment(KivString("self:"), values({0.9}));
  m->addExperiment(KivString("test:"), values({0.8}));
  // The kernel's own text is asked for instead of being written out, so this test depends on the
  // layout only. The cast holds because kernelModel() makes an SVMCModel.
  KivString kernel = static_cast<SVM::SVMCModel*>(m->model.get())->kernel->asString(KivString(","));
  // The experiment lines get no blanks here: "self: accuracy" is 14 characters long, as many as
  // the longest label.
  std::string expected = "Type          =\"kernelClassifier\"\nKernel        =\"" + std::string(kernel.c_str()) +
                         "\"\nDimensionality=2\nself: accuracy=0.9\ntest: accuracy=0.8\n";
  EXPECT_EQ(std::string(m->showModel().c_str()), expected);
  predictor_free(m);
}

// A z-score sets a value of the self or test experiment against the mean and deviation of the
// permutations. The two permutation experiments serve this purpose and are not listed themselves.
TEST(ModelListing, ZScoresAgainstThePermutations) {
  VekPredModel* m = plsModel();
  // R2: mean 0 and rmsd 1 (not summarised) is left out; RMSE: rmsd 0 is
  // left out; MAE: mean 0 and rmsd 2 is listed.
  experiments(m, {{"self:", values({0.9, 1.5, 0.4})},
                  {"test:", values({0.7, 2.0, 1.0})},
                  {"boots:mean-10", values({0.0, 3.0, 0.0})},
                  {"boots:rmsd-10", values({1.0, 0.0, 2.0})}});
  KivStringVector keys;
  KivVariantVector vals;
  ASSERT_TRUE(m->listStdStats(&keys, &vals, true));
  EXPECT_EQ(texts(keys), (std::vector<std::string>{"type", "nofLatVec", "dim", "selfR2", "selfRMSE", "selfMAE",
                                                    "testR2", "testRMSE", "testMAE", "zselfMAE", "ztestMAE"}));
  // Entries 0 to 2 describe the model and 3 to 8 are the experiment values, so the z-scores start
  // at 9. With mean 0 and deviation 2, MAE gives 0.4 / 2 = 0.2 for self and 1.0 / 2 = 0.5 for
  // test.
  EXPECT_DOUBLE_EQ(vals[9].toReal(), 0.2);
  EXPECT_DOUBLE_EQ(vals[10].toReal(), 0.5);
  ASSERT_TRUE(m->listStdStats(&keys, nullptr, false));
  EXPECT_STREQ(keys[3].c_str(), "self: R2");
  EXPECT_STREQ(keys[9].c_str(), "zself: MAE");
  // Without the rmsd experiment there are no z-scores.
  VekPredModel* n = plsModel();
  experiments(n, {{"self:", values({0.9, 1.5, 0.4})}, {"boots:mean-10", values({0.0, 3.0, 0.0})}});
  ASSERT_TRUE(n->listStdStats(&keys, nullptr, true));
  // Three entries of description and three of self; the mean experiment alone adds nothing.
  EXPECT_EQ(keys.size(), 6);
  predictor_free(n);
  predictor_free(m);
}

class ModelTablesTest : public testscript::ScriptTest {
protected:
  // One index runs over the columns first and the headers after them, so the names of both come
  // out in a single list.
  static std::vector<std::string> columnNames(const VekTable& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.record()->nCol + t.record()->nHeader; ++i) names.push_back(t.descName(i).c_str());
    return names;
  }
  // Looks for a column first and then for a header of that name. A name found in neither place
  // shows as "-", which makes the comparison fail instead of the lookup.
  static std::string shown(const VekTable& t, const char* name) {
    int i = t.columnIndex(KivString(name));
    KivVariant v = i < 0 ? t.getHeader(KivString(name), KivVariant("-")) : t.descAsVariant(i);
    return v.toString().c_str();
  }
};

TEST_F(ModelTablesTest, TermTableOfAPlsModel) {
  VekPredModel* m = plsModel();
  VekTable t;
  t.make(2);
  ASSERT_TRUE(m->toTable(t));
  // The values per term come first, then the single values of the model. No correlations appear,
  // as plsModel() leaves them null.
  EXPECT_EQ(columnNames(t), (std::vector<std::string>{"name", "mean", "rmsd", "w", "wRel", "b", "type",
                                                       "nofLatVec", "dim"}));
  EXPECT_EQ(shown(t, "name"), "{a,b}");
  EXPECT_EQ(shown(t, "w"), "{0.5,-2.}");
  // w times rmsd: 1 and -2, shares 33.3 and 66.7 percent.
  NumVector<double> rel = t.descAsVariant(t.columnIndex(KivString("wRel"))).toRVector();
  ASSERT_EQ(rel.size(), 2);
  // The shares use absolute sizes: 1 and 2 out of 3. The sign of the second term is seen in w
  // only.
  EXPECT_NEAR(rel[0], 100.0 / 3, 1e-9);
  EXPECT_NEAR(rel[1], 200.0 / 3, 1e-9);
  EXPECT_EQ(shown(t, "b"), "1");
  t.kill();
  predictor_free(m);
}

TEST_F(ModelTablesTest, TermTableOfAKernelModelAndTheMeritTable) {
  VekPredModel* m = kernelModel();
  VekTable t;
  t.make(2);
  ASSERT_TRUE(m->toTable(t));
  // The kernel model's own linear weights make w and wRel.
  EXPECT_EQ(columnNames(t),
            (std::vector<std::string>{"name", "w", "wRel", "b", "nofSV", "type", "kernel", "dim"}));
  EXPECT_EQ(shown(t, "name"), "{p1,p2}");
  EXPECT_EQ(shown(t, "b"), "-0.25");
  EXPECT_EQ(shown(t, "nofSV"), "3");
  t.kill();

  // Added after the term table was checked; the merit table has a row per experiment and a column
  // per statistic, so RMSE reads 1.5 for self and 2 for test.
  experiments(m, {{"self:", values({0.9, 1.5, 0.4})}, {"test:", values({0.7, 2.0, 1.0})}});
  VekTable s;
  s.make(2);
  ASSERT_TRUE(m->statsToTable(s));
  EXPECT_EQ(columnNames(s), (std::vector<std::string>{"stat", "R2", "RMSE", "MAE"}));
  EXPECT_EQ(shown(s, "stat"), "{self:,test:}");
  EXPECT_EQ(shown(s, "RMSE"), "{1.5,2.}");
  s.kill();
  predictor_free(m);
}

TEST_F(ModelTablesTest, TheModelBecomesAShellVariable) {
  VekPredModel* m = plsModel();
  // The variable takes over the model itself, not a copy, so this test must not free m. The
  // pointer comparison below confirms it.
  ASSERT_TRUE(m->makeShellVariable(KivString("P_fit")));
  int type = 0;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue("P_fit", &type));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->itemKind, PT_MODEL);
  ASSERT_EQ(p->size, 1);
  EXPECT_EQ(p->pt[0], m);
  // The variable owns it: a copy through the item layer has the same name.
  VekPredModel* copy = predictor_make_copy(static_cast<const VekPredModel*>(p->pt[0]));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(predictor_get_name(copy), "ypred");
  predictor_free(copy);
}

}  // namespace modellisting_test
