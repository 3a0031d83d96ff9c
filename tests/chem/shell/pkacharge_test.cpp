// Tests of set charge formal auto through the command loop: the messages
// when a pKa model is missing (the charges stay as they were), the empty
// selection, and, with fixture model files in the model folder, what the
// worker is handed (the molecules of the selection or of the current object, the
// array's chemicals, the pH, the progress flag) and the charges it leads
// back to the engine atoms.
#include "chem/shell/pkacharge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/umatrix.h"
#include "chem/model/chemdata.h"
#include "chem/shell/predmodel_services.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace pkacharge_test {

// What the worker was handed.
struct Call {
  int n = 0;
  double pH = 0;
  unsigned flags = 0;
  bool lists = false;
  std::vector<ChemicalData*> chemicals;
  std::vector<int> atoms;  // atoms of each chemical
};
std::vector<Call> calls;

// Empties the shell's model list, so that the next lookup reads the folder.
void forgetModels() {
  for (VekPredModel* m : chemmodels()) predictor_free(m);
  chemmodels().clear();
}

// A model file of the folder: a one-input linear model body and no
// fingerprint definition.
void writeModelFile(const std::string& path) {
  UMatrix<double> b(1, 1, 0.5);
  NumVector<double> bias(1, 1.0);
  URefPointer<SVM::PredictionModel> m(new SVM::RegressionModel(SVM::PlsRegression, b, bias, 1));
  OBinStream out;
  ASSERT_TRUE(m->writeBinary(&out));
  ASSERT_TRUE(out.write4(0));
  testshell::writeFile(path, std::string(out.c_str(), static_cast<size_t>(out.length())));
}

}  // namespace pkacharge_test

// Records the call and gives the first atom of every chemical -1 (in the
// engine atom too when lists are given): the number of chemicals.
int setFChargePkaChemArray_h2(VekPredModel* acid, VekPredModel* base, int n, ChemicalData* const* chemicals,
                              double pH, const std::vector<std::vector<S_AT_*>>* lists,
                              const std::vector<std::vector<int>>* maps, unsigned flags) {
  using namespace pkacharge_test;
  EXPECT_STREQ(predictor_get_name(acid), "MolpKaAcid");
  EXPECT_STREQ(predictor_get_name(base), "MolpKaBase");
  Call c;
  c.n = n;
  c.pH = pH;
  c.flags = flags;
  c.lists = lists && maps;
  for (int k = 0; k < n; k++) {
    c.chemicals.push_back(chemicals[k]);
    c.atoms.push_back(chemicals[k] ? chemicals[k]->nAtoms() : -1);
    if (c.lists && !(*maps)[static_cast<size_t>(k)].empty())
      (*lists)[static_cast<size_t>(k)][static_cast<size_t>((*maps)[static_cast<size_t>(k)][0])]->fcharge12 = -12;
  }
  calls.push_back(c);
  return n;
}

namespace pkacharge_test {

// One molfile record: atoms "symbol x charge", bonds "a b order".
std::string record(const char* name, const std::vector<std::pair<const char*, int>>& atoms,
                   const std::vector<std::vector<int>>& bonds) {
  char line[128];
  std::string text = std::string(name) + "\n  test\n\n";
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
  text += line;
  for (size_t i = 0; i < atoms.size(); i++) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  1.5 * static_cast<double>(i), 0.0, 0.0, atoms[i].first);
    text += line;
  }
  for (const std::vector<int>& b : bonds) {
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b[0], b[1], b[2]);
    text += line;
  }
  std::string charges;
  int count = 0;
  for (size_t i = 0; i < atoms.size(); i++)
    if (atoms[i].second) {
      std::snprintf(line, sizeof line, " %3zu %3d", i + 1, atoms[i].second);
      charges += line;
      count++;
    }
  if (count) {
    std::snprintf(line, sizeof line, "M  CHG%3d", count);
    text += line + charges + "\n";
  }
  return text + "M  END\n$$$$\n";
}

class PkaChargeTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    calls.clear();
    models = home + "/models/";
    ASSERT_EQ(mkdir(models.c_str(), 0700), 0) << models;
    setString("s_vekhome", models);
    forgetModels();
    setLogical("l_info", 0);
    // Q: methylammonium and acetate, two molecules; P: ammonium, read last
    // and so the current object.
    std::string q = record("Q", {{"C", 0}, {"N", 1}, {"C", 0}, {"C", 0}, {"O", 0}, {"O", -1}},
                           {{1, 2, 1}, {3, 4, 1}, {4, 5, 2}, {4, 6, 1}});
    testshell::writeFile(home + "/q.sdf", q);
    testshell::writeFile(home + "/p.sdf", record("P", {{"N", 1}}, {}));
    run(("read mol \"" + home + "/q.sdf\"\nread mol \"" + home + "/p.sdf\"\n").c_str());
    ASSERT_EQ(reported, "");
    ASSERT_NE(object("Q"), nullptr);
    ASSERT_NE(object("P"), nullptr);
    ASSERT_EQ(sh->cuob, object("P"));
  }
  void TearDown() override {
    forgetModels();
    calls.clear();
    BuildScriptTest::TearDown();
  }
  // The model folder holds exactly the named models.
  void provide(std::set<std::string> names) {
    for (const char* n : {"MolpKaAcid", "MolpKaBase"}) std::remove((models + n + ".bm").c_str());
    for (const std::string& n : names) writeModelFile(models + n + ".bm");
    forgetModels();
  }
  std::string models;

  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The formal charges (in units) of the object's atoms, in order.
  static std::vector<int> charges(const char* name) {
    std::vector<int> c;
    if (S_OB* ob = object(name))
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->re && a->re->ml && a->re->ml->ob == ob) c.push_back(a->fcharge12 / 12);
    return c;
  }
  static std::vector<int> heavy(const std::vector<int>& all, size_t n) {
    return std::vector<int>(all.begin(), all.begin() + static_cast<long>(std::min(n, all.size())));
  }
  void smilesTable(int rows) {
    std::string text;
    for (int i = 0; i < rows; i++) text += std::string(static_cast<size_t>(i + 1), 'C') + "N\n";
    testshell::writeFile(home + "/t.smi", text);
    run(("read smiles \"" + home + "/t.smi\" name=\"T\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
};

TEST_F(PkaChargeTest, AMissingModelFailsBeforeAnyChargeIsCleared) {
  const std::vector<int> q = charges("Q");
  const std::vector<int> p = charges("P");
  ASSERT_GE(q.size(), 6u);
  ASSERT_EQ(q, (std::vector<int>{0, 0, 0, -1, 0, 1}));  // acetate first, then c1 n1
  struct Case {
    const char* models;  // the models found: "", "a" acid, "b" base
    const char* command;
    const char* message;
  } cases[] = {
      {"", "set charge formal auto a_Q.\n", "Cannot find MolpKaAcid model\n"},
      {"", "set charge formal auto\n", "Cannot find MolpKaAcid model\n"},
      {"", "set charge formal auto a_Q. 4.5\n", "Cannot find MolpKaAcid model\n"},
      {"b", "set charge formal auto a_Q.\n", "Cannot find MolpKaAcid model\n"},
      {"a", "set charge formal auto a_Q.\n", "Cannot find MolpKaBase model\n"},
      {"a", "set charge formal auto a_*.\n", "Cannot find MolpKaBase model\n"},
  };
  for (const Case& c : cases) {
    std::set<std::string> names;
    if (std::strchr(c.models, 'a')) names.insert("MolpKaAcid");
    if (std::strchr(c.models, 'b')) names.insert("MolpKaBase");
    provide(names);
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_TRUE(calls.empty()) << c.command;
    EXPECT_EQ(charges("Q"), q) << c.command;
    EXPECT_EQ(charges("P"), p) << c.command;
  }
  run("print Charge( a_Q.//n1 formal )\n");
  EXPECT_EQ(printed, "1. \n") << reported;
}

TEST_F(PkaChargeTest, AChemicalArrayWithoutAModelIsLeftAsItWas) {
  smilesTable(3);
  if (HasFatalFailure()) return;
  provide({"MolpKaAcid"});
  run("set charge formal T.mol auto\n");
  EXPECT_NE(reported.find("Cannot find MolpKaBase model\n"), std::string::npos) << reported;
  EXPECT_TRUE(calls.empty());
}

TEST_F(PkaChargeTest, NoMarkedMoleculeIsAnEmptySelection) {
  provide({"MolpKaAcid", "MolpKaBase"});
  run("set charge formal auto a_Q.//zz\n");
  EXPECT_NE(reported.find("Empty selection\n"), std::string::npos) << reported;
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  sh->cuob = nullptr;
  run("set charge formal auto\n");
  EXPECT_NE(reported.find("Empty selection\n"), std::string::npos) << reported;
  EXPECT_TRUE(calls.empty());
}

TEST_F(PkaChargeTest, TheSelectedMoleculesGoToTheWorkerWithTheirAtoms) {
  provide({"MolpKaAcid", "MolpKaBase"});
  const std::vector<int> p = charges("P");
  setLogical("l_info", 1);
  struct Case {
    const char* command;
    double pH;
  } cases[] = {
      {"set charge formal auto a_Q.\n", 7.0},
      {"set charge formal auto a_Q. 5.5\n", 5.5},
      {"set charge formal auto a_Q. 9\n", 9.0},  // a whole number is a pH too
  };
  for (const Case& c : cases) {
    calls.clear();
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(printed, " Info> 2 formal charges are set\n") << c.command;
    ASSERT_EQ(calls.size(), 1u) << c.command;
    EXPECT_EQ(calls[0].n, 2);
    EXPECT_DOUBLE_EQ(calls[0].pH, c.pH);
    EXPECT_EQ(calls[0].flags, 0u);
    EXPECT_TRUE(calls[0].lists);
    EXPECT_EQ(calls[0].atoms, (std::vector<int>{4, 2})) << c.command;
    // The old charges are cleared; the worker's -1 reaches the first atom
    // of each molecule; the other object is not touched.
    EXPECT_EQ(heavy(charges("Q"), 6), (std::vector<int>{-1, 0, 0, 0, -1, 0})) << c.command;
    EXPECT_EQ(charges("P"), p);
  }
}

TEST_F(PkaChargeTest, WithoutASelectionOnlyTheCurrentObjectIsCharged) {
  provide({"MolpKaAcid", "MolpKaBase"});
  const std::vector<int> q = charges("Q");
  run("set charge formal auto\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].n, 1);
  EXPECT_EQ(calls[0].atoms, std::vector<int>{1});
  EXPECT_EQ(heavy(charges("P"), 1), std::vector<int>{-1});
  EXPECT_EQ(charges("Q"), q);
}

TEST_F(PkaChargeTest, LongArraysRunWithoutTheWorkersProgressLine) {
  provide({"MolpKaAcid", "MolpKaBase"});
  struct Case {
    int rows;
    unsigned char info;
    unsigned flags;
    const char* printed;
  } cases[] = {
      {3, 1, 0u, " Info> 3 formal charges are set\n"},
      {5, 1, 0u, " Info> 5 formal charges are set\n"},
      {6, 1, 0x40000u, " Info> 6 formal charges are set\n"},
      {10, 1, 0x40000u, " Info> 10 formal charges are set\n"},
      {10, 0, 0u, ""},
  };
  for (const Case& c : cases) {
    setLogical("l_info", 0);
    smilesTable(c.rows);
    if (HasFatalFailure()) return;
    setLogical("l_info", c.info);
    calls.clear();
    run("set charge formal T.mol auto 6.0\n");
    EXPECT_EQ(reported, "") << c.rows;
    EXPECT_EQ(printed, c.printed) << c.rows;
    ASSERT_EQ(calls.size(), 1u) << c.rows;
    EXPECT_EQ(calls[0].n, c.rows);
    EXPECT_EQ(calls[0].flags, c.flags) << c.rows;
    EXPECT_FALSE(calls[0].lists);
    EXPECT_DOUBLE_EQ(calls[0].pH, 6.0);
    for (int k = 0; k < c.rows; k++) EXPECT_EQ(calls[0].atoms[static_cast<size_t>(k)], k + 2) << c.rows;
  }
}

}  // namespace pkacharge_test
