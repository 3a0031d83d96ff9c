// Smiles, Formula and Ring of chemicals through the command loop, the
// option words of Smiles in their order, Mol of a chemical read back, and
// Nof of chemicals and an atom text.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testscript.h"

namespace fchemtext_test {

using testscript::Script;

class ChemTextTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

const char kSmilesSyntax[] =
    " Illegal syntax: Syntax:\n  Smiles( <as> )\n  Smiles( <X_chem> [unique] [topology] [cistrans] [cartesian] "
    "[simple] )\n  Smiles( <R_reaction> [unique] )\n";

TEST_F(ChemTextTest, SmilesFormulaRingAndCounts) {
  run("X = Chemical(\"c1ccccc1O\")\nN = Chemical(\"c1ccc2ccccc2c1\")\nT = Chemical({\"CCO\", \"c1ccccc1\"})\n"
      "E = Chemical(2)\nR = Chemical(\"CC.O>>CCO\")\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Formula(X)\n", "C6H6O \n", nullptr},
      {"print Formula(T)\n", "C2H6O C6H6 \n", nullptr},
      {"print Nof(Formula(Chemical()))\n", "0 \n", nullptr},
      {"print Smiles(X unique)\n", "c1ccc(cc1)O \n", nullptr},
      // A later unique discards the options before it.
      {"print Smiles(X topology unique) Smiles(R unique)\n", "c1ccc(cc1)O CC.O>>CCO \n", nullptr},
      {"print Smiles(E unique)\n", "  \n", nullptr},
      {"print Smiles(X 3)\n", "", kSmilesSyntax},
      {"print Smiles(1)\n", "", kSmilesSyntax},
      {"print Nof(Ring(N simple)) Nof(Ring(N)) Nof(Ring(X))\n", "2 1 1 \n", nullptr},
      {"print Smiles(Ring(N) unique)\n", "c1ccc2ccccc2c1 \n", nullptr},
      {"print Ring(T)\n", "", " can not process 2 chemicals. Select ONE."},
      {"print Ring(T)\n", "", "[1668] wrong arguments. Syntax:\n Ring( <as> ) => <l_areInOneRing>"},
      {"print Formula(1)\n", "", "[1530] wrong arguments in function Formula. Syntax:\n Formula( <chem> )"},
      {"print Nof(T \"C\" atom) Nof(T \"[OH]\" atom) Nof(E \"C\" atom)\n", "2 6 1 0 0 0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// The Molfile text of Mol reads back as the same chemical.
TEST_F(ChemTextTest, MolfileReadsBack) {
  run("X = Chemical(\"c1ccccc1O\")\ns_m = Mol(X)\nY = Chemical(s_m mol)\nprint Smiles(Y unique) Formula(Y)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "c1ccc(cc1)O C6H6O \n");
}

}  // namespace fchemtext_test
