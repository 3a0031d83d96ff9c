// Tests of Index over chemicals, on the CDK2 ligands of rdkit-data: the
// chemicals holding a benzene ring (RDKit's HasSubstructMatch), texts that
// are no SMILES, the comparison forms and their keywords, the distance
// form, selected atoms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/engine/testscript.h"

namespace findexchem_test {

using testscript::Script;
using testscript::ScriptTest;

const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

class IndexChemicalTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    ASSERT_EQ(access(kCdk2, R_OK), 0) << kCdk2 << " is missing: install rdkit-data";
    run((std::string("read table mol \"") + kCdk2 + "\" name=\"c\" mute\nX = c.mol\n").c_str());
    ASSERT_EQ(reported, "");
  }
};

TEST_F(IndexChemicalTest, PatternsAndTexts) {
  const Script scripts[] = {
      {"print Index(X \"c1ccccc1\")\n",
       "6 7 8 10 11 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 38 39 40 41 42 43 44 "
       "45 46 47 \n",
       nullptr},
      {"print Index(X \"c1ccccc1\" select) == Index(X \"c1ccccc1\")\n", "yes \n", nullptr},
      {"print Index(X \"C(\")\n", "", "error in smiles: '"},
      {"print Index({\"CCO\",\"C(\",\"c1cc\",\"N\"} smiles problem)\n", "2 3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexChemicalTest, Comparisons) {
  const Script scripts[] = {
      // No record repeats an earlier one.
      {"print Nof(Index(X exact)) Nof(Index(X exact stereo salt))\n", "0 0 \n", nullptr},
      // Every record equals and contains itself, and has its own fingerprint.
      {"print Nof(Index(X X)) Nof(Index(X X sstructure)) Nof(Index(X X 0.))\n", "47 47 47 \n", nullptr},
      {"print Index(X X display)\n", "", "[3906] wrong arguments."},
      {"print Index(X exact sstructure)\n", "", "[3906] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexChemicalTest, SelectedAtomsAndGroups) {
  const Script scripts[] = {
      {"N = Index(X selection)\nprint Nof(N) Nof(N[1])\n", "47 0 \n", nullptr},
      // The ligands carry no R-group label.
      {"print Nof(Index(X 1 group))\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace findexchem_test
