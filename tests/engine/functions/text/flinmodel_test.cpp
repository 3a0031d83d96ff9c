// Tests of the function LinearModel (a weight table made a linear
// regression model) and of quantileRel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/functions/text/flinmodel.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace flinmodel_test {

using testscript::Script;

class LinearModelTest : public testscript::ScriptTest {
protected:
  const VekPredModel* model(const char* name) {
    int type = 0;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue(name, &type));
    if (type != WD_PARRAY || !p || p->itemKind != PT_MODEL || p->size != 1) return nullptr;
    return static_cast<const VekPredModel*>(p->pt[0]);
  }
};

TEST_F(LinearModelTest, FromWeightTable) {
  enterHome();
  S_VATB* t = csvTable("wt", "w,name\n0.5,x\n-1,y\n");
  ASSERT_TRUE(t);
  run("F_n = LinearModel(wt)\n");
  ASSERT_EQ(reported, "");
  const VekPredModel* n = model("F_n");
  ASSERT_NE(n, nullptr);
  EXPECT_DOUBLE_EQ(n->model->linearBias(), 0) << "no header b: no intercept";
  ASSERT_TRUE(VekTable(t).addRHeader("b", 2.0, -1, 0));
  run("F_m = LinearModel(wt)\n");
  ASSERT_EQ(reported, "");
  const VekPredModel* m = model("F_m");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->columns.size(), 2);
  EXPECT_EQ(std::string(m->columns[0].c_str()), "x,num");
  EXPECT_EQ(std::string(m->columns[1].c_str()), "y,num");
  ASSERT_EQ(m->yNames.size(), 1);
  EXPECT_EQ(std::string(m->yNames[0].c_str()), "Y");
  const SVM::RegressionModel* r = dynamic_cast<const SVM::RegressionModel*>(m->model.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->modelType, SVM::LinearRegression);
  EXPECT_DOUBLE_EQ(r->linearBias(), 2);
  const NumVector<double> w = r->linearWeights();
  ASSERT_EQ(w.size(), 2);
  EXPECT_DOUBLE_EQ(w[0], 0.5);
  EXPECT_DOUBLE_EQ(w[1], -1);
  // A model made from weights has no statistics of learning.
  const Script scripts[] = {
      {"print Score(F_m full)\n", "", "[3995] no statistics saved in model F_m"},
      {"print Score(F_m test \"r2\")\n", "", "[3995] no statistics saved in model F_m"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(LinearModelTest, Refusals) {
  enterHome();
  ASSERT_TRUE(csvTable("wn", "w,label\n0.5,x\n"));
  const Script scripts[] = {
      {"print LinearModel(wn)\n", "",
       "regression table is required to have rarray 'w', sarray 'name' and real header 'b'"},
      {"print LinearModel(1)\n", "", "wrong arguments. Syntax:\n LinearModel( <T_weights> ) => <model>\n"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST(QuantileTest, RelativePositions) {
  const double a[] = {5, 1, 3}, b[] = {1, 2, 3, 4};
  EXPECT_EQ(quantileRel(3, a, 0.5), 3);
  EXPECT_EQ(quantileRel(3, a, 0), 1);
  EXPECT_EQ(quantileRel(3, a, 1), 5);
  EXPECT_EQ(quantileRel(4, b, 0.5), 3);
  EXPECT_EQ(a[0], 5) << "the caller's values stay";
  // Outside [0, 1] q is clamped; no values give 0 without reading.
  EXPECT_EQ(quantileRel(3, a, -2), 1);
  EXPECT_EQ(quantileRel(3, a, 7), 5);
  EXPECT_EQ(quantileRel(0, nullptr, 0.5), 0);
  std::vector<double> many;
  for (int k = 0; k < 1001; k++) many.push_back((k * 7919) % 1001);
  EXPECT_EQ(quantileRel(1001, many.data(), 0.25), 250);
}

}  // namespace flinmodel_test
