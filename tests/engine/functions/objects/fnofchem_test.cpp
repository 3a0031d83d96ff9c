// Tests of Nof over chemicals, on the CDK2 ligands of rdkit-data, with the
// answers of the reference peer: ring counts and size ranges, pattern
// occurrences and their binary form, named properties and their case,
// counts by keyword, and the matrix form, whose one-letter aromatic
// patterns must reach the matcher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/engine/testscript.h"

namespace fnofchem_test {

using testscript::Script;
using testscript::ScriptTest;

const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

class NofChemicalTest : public ScriptTest {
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

// GetRingInfo().NumRings(), HasSubstructMatch(c1ccccc1), the matches of
// [N,n] and GetNumAtoms() (hydrogens kept) of RDKit over the 47 records.
const char kRings[] =
    "2 3 3 3 3 3 3 3 2 3 3 2 3 4 4 4 4 4 4 4 4 4 4 4 3 3 3 4 4 4 4 3 3 3 3 3 5 3 4 4 5 4 4 4 5 5 5 \n";
const char kBenzene[] =
    "0 0 0 0 0 1 1 1 0 1 1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 1 1 1 1 1 1 1 \n";
const char kNitrogens[] =
    "5 5 6 5 5 6 6 6 5 3 3 3 4 2 3 4 2 4 4 4 5 5 6 4 4 3 5 2 5 6 3 5 3 5 6 6 7 6 4 5 3 1 5 2 7 7 5 \n";
const char kAtoms[] = "30 30 30 35 33 40 52 57 35 29 32 37 35 32 38 32 37 42 35 39 47 38 58 39 34 38 40 34 45 50 "
                      "40 38 39 42 52 54 59 49 41 42 43 49 51 53 62 55 46 \n";
// Rings of five or six atoms.
const char kFiveSix[] =
    "2 3 3 3 3 3 3 3 2 3 3 2 3 4 4 4 4 4 4 4 4 4 4 4 3 3 3 4 4 4 4 3 3 3 3 3 4 3 4 4 5 4 4 4 5 5 5 \n";

TEST_F(NofChemicalTest, CountsAgreeWithThePeer) {
  const Script scripts[] = {
      {"print Nof(X \"ring\")\n", kRings, nullptr},
      {"print Nof(X 0 0 ring)\n", kRings, nullptr},
      {"print Nof(X 5 6 ring)\n", kFiveSix, nullptr},
      {"print Nof(X \"c1ccccc1\" binary)\n", kBenzene, nullptr},
      {"print Nof(X \"[N,n]\")\n", kNitrogens, nullptr},
      {"print Nof(X atom)\n", kAtoms, nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofChemicalTest, NamesAndKeywords) {
  run("print Nof(X \"HBA\")\nprint Nof(X \"hba\")\n");
  ASSERT_EQ(reported, "");
  const size_t half = printed.find('\n');
  ASSERT_NE(half, std::string::npos);
  EXPECT_EQ(printed.substr(0, half + 1), printed.substr(half + 1));
  const Script scripts[] = {
      // "ring" keeps its case: RING is read as a pattern.
      {"print Nof(X \"RING\")\n", "", "[3874] illegal smiles/smart in Nof(Chem,s): "},
      {"print Nof(X \"C(\")\n", "", "[3874] illegal smiles/smart in Nof(Chem,s): "},
      {"print Nof(X display)\n", "", "[4051] wrong arguments."},
      {"print Nof(X selection)[1] Nof(X molecule)[1]\n", "0 1 \n", nullptr},
      // No R-group label in the first record: no substituent counts.
      {"print Nof(Nof(X group))\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofChemicalTest, MatrixOfPatterns) {
  // Only the words count atoms or give the mass; n and s are aromatic
  // nitrogen and sulfur (RDKit: 4 and 0 in the first record, MolWt 235.247).
  run("M = Nof(X {\"natoms\",\"n\",\"s\",\"mass\",\"atom\"})\nprint M[1]\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed.substr(0, 12), "30. 4. 0. 23") << printed;
  EXPECT_NE(printed.find(" 30. \n"), std::string::npos) << printed;
  run("M = Nof(X {\"c1cc\",\"C(\"})\n");
  EXPECT_NE(reported.find("[3875] illegal smile/smart in Nof(Chem,smarts): "), std::string::npos) << reported;
}

}  // namespace fnofchem_test
