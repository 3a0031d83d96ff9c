// Tests of the predict command through the command loop: a PLS model of
// the NCI descriptors against scikit-learn's fit, input columns recomputed
// from their formulas or missing, not-determined inputs, free column names,
// classifier decision values, matrices and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/values/kivstringvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"

namespace predictcmd_test {

// Fixture that learns models and applies them through shell commands. Tests look for info lines in
// printed and for errors in reported, and read predicted columns straight from the tables.
class PredictTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before the shell is used.
    if (HasFatalFailure()) return;
    // Info lines are off by default; a test that looks for " Info>" switches them on just before
    // its predict command.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    nci_data::repeatableFolds();
  }
  // t and u: the NCI descriptors with clogp and lipv.
  void nci() {
    // ASSERT macros contain a plain return, which is why this helper and small() return void.
    nci_data::Data d = nci_data::load(false);
    ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
    std::string s = "amw,hacc,hdon,hetero,lhacc,lhdon,rings,rotb,rotbo,clogp,lipv\n";
    char cell[64];
    for (size_t i = 0; i < d.x.size(); ++i) {
      for (double v : d.x[i]) {
        // Seventeen significant digits bring a double back unchanged from text, so the tables hold
        // the very values that were loaded.
        std::snprintf(cell, sizeof cell, "%.17g,", v);
        s += cell;
      }
      std::snprintf(cell, sizeof cell, "%.17g,%d\n", d.z[i], d.y[i]);
      s += cell;
    }
    // Two equal tables: models are learned on t, and u receives the prediction columns.
    ASSERT_NE(csvTable("t", s), nullptr);
    ASSERT_NE(csvTable("u", s), nullptr);
    // The nine inputs without clogp and lipv, so that a response is not used as an input.
    run("S_in = {\"amw\",\"hacc\",\"hdon\",\"hetero\",\"lhacc\",\"lhdon\",\"rings\",\"rotb\",\"rotbo\"}\n");
  }
  // a, b (b computed from a) and y of twelve rows.
  void small(const char* name) {
    // Row i = 3 reads 3.25,6.5,9.75. Here b is exactly 2*a, which the formula test relies on,
    // while the i % 3 term keeps y from being an exact line in a.
    std::string csv = "a,b,y\n";
    for (int i = 0; i < 12; ++i)
      csv += std::to_string(i) + ".25," + std::to_string(2 * i) + ".5," + std::to_string(3 * i + (i % 3)) + ".75\n";
    S_VATB* t = csvTable(name, csv);
    ASSERT_NE(t, nullptr);
  }
  static S_VATB* table(const char* name) {
    // The value is cast only after its type is known to be a table; any other variable gives null.
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  static S_VADBAY* realColumn(const char* t, const char* c) { return VekTable(table(t)).findRarrayColumnByName(c); }
  static S_VAIIAY* intColumn(const char* t, const char* c) { return VekTable(table(t)).findIarrayColumnByName(c); }
};

TEST_F(PredictTest, PlsPredictionsAreThePeersFittedValues) {
  nci();
  // No name is given, so the model is called clogppred after its response, and the predicted
  // column takes that name too. The list select={2} fixes two latent vectors, as in the reference
  // fit.
  run("learn t.clogp type=\"pls\" column=S_in select={2} test={1,2,3}\n");
  setLogical("l_info", 1);
  run("predict u clogppred\n");
  EXPECT_NE(printed.find(" Info> property 'clogppred' predicted by 'plsRegression' model for 200 objects.\n"),
            std::string::npos)
      << printed;
  S_VADBAY* p = realColumn("u", "clogppred");
  ASSERT_NE(p, nullptr) << reported;
  // scikit-learn's PLSRegression(2, scale=False) fitted on all rows
  // (tools/learn/gen_learncmd_refs.py).
  const struct {
    int row;
    double value;
  } peer[] = {{0, 0.557004026799953}, {1, 3.318136149277213}, {2, -1.3124142526206866},
              {99, 3.5109742403388604}, {199, 1.7096475561705353}};
  for (const auto& e : peer) EXPECT_NEAR(p->pt[e.row], e.value, 1e-6) << e.row;
  // The model's own name is taken: the next column gets a free one.
  run("predict u clogppred\n");
  EXPECT_NE(realColumn("u", "clogppred_1"), nullptr) << printed;
}

TEST_F(PredictTest, MissingInputsAreComputedFromTheirFormulas) {
  small("t");
  S_VADBAY* b = realColumn("t", "b");
  ArrayExtra* extra = demandArrayExtra(b);
  // The formula belongs in the first entry; the four empty strings after it bring the list to
  // five.
  extra->expressions = KivStringVector(0);
  extra->expressions.append(KivString("2*a"));
  for (int k = 0; k < 4; ++k) extra->expressions.append(KivString());
  run("learn t.y column={\"a\",\"b\"} name=\"m\"\n");
  ASSERT_EQ(reported, "");
  // g has a only: b is computed by its formula before the prediction.
  ASSERT_NE(csvTable("g", "a\n1.5\n2.5\n3.5\n"), nullptr);
  run("predict g m\n");
  ASSERT_EQ(reported, "");
  S_VADBAY* computed = realColumn("g", "b");
  ASSERT_NE(computed, nullptr);
  // The second row has a = 2.5, and 2*a gives 5.
  EXPECT_DOUBLE_EQ(computed->pt[1], 5.0);
  EXPECT_NE(realColumn("g", "m"), nullptr);
  // h has neither and a has no formula.
  ASSERT_NE(csvTable("h", "b\n1.5\n"), nullptr);
  run("predict h m\n");
  EXPECT_NE(reported.find("[3895] column 'a' required by the model not found"), std::string::npos) << reported;
  // The refusal comes before any column is added.
  EXPECT_EQ(realColumn("h", "m"), nullptr);
}

TEST_F(PredictTest, NotDeterminedInputsGiveNotDeterminedPredictions) {
  small("t");
  run("learn t.y name=\"m\"\n");
  small("g");
  // Shell rows count from 1, so g.a[2] is entry 1 of the C++ arrays below.
  run("g.a[2] = ND\npredict g m\n");
  S_VADBAY* p = realColumn("g", "m");
  ASSERT_NE(p, nullptr) << reported;
  // spec can be null, so it is tested before it is indexed.
  ASSERT_NE(p->spec, nullptr);
  EXPECT_EQ(p->spec[1], DB_ND);
  // One undetermined input spoils its own row only; the neighbouring row keeps a plain value.
  EXPECT_EQ(p->spec[0], DB_PLAIN);
}

TEST_F(PredictTest, ClassifiersGiveLabelsAndDecisionValues) {
  nci();
  run("learn t.lipv column=S_in name=\"lip\"\n");
  setLogical("l_info", 1);
  // With key the decision values are kept as well, in a second column named after the first with a
  // v added.
  run("predict u lip name=\"cls\" key\n");
  EXPECT_NE(printed.find(" Info> Column 'clsv' (classifier decision values) has been appended to table u\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("predicted by 'kernelClassifier' model for 200 objects."), std::string::npos) << printed;
  S_VAIIAY* labels = intColumn("u", "cls");
  S_VADBAY* values = realColumn("u", "clsv");
  ASSERT_NE(labels, nullptr);
  ASSERT_NE(values, nullptr);
  // The label is the sign of the decision value, and a value of exactly 0 counts as class 1.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(labels->pt[i], values->pt[i] >= 0 ? 1 : -1) << i;
}

TEST_F(PredictTest, RefusalsCarryTheirNumberedMessages) {
  small("t");
  run("learn t.y name=\"m\"\n");
  // Ten rows against the twelve of t, to provoke the size mismatch.
  matrix("M", 10, 3, std::vector<float>(30, 1.0f));
  // Counted after learning, so the final comparison shows that no refused command appended a
  // column.
  int columns = table("t")->nCol;
  // In order: a model where a table is expected, a table without a model, a matrix of the wrong
  // height and an unsupported option.
  const testscript::Script scripts[] = {
      {"predict m\n", "", "[3882] table not found. Syntax:\n  predict <T_n> [ M_nm ] <model> [<options>]\n"},
      {"predict t\n", "", "[3889] model not found. Syntax:\n"},
      {"predict t M m\n", "", "[3910] matrix and table sizes(10 vs 12) mismatch.Syntax:\n"},
      {"predict t m transform={\"x\"}\n", "", "unsupported mode"},
  };
  for (const testscript::Script& s : scripts) {
    run(s.text);
    // A substring search, so an entry needs only the part of the message that matters.
    EXPECT_NE(reported.find(s.reported), std::string::npos) << s.text << " reported: " << reported;
  }
  EXPECT_EQ(table("t")->nCol, columns);
}

}  // namespace predictcmd_test
