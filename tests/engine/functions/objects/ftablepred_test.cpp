// Tests of Table on prediction models: the term and merit reports, the
// checks of the descriptor forms in their order (free real-array records
// before the model, the model, its fingerprint statistics), the fall-through
// of a model array of two models, and the descriptor and chain-count
// tables built from vectors and chain maps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/umatrix.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/shell/predmodel_services.h"  // chemmodels
#include "engine/functions/objects/ftable.h"
#include "learn/data/vectorset.h"
#include "learn/models/chempredict.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace ftablepred_test {

using testscript::Script;

const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
const char kNci[] = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";

// A PLS model of three input dimensions with the statistics of two
// experiments; with chains, fingerprint statistics holding two chains.
VekPredModel* model(const char* name, bool chains) {
  UMatrix<double> b(1, 3, 0.0);
  b.q(0, 0) = 1.0;
  b.q(0, 1) = -2.0;
  b.q(0, 2) = 0.5;
  VekPredModel* m = new VekPredModel(
      URefPointer<SVM::PredictionModel>(new SVM::RegressionModel(SVM::PlsRegression, b, NumVector<double>(1, 0.25), 1)),
      KivString(name));
  m->columns.append(KivString("x,vec,3,a:b:c"));
  m->statNames.append(KivString("R2"));
  m->statNames.append(KivString("RMSE"));
  for (const char* e : {"self:", "test:"}) {
    m->expNames.append(KivString(e));
    KivVariantVector v(0);
    v.append(KivVariant(e[0] == 's' ? 0.9 : 0.7));
    v.append(KivVariant(e[0] == 's' ? 0.2 : 0.4));
    m->expValues.append(v);
  }
  if (chains) {
    m->fpStat = new S_FP_STAT(64, 1, 3, "cd", "bt", "", 0);
    const unsigned short one[1] = {6}, three[3] = {6, 1, 8};
    m->fpStat->add_chain(one, 1, 64, 0, false);
    m->fpStat->add_chain(three, 3, 64, 0, false);
  }
  return m;
}

GVector<uint16_t> codes(std::initializer_list<uint16_t> c) {
  GVector<uint16_t> v(0);
  for (uint16_t x : c) v.append(x);
  return v;
}

class TablePredTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(model("plain", false)->makeShellVariable(KivString("m")));
    ASSERT_TRUE(model("chained", true)->makeShellVariable(KivString("fm")));
    ASSERT_NE(makeShellParray1(nullptr, PT_MODEL, KivString("nomodel"), 0), static_cast<unsigned int>(-1));
    run("two = fm // m\n");
    ASSERT_EQ(reported, "");
  }
  void readChemicals() {
    ASSERT_EQ(access(kCdk2, R_OK), 0) << kCdk2 << " is missing: install rdkit-data";
    run((std::string("read table mol \"") + kCdk2 + "\" name=\"c\" mute\nX = c.mol\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // The column of that name as reals; empty when it is missing.
  static std::vector<double> reals(const VekTable& t, const char* name) {
    std::vector<double> v;
    int c = t.columnIndex(KivString(name));
    if (c < 0) return v;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(t.record()->tb[c]);
    for (int i = 0; i < a->size; i++) v.push_back(a->pt[i]);
    return v;
  }
};

TEST_F(TablePredTest, TermAndMeritReports) {
  const Script scripts[] = {
      // One row per input dimension, one per experiment; the first model of
      // any array.
      {"t = Table(m term)\nprint Nof(t) t.name\n", "3 a b c \n", nullptr},
      {"t = Table(m merit)\nprint Nof(t) t.stat t.R2\n", "2 self: test: 0.9 0.7 \n", nullptr},
      {"t = Table(two merit)\nprint Nof(t)\n", "2 \n", nullptr},
      {"t = Table(nomodel term)\n", "", "model array does not contain a model\n"},
      {"t = Table(nomodel merit)\n", "", "model array does not contain a model\n"},
      {"print Table(m nosuchword)\n", "", "[1682] wrong arguments. Syntax:"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(TablePredTest, DescriptorFormsCheckInOrder) {
  readChemicals();
  if (HasFatalFailure()) return;
  const Script scripts[] = {
      {"print Table(m X)\n", "",
       "model 'plain' does not contain fingerprint statistics information. (Maybe old model)\n"},
      {"print Table(m X inverse)\n", "",
       "model 'plain' does not contain fingerprint statistics information. (Maybe old model)\n"},
      {"print Table(\"nosuchmodel\" X)\n", "", "null model is provided\n"},
      // Two models take no model form: testing goes on and no later form fits.
      {"print Table(two X)\n", "", "[1682] wrong arguments. Syntax:"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
  // Every chemical becomes a real column: too few free records fail before
  // any model is looked for.
  const int capacity = sh->MnArrays;
  sh->MnArrays = sh->nRarrays + 3;
  run("print Table(\"nosuchmodel\" X)\n");
  sh->MnArrays = capacity;
  EXPECT_EQ(reported, " Error> number of compounds 47 exceeds the maximum number of columns 3\n\n");
}

TEST_F(TablePredTest, DescriptorColumnsFollowTheTermReport) {
  VekPredModel* m = model("d", true);
  URefPointer<VectorSet> x(
      [] {
        CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(2);
        for (int i = 0; i < 2; i++) {
          NumVector<double> v(3);
          for (int k = 0; k < 3; k++) v.r(k) = 10 * i + k;
          s->refVector(i) = v;
        }
        return s;
      }());
  VekTable t = descriptorTable(m, *x, 2);
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t.record()->nRow, 3);
  EXPECT_EQ(t.columnIndex(KivString("name")), 0);
  EXPECT_EQ(reals(t, "ch_1"), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(reals(t, "ch_2"), (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(t.columnIndex(KivString("ch_3")), -1);
  predictor_free(m);
}

TEST_F(TablePredTest, ChainCountsInChainOrder) {
  VekPredModel* m = model("c", true);
  // Chemical 1 holds C and C=O-like chain 6 1 8 twice, chemical 2 the
  // longer chain and a prefix-ordered pair; chain order, not first
  // appearance, orders the rows.
  GVector<S_FP_UNKNOWN> maps(0);
  S_FP_UNKNOWN first, second;
  first[codes({6, 1, 8})] = 2;
  first[codes({6})] = 1;
  second[codes({6, 1, 8, 1, 7})] = 1;
  second[codes({6, 1, 8})] = 3;
  second[codes({65535})] = 4;
  maps.append(first);
  maps.append(second);
  VekTable t = chainCountTable(m, maps, 2);
  ASSERT_FALSE(t.isNull());
  ASSERT_EQ(t.record()->nRow, 4);
  const S_VASTAY* names = static_cast<const S_VASTAY*>(t.record()->tb[t.columnIndex(KivString("name"))]);
  const std::vector<GVector<uint16_t> > order = {codes({6}), codes({6, 1, 8}), codes({6, 1, 8, 1, 7}),
                                                 codes({65535})};
  for (int r = 0; r < 4; r++)
    EXPECT_STREQ(names->pt[r],
                 m->fpStat->print_fpstat_chain(nullptr, order[size_t(r)].data(), order[size_t(r)].size()).c_str());
  const S_VAIIAY* len = static_cast<const S_VAIIAY*>(t.record()->tb[t.columnIndex(KivString("len"))]);
  EXPECT_EQ(std::vector<long long>(len->pt, len->pt + len->size), (std::vector<long long>{1, 2, 3, 1}));
  EXPECT_EQ(reals(t, "ch_1"), (std::vector<double>{1, 2, 0, 0}));
  EXPECT_EQ(reals(t, "ch_2"), (std::vector<double>{0, 3, 1, 4}));
  EXPECT_EQ(t.columnIndex(KivString("name")), 0);
  EXPECT_EQ(t.columnIndex(KivString("len")), 1);
  EXPECT_EQ(t.columnIndex(KivString("ch_1")), 2);
  predictor_free(m);
}

// A fingerprint model learnt on rdkit-data's NCI records: its descriptor
// columns are the fingerprint vectors of the chemicals, and its chain
// table has a row per distinct chain of the chain maps and each map's
// counts in the chemical's column.
TEST_F(TablePredTest, FingerprintModelOfNciRecords) {
  ASSERT_EQ(access(kNci, R_OK), 0) << kNci << " is missing: install rdkit-data";
  setLogical("l_info", 0);
  run((std::string("read table \"") + kNci + "\" name=\"s\" mute\nlearn s.CLOGP\n").c_str());
  ASSERT_EQ(reported, "");
  int type = 0;
  const S_VAPTAY* models = static_cast<const S_VAPTAY*>(fnimnaValue("CLOGPpred", &type));
  ASSERT_EQ(type, WD_PARRAY);
  const VekPredModel* m = static_cast<const VekPredModel*>(models->pt[0]);
  const S_VAPTAY* c = VekTable(static_cast<S_VATB*>(fnimnaValue("s", &type))).findParrayColumnByName("mol", PT_MOL);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->size, 200);
  GVector<S_FP_UNKNOWN> maps(0);
  URefPointer<VectorSet> x = vectorSetForChemarray(c, m, &maps);
  ASSERT_TRUE(x.get());
  const int dim = m->model->vectorDim();
  ASSERT_EQ(dim, x->vectorDim());

  run("d = Table(CLOGPpred s.mol)\nprint Nof(d) Nof(d column) == 200 + Nof(Table(CLOGPpred term) column)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, std::to_string(dim) + " yes \n");
  const VekTable d(static_cast<S_VATB*>(fnimnaValue("d", &type)));
  for (int i : {0, 57, 199}) {
    std::vector<double> v(static_cast<size_t>(dim));
    ASSERT_TRUE(x->asRVector(i, v.data(), dim));
    EXPECT_EQ(reals(d, ("ch_" + std::to_string(i + 1)).c_str()), v) << i;
  }

  // The chain maps hold the chains the model's dictionary lacks: none for
  // its own training records, some for cdk2's chemicals.
  readChemicals();
  if (HasFatalFailure()) return;
  run("v = Table(CLOGPpred s.mol inverse)\nprint Nof(v) Nof(v column)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "0 202 \n");
  const S_VAPTAY* cdk2 = static_cast<const S_VAPTAY*>(fnimnaValue("X", &type));
  ASSERT_EQ(cdk2->size, 47);
  GVector<S_FP_UNKNOWN> unknown(0);
  ASSERT_TRUE(vectorSetForChemarray(cdk2, m, &unknown).get());
  run("v = Table(CLOGPpred X inverse)\nprint Nof(v column)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "49 \n");
  const VekTable v(static_cast<S_VATB*>(fnimnaValue("v", &type)));
  EXPECT_EQ(v.columnIndex(KivString("len")), 1);
  EXPECT_EQ(v.columnIndex(KivString("ch_47")), 48);
  KivMap<GVector<uint16_t>, int> distinct;
  double all = 0;
  for (int k = 0; k < unknown.size(); k++)
    for (S_FP_UNKNOWN::ConstIterator it = unknown[k].begin(); it != unknown[k].end(); ++it) {
      distinct[it.key()] = 1;
      all += it.value();
    }
  EXPECT_GT(all, 0);
  EXPECT_EQ(v.record()->nRow, distinct.count());
  for (int i = 0; i < 47; i++) {
    double total = 0, expected = 0;
    for (double n : reals(v, ("ch_" + std::to_string(i + 1)).c_str())) total += n;
    for (S_FP_UNKNOWN::ConstIterator it = unknown[i].begin(); it != unknown[i].end(); ++it) expected += it.value();
    EXPECT_EQ(total, expected) << i;
  }
  // The same model by name from the models folder: the body and the
  // fingerprint statistics of a "bm" file.
  run("print Table(\"NciLogp\" s.mol)\n");
  EXPECT_NE(reported.find("null model is provided\n"), std::string::npos) << reported;
  const std::string dir = home + "/models/";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  OBinStream bm;
  ASSERT_TRUE(m->model->writeBinary(&bm));
  const KivString definition = m->fpStat->asBinString();  // it carries its length
  ASSERT_TRUE(bm.writeBytes(definition.length(), definition.data()));
  testshell::writeFile(dir + "NciLogp.bm", std::string(bm.c_str(), size_t(bm.length())));
  setString("s_vekhome", dir);
  for (VekPredModel* loaded : chemmodels()) predictor_free(loaded);
  chemmodels().clear();
  run("n = Table(\"NciLogp\" s.mol)\nprint Nof(n) Nof(n column)\n");
  EXPECT_EQ(reported, "");
  // A "bm" file keeps no input statistics: the term report has name, w and
  // wRel only.
  EXPECT_EQ(printed, std::to_string(dim) + " 203 \n");
  const VekTable byName(static_cast<S_VATB*>(fnimnaValue("n", &type)));
  for (const char* column : {"ch_1", "ch_200"}) EXPECT_EQ(reals(byName, column), reals(d, column)) << column;
  for (VekPredModel* loaded : chemmodels()) predictor_free(loaded);
  chemmodels().clear();
}

}  // namespace ftablepred_test
