// Tests of the shell's prediction model: dimensions and component names of
// its input column definitions, the match of its columns against a
// table, relative weights, names, and numeric prediction of model items.
#include "learn/models/vekpredmodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace vekpredmodel_test {

KivStringVector list(const std::vector<const char*>& texts) {
  KivStringVector v(0);
  for (const char* t : texts) v.append(KivString(t));
  return v;
}

std::string joined(const KivStringVector& v) {
  std::string s;
  for (int i = 0; i < v.size(); ++i) s += std::string(i ? " " : "") + v[i].c_str();
  return s;
}

struct ColCase {
  const char* spec;
  int dim;
  const char* subnames;
};

TEST(VekPredModel, ColumnDimensionsAndComponentNames) {
  const ColCase cases[] = {
      {"x,num", 1, "x"},
      {"x,num,612B62", 1, "x"},
      {"x", 1, "x"},
      {"mol,chem", 0, ""},  // no fingerprint definition
      {"p,RVector,3,a:b:c", 3, "a b c"},
      {"p,RVector,3,a:b", 3, "p1 p2 p3"},
      {"p,RVector,12,", 12, "p01 p02 p03 p04 p05 p06 p07 p08 p09 p10 p11 p12"},
      {",BitVector,2", 2, "C1 C2"},
      {"p,IVector,many", 0, ""},
  };
  VekPredModel m(URefPointer<SVM::PredictionModel>(), KivString("m"));
  for (const ColCase& c : cases) m.columns.append(KivString(c.spec));
  for (int i = 0; i < m.columns.size(); ++i) {
    EXPECT_EQ(m.getColDim(i), cases[i].dim) << cases[i].spec;
    EXPECT_EQ(joined(m.getColSubnames(i)), cases[i].subnames) << cases[i].spec;
  }
  EXPECT_STREQ(m.getColEval(1).c_str(), "612B62");
  EXPECT_TRUE(m.getColEval(0).isEmpty());
  EXPECT_TRUE(m.getColEval(99).isEmpty());
  EXPECT_EQ(m.getColDim(99), 1);  // outside: the null text, read as "num"
}

TEST(VekPredModel, RelativeWeightsAreSharesInPercent) {
  VekPredModel m(URefPointer<SVM::PredictionModel>(), KivString("m"));
  NumVector<double> w(0);
  w.append(1.0);
  w.append(-3.0);
  // Without rmsd statistics the weights stay.
  m.relativeWeights(w);
  EXPECT_DOUBLE_EQ(w[1], -3.0);
  NumVector<double> rmsd(0);
  rmsd.append(2.0);
  rmsd.append(1.0);
  m.colStats = GVector<NumVector<double> >(3);
  m.colStats.r(1) = rmsd;
  m.relativeWeights(w);
  EXPECT_DOUBLE_EQ(w[0], 40.0);
  EXPECT_DOUBLE_EQ(w[1], 60.0);
  NumVector<double> zero(2, 0.0);
  m.relativeWeights(zero);
  EXPECT_DOUBLE_EQ(zero[0], 0.0);
  EXPECT_DOUBLE_EQ(zero[1], 0.0);
}

TEST(VekPredModel, NamesAndColumnNameHelpers) {
  VekPredModel* m = predictor_create();
  EXPECT_STREQ(predictor_get_name(m), "");
  m->setName(KivString("logP"));
  EXPECT_STREQ(predictor_get_name(m), "logP");
  EXPECT_EQ(m->names.size(), 2);
  predictor_free(m);
  predictor_free(nullptr);
  EXPECT_STREQ(predictor_get_name(nullptr), "");
  EXPECT_STREQ(truncateColumnName("t.a.b"), "a.b");
  EXPECT_STREQ(truncateColumnName("plain"), "plain");
  EXPECT_EQ(truncateColumnName(nullptr), nullptr);
  EXPECT_STREQ(makeNumColName(KivString("x")).c_str(), "x,num");
  S_VAPTAY chem{};
  std::strcpy(chem.name, "t.mol");
  chem.itemKind = PT_MOL;
  EXPECT_STREQ(makeColName(&chem).c_str(), "mol,chem");
  chem.itemKind = PT_RVECTOR;
  EXPECT_STREQ(makeColName(&chem).c_str(), "mol,");
  EXPECT_TRUE(makeColName(nullptr).isNull());
}

TEST(VekPredModel, NumericPredictionNeedsAModelItem) {
  unsigned char ok = 7;
  EXPECT_EQ(predictor_num_predict(nullptr, 0, nullptr, &ok), 0.0);
  EXPECT_EQ(ok, 7);
  VekPredModel* m = predictor_create();
  void* items[1] = {m};
  S_VAPTAY a{};
  a.pt = items;
  a.size = 1;
  a.itemKind = PT_RVECTOR;  // another item kind: ok untouched
  double x[2] = {1, 2};
  EXPECT_EQ(predictor_num_predict(&a, 2, x, &ok), 0.0);
  EXPECT_EQ(ok, 7);
  // A model item without a learnt model: 0.0 and ok 0.
  a.itemKind = PT_MODEL;
  EXPECT_EQ(predictor_num_predict(&a, 2, x, &ok), 0.0);
  EXPECT_EQ(ok, 0);
  predictor_free(m);
}

class VekPredModelTableTest : public testscript::ScriptTest {};

TEST_F(VekPredModelTableTest, CheckModelVsTableRanksMissingColumns) {
  S_VATB* t = csvTable("t", "x,y\n1.5,2.5\n3.5,4.5\n");
  ASSERT_NE(t, nullptr);
  VekTable table(t);
  const struct {
    std::vector<const char*> columns;
    int result;
  } cases[] = {
      {{"x,num", "y,num"}, 0},
      {{"x,num", "z,num,612B62"}, 1},   // z can be computed
      {{"z,num"}, 2},                   // z cannot
      {{"z,num,612B62", "w,num"}, 2},   // order does not matter
      {{"w,num", "z,num,612B62"}, 2},
      {{"x,chem"}, 2},                  // a real column is no chemical column
  };
  for (const auto& c : cases) {
    VekPredModel m(URefPointer<SVM::PredictionModel>(), KivString("m"));
    m.columns = list(c.columns);
    EXPECT_EQ(checkModelVsTable(table, &m), c.result) << joined(m.columns);
  }
  // Not-determined marks of the rows whose bit is set.
  S_VADBAY* x = static_cast<S_VADBAY*>(t->tb[0]);
  KivBitSet mask(2, 0);
  setNDMask(x, mask);
  EXPECT_EQ(x->spec, nullptr);  // nothing set: no spec bytes made
  mask.setBit(1);
  setNDMask(x, mask);
  EXPECT_EQ(dspecOf(x, 0), DB_PLAIN);
  EXPECT_EQ(dspecOf(x, 1), DB_ND);
}

}  // namespace vekpredmodel_test
