// Tests of the molecular formula: the order of the element groups (carbon,
// hydrogen, then by first letter and element code), implicit hydrogens,
// deuterium and tritium, pseudo atoms as "X", charges and isotopes left
// out, one formula per fragment in fragment order, the spaced form and the
// chemical without atoms.
#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace formula_test {

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

Chemical read(const char* text) {
  KivString error;
  Chemical c(KivString(text), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << str(error);
  return c;
}

TEST(Formula, WholeAndPerFragment) {
  struct Case {
    const char* smiles;
    const char* whole;
    const char* perFragment;
  };
  const Case cases[] = {
      {"c1ccccc1", "C6H6", "C6H6"},
      {"O", "H2O", "H2O"},
      {"OCC", "C2H6O", "C2H6O"},
      {"ClC(Cl)(Cl)Cl", "CCl4", "CCl4"},
      {"[Na+].[Cl-]", "ClNa", "Na.Cl"},
      {"CC.O", "C2H8O", "C2H6.H2O"},
      {"O.CC", "C2H8O", "C2H6.H2O"},
      {"[Ca+2].[Cl-].[Cl-]", "Cl2Ca", "Ca.Cl.Cl"},
      {"[2H]O[2H]", "D2O", "D2O"},
      {"[3H]O", "HOT", "HOT"},
      {"[2H]C([2H])([2H])[2H]", "CD4", "CD4"},
      {"*C", "CH3X", "CH3X"},
      {"*C*", "CH2X2", "CH2X2"},
      {"[R1]C", "CH3X", "CH3X"},
      {"[NH4+]", "H4N", "H4N"},
      {"[13CH4]", "CH4", "CH4"},
      {"[H][H]", "H2", "H2"},
      {"[He]", "He", "He"},
      {"C[Si](C)(C)SC", "C4H12SiS", "C4H12SiS"},
      {"BrC(F)(I)Cl", "CBrClFI", "CBrClFI"},
      {"CCCCCCCCCCCCCCCCCCCC", "C20H42", "C20H42"},
  };
  for (const Case& k : cases) {
    Chemical c = read(k.smiles);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(k.whole, str(c->formula(false, false))) << k.smiles;
    EXPECT_EQ(k.perFragment, str(c->formula(false, true))) << k.smiles;
  }
}

TEST(Formula, SpacedGroups) {
  struct Case {
    const char* smiles;
    bool perFragment;
    const char* written;
  };
  const Case cases[] = {
      {"OCC", true, "C2 H6 O"},
      {"OCC", false, "C2 H6 O"},
      {"ClC(Cl)(Cl)Cl", false, "C Cl4"},
      {"[Na+].[Cl-]", false, "Cl Na"},
      {"[Na+].[Cl-]", true, "Na.Cl"},
      {"CC(=O)[O-].[Na+]", true, "C2 H3 O2.Na"},
      {"*C", true, "C H3 X"},
  };
  for (const Case& k : cases) {
    Chemical c = read(k.smiles);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(k.written, str(c->formula(true, k.perFragment))) << k.smiles;
  }
}

// Per fragment, the formulas follow the fragment numbers: the largest
// fragment first, whatever the atom order.
TEST(Formula, FragmentsNumberedWhenNeeded) {
  Chemical c = read("[Na+].CCCC(=O)[O-]");
  ASSERT_FALSE(c.isNull());
  c->nFrags = 0;
  EXPECT_EQ("C4H7O2.Na", str(c->formula(false, true)));
  EXPECT_EQ(2, c->nFrags);
  EXPECT_EQ("C4H7NaO2", str(c->formula(false, false)));
}

TEST(Formula, EmptyWithoutAtoms) {
  ChemicalData* empty = new ChemicalData();
  Chemical c(empty);
  for (bool spaced : {false, true})
    for (bool perFragment : {false, true}) {
      KivString f = c->formula(spaced, perFragment);
      EXPECT_FALSE(f.isNull());
      EXPECT_TRUE(f.isEmpty());
    }
}

// Atoms built without a SMILES text: an element-0 atom is a pseudo atom,
// hydrogens with a mass difference are deuterium and tritium.
TEST(Formula, BuiltAtoms) {
  Chemical c = chemFrom({0, EL_C, EL_H, EL_H, 17}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  c->atom(2).massDiff = 1;
  c->atom(3).massDiff = 2;
  EXPECT_EQ("CClDTX", str(c->formula(false, false)));
  // Deuterium and tritium atoms of their own element codes.
  Chemical heavy = chemFrom({EL_DEUTERIUM, EL_O, EL_TRITIUM}, {{0, 1, 1}, {1, 2, 1}});
  EXPECT_EQ("DOT", str(heavy->formula(false, false)));
}

}  // namespace formula_test
