// Tests of models in project files: a model parray of every model type,
// with columns, a fingerprint definition, statistics and experiments, is
// written by the project writer, read back by read binary through the
// command loop, and its model records are the same bytes as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/umatrix.h"
#include "chem/fingerprints/fpdefinition.h"
#include "engine/projectfile/projwrite.h"  // vkWriteBinary
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/bayesmodel.h"
#include "learn/models/kernel.h"
#include "learn/models/kplsmachine.h"
#include "learn/models/naivedensity.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"

namespace projectmodels_test {

using namespace SVM;

// Starts from length 0 and appends, so an empty list gives an empty vector.
NumVector<double> reals(std::initializer_list<double> v) {
  NumVector<double> r(0);
  for (double x : v) r.append(x);
  return r;
}

URefPointer<VectorSet> points() { return URefPointer<VectorSet>(nci_data::vectors({{0, 1}, {0.5, 1}, {2, 3}, {1, 1}})); }

// One learnt body of each type the shell stores.
std::vector<std::pair<std::string, URefPointer<PredictionModel> > > bodies() {
  // Each body is paired with a short name that later becomes the model name and, with a prefix,
  // the variable name. Names must therefore be distinct.
  std::vector<std::pair<std::string, URefPointer<PredictionModel> > > out;
  // The same point set is shared by several bodies through a counted pointer, and each body keeps
  // it alive for as long as needed.
  URefPointer<VectorSet> sv = points();
  // The coefficient list has one entry for each of the four points, as in the kernel regression
  // below.
  out.push_back({"classifier", new SVMCModel(KernelClassifier, 2, Kernel::createFromString(KivString("radial 0.5")),
                                             0.25, sv, reals({1, -1, 0.5, 0.25}))});
  out.push_back({"regression",
                 new SVMRModel(KernelRegression, 2, Kernel::createFromString(KivString("dot")), -1, sv,
                               reals({0.5, 2, -1, 1}))});
  UMatrix<double> b(1, 2, 0.5);
  // The raw pointer is kept only to add the scores. The list takes it over in the push below,
  // after which nobody may delete it by hand.
  RegressionModel* pls = new RegressionModel(PlsRegression, b, reals({1}), 2);
  pls->scores.append(reals({1, 2, 3, 4}));
  pls->scores.append(reals({-1, 0, 1, 0}));
  out.push_back({"pls", pls});
  // The same 1 by 2 coefficient matrix serves three model types. They differ in type, bias and
  // latent vector count: 2, 1 and, for the linear model, 0.
  out.push_back({"pcr", new RegressionModel(PcRegression, b, reals({-1}), 1)});
  out.push_back({"linear", new RegressionModel(LinearRegression, b, reals({2}), 0)});
  // The dual coefficients have one row for each point and one column for each response, hence 4 by
  // 1.
  UMatrix<double> dual(4, 1, 0.5);
  out.push_back({"kpls", new KPLSRModel(Kernel::createFromString(KivString("radial 0.5")), sv, dual,
                                        reals({0.1, -0.2, 0.1, 0}), reals({4}))});
  NaiveDensity* kde = new NaiveDensity;
  kde->learn(sv.get(), NumVector<double>());
  out.push_back({"density", kde});
  // One class for each of the four points, two of each sign, so the Bayes model has both classes
  // to learn from.
  URefPointer<PredictionData> two(new PredictionData(sv, nci_data::classes({1, 1, -1, -1}), nullptr));
  out.push_back({"bayes", BayesCModel::makeModel(two)});
  return out;
}

class ProjectModelsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed assertion in the base SetUp only leaves that function, so this check is needed to
    // stop before using a shell that was not set up.
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_info", 0);
  }
  static std::string record(const VekPredModel* m) {
    int n = 0;
    char* bytes = predictor_as_bin(m, &n);
    std::string s(bytes ? bytes : "", bytes ? size_t(n) : 0);
    std::free(bytes);
    return s;
  }
  // Returns null when the variable is missing and also when it has another type. The test uses
  // this for both questions: that a deleted variable is gone and that a read one is a parray.
  static const S_VAPTAY* models(const std::string& name) {
    int type = 0;
    const void* v = fnimnaValue(name.c_str(), &type);
    return type == WD_PARRAY ? static_cast<const S_VAPTAY*>(v) : nullptr;
  }
};

TEST_F(ProjectModelsTest, EveryModelTypeReadsBackToTheSameRecord) {
  S_FP_STAT def(64, 1, 4, "cd", "bt", "", 1024);
  // Holds variable names with the record bytes from before the write. The models themselves are
  // deleted during the test, so only these copies can be compared at the end.
  std::vector<std::pair<std::string, std::string> > written;
  for (auto& b : bodies()) {
    ASSERT_NE(b.second.get(), nullptr) << b.first;
    VekPredModel* m = new VekPredModel(b.second, KivString(b.first.c_str()));
    m->columns.append(KivString("x,num"));
    m->columns.append(KivString("z,num,612B62"));
    m->yNames.append(KivString("y"));
    // Three statistics entries, as learning and every reader leave them.
    m->colStats = GVector<NumVector<double> >(3);
    // Only the middle entry is filled, with one value for each input of the body, so the file has
    // to carry null entries next to real ones.
    m->colStats.r(1) = NumVector<double>(b.second->vectorDim(), 0.5);
    // A single model with a fingerprint definition is enough to have both cases, with and without,
    // in one file.
    if (b.first == "classifier") m->setChemicalData(&def);
    m->statNames.append(KivString("R2"));
    // One experiment value goes with the one statistic name "R2", as the reader demands equal
    // counts.
    m->addExperiment(KivString("self:"), KivVariantVector(1, KivVariant(0.5)));
    std::string name = "P_" + b.first;
    // The record is taken before the model is handed to the shell, and the test does not free the
    // model afterwards.
    written.push_back({name, record(m)});
    ASSERT_TRUE(m->makeShellVariable(KivString(name.c_str()))) << name;
  }
  std::string path = home + "/models.vkb";
  testing::internal::CaptureStderr();
  int wrote = 0;
  // The writer is called directly, while reading goes through the command loop. If the line cannot
  // be lexed, wrote stays 0 and the assertion below stops the test with the captured messages.
  if (lexline::lexLine("write binary all \"" + path + "\"")) {
    gecmop(cm_binary);
    wrote = vkWriteBinary(0, 0);
  }
  sh->command = nullptr;
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  ASSERT_EQ(wrote, 1) << reported;
  for (auto& w : written) run(("delete " + w.first + "\n").c_str());
  // Proves that the variables are really gone, so whatever is found after the read must come from
  // the file.
  for (auto& w : written) ASSERT_EQ(models(w.first), nullptr) << w.first;
  run(("read binary \"" + path + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  for (auto& w : written) {
    const S_VAPTAY* p = models(w.first);
    ASSERT_NE(p, nullptr) << w.first;
    EXPECT_EQ(p->itemKind, PT_MODEL);
    ASSERT_EQ(p->size, 1) << w.first;
    const VekPredModel* m = static_cast<const VekPredModel*>(p->pt[0]);
    // Skips the two characters of the "P_" prefix: the variable "P_pls" must hold a model named
    // "pls".
    EXPECT_STREQ(predictor_get_name(m), w.first.c_str() + 2);
    // Equal bytes cover body, columns, definition, statistics and experiments in one comparison.
    EXPECT_EQ(record(m), w.second) << w.first;
  }
}

}  // namespace projectmodels_test
