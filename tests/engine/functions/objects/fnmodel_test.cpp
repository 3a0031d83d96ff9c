// Tests of the built-in forms on prediction-model parrays that need no
// chemicals: the input column and statistics names of Name, the latent
// vector count of Nof and the latent vectors of Vector, the model text of
// String, and Name(chemical property) over a models folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/umatrix.h"
#include "chem/shell/predmodel_services.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace fnmodel_test {

using testscript::Script;

// A PLS model of two latent vectors over a number and a two-element
// vector input, with two statistics of one experiment.
VekPredModel* plsModel(const char* name) {
  UMatrix<double> b(1, 3, 0.5);
  SVM::RegressionModel* r = new SVM::RegressionModel(SVM::PlsRegression, b, NumVector<double>(1, 1.0), 2);
  NumVector<double> t1(0), t2(0);
  for (double v : {1.0, 2.0, 3.0}) t1.append(v);
  for (double v : {-1.0, 0.5, 4.0}) t2.append(v);
  r->scores.append(t1);
  r->scores.append(t2);
  VekPredModel* m = new VekPredModel(URefPointer<SVM::PredictionModel>(r), KivString(name));
  m->columns.append(KivString("a,num"));
  m->columns.append(KivString("v,vec,2,p:q"));
  m->statNames.append(KivString("R2"));
  m->statNames.append(KivString("RMSE"));
  m->expNames.append(KivString("self:"));
  KivVariantVector values(0);
  values.append(KivVariant(0.9));
  values.append(KivVariant(0.1));
  m->expValues.append(values);
  return m;
}

class ModelFormsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(plsModel("pls")->makeShellVariable(KivString("m")));
    // A linear regression, an item holding no learnt model, a parray whose
    // only item is absent, and a model kept without latent vectors.
    UMatrix<double> b(1, 1, 2.0);
    VekPredModel* linear = new VekPredModel(
        URefPointer<SVM::PredictionModel>(new SVM::RegressionModel(SVM::LinearRegression, b, NumVector<double>(1, 0.0), 1)),
        KivString("lin"));
    ASSERT_TRUE(linear->makeShellVariable(KivString("lr")));
    ASSERT_TRUE(predictor_create()->makeShellVariable(KivString("bare")));
    ASSERT_NE(makeShellParray1(nullptr, PT_MODEL, KivString("nomodel"), 0), static_cast<unsigned int>(-1));
    VekPredModel* flat = plsModel("flat");
    static_cast<SVM::RegressionModel*>(flat->model.get())->scores = GVector<NumVector<double> >();
    flat->statNames = KivStringVector();
    ASSERT_TRUE(flat->makeShellVariable(KivString("nolv")));
    run("two = m // lr\n");
    ASSERT_EQ(reported, "");
  }
};

TEST_F(ModelFormsTest, NamesOfColumnsAndStatistics) {
  const Script scripts[] = {
      {"print Name(m column)\n", "a p q \n", nullptr},
      {"print Name(m test)\n", "R2 RMSE \n", nullptr},
      // The statistics come from the first model; columns only from a
      // single one, and no later form takes a model with "column".
      {"print Name(two test)\n", "R2 RMSE \n", nullptr},
      {"print Name(two column)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(nomodel test)\n", "", "[3993] nomodel does not contain models"},
      {"print Name(nolv test)\n", "", "[3995] no statistics saved in model nolv"},
      {"print Name(m nosuchword)\n", "", "[1530] wrong arguments. Syntax:"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(ModelFormsTest, LatentVectorsOfPlsModels) {
  const Script scripts[] = {
      {"print Nof(m vector)\n", "2 \n", nullptr},
      {"print Nof(nolv vector)\n", "0 \n", nullptr},
      {"print Vector(m 1)\n", "1. 2. 3. \n", nullptr},
      {"print Vector(m 2)\n", "-1. 0.5 4. \n", nullptr},
      {"print Vector(two 2)\n", "-1. 0.5 4. \n", nullptr},
      {"print Vector(m 3)\n", "", "Vector number 3 is out of range [1-2]\n"},
      {"print Vector(m 0)\n", "", "Vector number 0 is out of range [1-2]\n"},
      {"print Vector(nolv 1)\n", "", "Vector number 1 is out of range [1-0]\n"},
      {"print Nof(lr vector)\n", "", "Bad model type 'linearRegression'. PLS regression is expeced\n"},
      {"print Vector(lr 1)\n", "", "Bad model type 'linearRegression'. PLS regression is expeced\n"},
      {"print Nof(bare vector)\n", "", "Bad model type 'unknown'. PLS regression is expeced\n"},
      {"print Nof(nomodel vector)\n", "", "[3993] nomodel does not contain models"},
      {"print Vector(nomodel 1)\n", "", "[3993] nomodel does not contain models"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(ModelFormsTest, StringIsTheLearntModelsText) {
  int type = 0;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue("m", &type));
  ASSERT_EQ(type, WD_PARRAY);
  UOStrStream expected;
  ASSERT_TRUE(static_cast<const VekPredModel*>(p->pt[0])->model->write(&expected));
  ASSERT_GT(expected.str().length(), 0);
  run("s = String(m)\nprint Length(s) == Length(String(two))\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "yes \n");
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s", &type));
  ASSERT_EQ(type, WD_STRING);
  EXPECT_EQ(std::string(s->vu), std::string(expected.str().c_str()));
  const Script scripts[] = {
      {"print String(bare)\n", " \n", nullptr},
      {"print String(nomodel)\n", "", "[3993] nomodel does not contain models"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

// The built-in models are read once from the home folder's model files.
TEST_F(ModelFormsTest, ChemicalPropertyModelsFromTheHomeFolder) {
  for (VekPredModel* m : chemmodels()) predictor_free(m);
  chemmodels().clear();
  const std::string dir = home + "/models/";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  VekPredModel* m = plsModel("x");
  for (const char* file : {"MoldHf.bm", "Alpha.bm"}) {
    OBinStream bm;
    ASSERT_TRUE(m->model->writeBinary(&bm));
    ASSERT_TRUE(bm.write4(0));  // no fingerprint definition
    testshell::writeFile(dir + file, std::string(bm.c_str(), size_t(bm.length())));
  }
  predictor_free(m);
  setString("s_vekhome", dir);
  run("print Name(chemical property)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "Alpha MoldHf \n");
  // Loaded once: removing the files changes nothing while the list is full.
  std::remove((dir + "Alpha.bm").c_str());
  run("print Nof(Name(chemical property))\n");
  EXPECT_EQ(printed, "2 \n");
  for (VekPredModel* x : chemmodels()) predictor_free(x);
  chemmodels().clear();
  std::remove((dir + "MoldHf.bm").c_str());
  run("print Nof(Name(chemical property))\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "0 \n");
  rmdir(dir.c_str());
}

}  // namespace fnmodel_test
