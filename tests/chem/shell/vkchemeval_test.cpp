// Tests of the shell's chemical evaluator: without models it answers as
// the chemical evaluator does; with named models in the shell's list
// (models of no kind, which predict nothing) their names come first, are
// listed after the R-group names and hide a function of the same name,
// and an evaluation gives 0.0 with the prediction layer's warning.
#include "chem/shell/vkchemeval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/predmodel_services.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"
#include "tests/engine/testscript.h"

namespace vkchemeval_test {

std::string str(const KivString& s) { return s.isNull() ? "(null)" : std::string(s.data(), size_t(s.length())); }

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

std::vector<std::string> names(const KivStringVector& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(str(v[i]));
  return out;
}

// A shell with warnings on, and models A and MolWeight in the model list
// for the tests that ask for them; the list is left empty.
class VkChemEvalTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    ASSERT_TRUE(chemmodels().empty());
  }
  void TearDown() override {
    for (VekPredModel* m : chemmodels()) delete m;
    chemmodels().clear();
    ScriptTest::TearDown();
  }
  void addModels() {
    // Models of no kind that carry a name only.
    chemmodels().push_back(new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString("A")));
    chemmodels().push_back(new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString("MolWeight")));
  }
};

TEST_F(VkChemEvalTest, WithoutModelsItIsTheChemicalEvaluator) {
  VkChemEval vk;
  ChemEval plain;
  EXPECT_EQ(names(plain.supportedFunctions()), names(vk.supportedFunctions()));
  EXPECT_EQ(8, vk.supportedFunctions().size());
  struct Case {
    const char* smiles;
    const char* expression;
  } cases[] = {{"C", "MolWeight"},
               {"CC(=O)OC(=O)C", "Nof_Frags('C=O')"},
               {"C[C@H](N)O", "Nof_Chirals(1) + Nof_Chirals(2)"},
               {"OCCN", "Nof_HBD * 100 + Nof_HBA"}};
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    VkChemEval a;
    ChemEval b;
    ASSERT_TRUE(a.setExpression(k.expression)) << k.expression << ": " << str(a.errorText);
    ASSERT_TRUE(b.setExpression(k.expression)) << k.expression;
    KivVariant x = a.evalChemical(c.data()), y = b.evalChemical(c.data());
    EXPECT_EQ(int(y.type()), int(x.type())) << k.expression;
    EXPECT_DOUBLE_EQ(y.toReal(), x.toReal()) << k.expression;
  }
  Chemical methane = smiles("C");
  ASSERT_TRUE(vk.setExpression("MolWeight"));
  EXPECT_NEAR(16.0313, vk.evalChemical(methane.data()).toReal(), 5e-5);
  KivVariantType type = KV_Date;
  EXPECT_EQ(212, vk.funcHash(KivString("R12"), 0, type));
  EXPECT_EQ(int(KV_Chemical), int(type));
  EXPECT_EQ(KivEval::UnknownName, vk.funcHash(KivString("A"), 0, type));
}

TEST_F(VkChemEvalTest, ModelsComeFirstAndAreListedLast) {
  addModels();
  VkChemEval vk;
  GVector<Chemical> values;
  values.append(smiles("c1ccccc1"));
  values.append(smiles("CO"));
  vk.setRGroups(values);
  std::vector<std::string> got = names(vk.supportedFunctions());
  ASSERT_EQ(12u, got.size());
  EXPECT_EQ((std::vector<std::string>{"R1", "R2", "A", "MolWeight"}),
            std::vector<std::string>(got.begin() + 8, got.end()));
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"A", 1000}, {"MolWeight", 1001}, {"a", -2}, {"Nof_Atoms", 6}, {"R2", 202},
               {"R799", 999}, {"R800", KivEval::IndexTooLarge}};
  for (const Case& k : cases) {
    KivVariantType type = KV_Date;
    EXPECT_EQ(k.id, vk.funcHash(KivString(k.name), 0, type)) << k.name;
    if (k.id >= 1000) {
      EXPECT_EQ(int(KV_Date), int(type)) << k.name;  // untouched
    }
  }
}

// The model named MolWeight hides the mass; a model of no kind predicts
// nothing: 0.0, and the prediction layer says nothing of a model it has no
// learnt body for.
TEST_F(VkChemEvalTest, ModelFunctionsGiveTheirPrediction) {
  addModels();
  Chemical methane = smiles("C");
  struct Case {
    const char* expression;
    bool bound;
    double value;
    bool warned;
  } cases[] = {{"MolWeight", true, 0.0, false},
               {"A", true, 0.0, false},
               {"A()", false, 0.0, false},
               {"Nof_Atoms + A", true, 1.0, false},
               {"Nof_Atoms", true, 1.0, false}};
  for (const Case& k : cases) {
    VkChemEval vk;
    ASSERT_TRUE(vk.setExpression(k.expression)) << k.expression << ": " << str(vk.errorText);
    KivVariant v;
    std::string reported = errorsReported([&] { v = vk.evalChemical(k.bound ? methane.data() : nullptr); });
    EXPECT_TRUE(v.type() == KV_Real || v.type() == KV_Int) << k.expression;
    EXPECT_DOUBLE_EQ(k.value, v.toReal()) << k.expression;
    EXPECT_EQ(k.warned, reported.find(" Warning> chemical monitor does not support this type of model\n") !=
                            std::string::npos)
        << k.expression << " reported: " << reported;
  }
  VkChemEval vk;
  ASSERT_TRUE(vk.setExpression("MolWeight"));
  EXPECT_EQ(int(KV_Real), int(vk.evalChemical(methane.data()).type()));
}

// A new evaluator leaves a filled list as it is.
TEST_F(VkChemEvalTest, TheListIsShared) {
  addModels();
  VekPredModel* first = chemmodels()[0];
  VkChemEval a, b;
  ASSERT_EQ(2u, chemmodels().size());
  EXPECT_EQ(first, chemmodels()[0]);
  EXPECT_EQ(names(a.supportedFunctions()), names(b.supportedFunctions()));
}

}  // namespace vkchemeval_test
