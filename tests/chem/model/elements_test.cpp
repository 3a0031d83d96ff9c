// Tests of the element table and the rules built on it: the rows the rest
// of the model reads, default valence, implicit hydrogens, molecular
// weights and element categories.
#include "chem/model/elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace elements_test {

// The code indexes the table unchecked, so it must lie inside it. Returning a std::string makes
// EXPECT_EQ compare characters rather than pointers.
std::string symbolOf(int code) { return std::string(Elements[code].symbol); }

// An atom record with the perceived sum and hydrogen neighbours set by hand.
S_KIV_AT atomWith(int element, int sum, int charge = 0, int hCount = 0, int hNeighbours = 0,
                  int hStored = 0, bool atLeast = false) {
  S_KIV_AT a;
  // The stored count is one more than the hydrogens it stands for, so that 0 can mean no count: 3
  // stands for two hydrogens, 1 for a written zero.
  a.hStored = uint8_t(hStored);
  a.common.hAtLeast = atLeast;
  a.common.element = int16_t(element);
  // Charges are in twelfths of a unit charge: 12 is +1 and -18 is minus one and a half. The int8_t
  // field therefore holds at most ten whole charges of either sign.
  a.common.charge = int8_t(charge);
  a.common.hCount = uint8_t(hCount);
  a.bondOrderSum = uint8_t(sum);
  // Drawn hydrogens are also part of the bond order sum, so a caller has to pass both: a methyl
  // with one drawn hydrogen has sum 1 and one hydrogen neighbour.
  a.nHNbr = uint8_t(hNeighbours);
  return a;
}

TEST(ElementTable, RowsReadByTheModel) {
  struct Row {
    int code;
    const char* symbol;
    int kierRadius;
    double avg, mono;
    // In these rows the class runs from 1 for carbon to 7 for chlorine; the others have 0, bromine
    // and iodine included.
    int organicClass;
  } rows[] = {
      {0, "  ", 0, 0, 0, 0},
      {1, "H ", 275, 1.00797, 1.0078250319, 0},
      {5, "B ", 387, 10.811, 11.0093055, 0},
      {6, "C ", 387, 12.01115, 12.0, 1},
      {7, "N ", 350, 14.0067, 14.0030740074, 2},
      {8, "O ", 337, 15.9994, 15.9949146223, 3},
      {9, "F ", 325, 18.9984, 18.9984032, 4},
      {14, "Si", 550, 28.086, 27.97692649, 0},
      {15, "P ", 470, 30.9738, 30.97376149, 5},
      {16, "S ", 452, 32.064, 31.97207073, 6},
      {17, "Cl", 437, 35.453, 34.96885271, 7},
      {32, "Ge", 999, 72.59, 73.9211782, 0},
      {35, "Br", 437, 79.904, 78.9183379, 0},
      {43, "Tc", 999, 99, 99, 0},
      {53, "I ", 437, 126.9045, 126.904468, 0},
      {84, "Po", 999, 210, 210, 0},
      {86, "Rn", 999, 222, 222, 0},
      {94, "Pu", 999, 244, 244, 0},
      {103, "Lr", 999, 257, 257, 0},
      {115, "D ", 275, 2.0135532, 2.0135532, 0},
      {116, "T ", 275, 3.0160492, 3.0160492, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const S_ELEMENT& e = Elements[r.code];
    EXPECT_EQ(symbolOf(r.code), r.symbol);
    EXPECT_EQ(e.kierRadius, r.kierRadius);
    // The comparison allows only rounding differences of a few last places, so a weight changed in
    // the table has to be changed here to the same digits.
    EXPECT_DOUBLE_EQ(e.avgWeight, r.avg);
    EXPECT_DOUBLE_EQ(e.monoWeight, r.mono);
    EXPECT_EQ(e.organicClass, r.organicClass);
  }
}

TEST(ElementTable, ChemicalElementsHaveSymbolsAndWeights) {
  for (int code = 1; code <= 103; ++code) {
    SCOPED_TRACE(code);
    const S_ELEMENT& e = Elements[code];
    // An ASSERT, because the next checks read both characters. One-letter symbols are padded with
    // a blank to reach the length of two, as in "C ".
    ASSERT_EQ(std::strlen(e.symbol), 2u);
    EXPECT_TRUE(e.symbol[0] >= 'A' && e.symbol[0] <= 'Z');
    EXPECT_TRUE(e.symbol[1] == ' ' || (e.symbol[1] >= 'a' && e.symbol[1] <= 'z'));
    EXPECT_GT(e.avgWeight, 0);
    EXPECT_GT(e.monoWeight, 0);
    // Close to each other, so that no row holds a value of its neighbour.
    EXPECT_LT(std::abs(e.avgWeight - e.monoWeight), 2.5);
    // Comparing with the lower codes only still covers each pair once, so no two of the 103
    // elements share a symbol.
    for (int other = 1; other < code; ++other)
      EXPECT_STRNE(Elements[other].symbol, e.symbol) << other;
  }
}

TEST(ElementTable, PseudoElements) {
  struct Row {
    int code;
    const char* symbol;
  } rows[] = {
      {104, "* "}, {105, "G1"}, {106, "G2"}, {107, "M1"}, {108, "M2"}, {109, "  "},
      {112, "  "}, {113, "X "}, {114, "L "}, {117, "A "}, {118, "a "}, {119, "Q "},
      {120, "R#"}, {121, "R1"}, {129, "R9"}, {130, "  "}, {139, "  "}, {140, "  "},
      {149, "  "}, {150, "Qa"}, {151, "Qd"}, {152, "Qm"}, {153, "Qh"}, {154, "Qp"},
      {155, "Qn"}, {156, "Qx"}, {157, "Qv"}, {158, "  "}, {181, "  "}, {182, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(symbolOf(r.code), r.symbol);
    // Zero weights let labels and query atoms stand in a structure without adding to its molecular
    // weight.
    EXPECT_EQ(Elements[r.code].avgWeight, 0);
    EXPECT_EQ(Elements[r.code].monoWeight, 0);
    EXPECT_EQ(Elements[r.code].organicClass, 0);
  }
  // The R labels' symbols carry the number code - 120.
  for (int code = 121; code <= 129; ++code)
    EXPECT_EQ(symbolOf(code), "R" + std::to_string(code - 120));
  // A string comparison stops at the first zero byte; memcmp shows that the three bytes after it
  // are zero too.
  EXPECT_EQ(std::memcmp(Elements[EL_END].symbol, "\0\0\0\0", 4), 0);
}

// A higher valence is taken only once the sum reaches it: sulfur keeps 2 at sum 3, takes 4 at sums
// 4 and 5, and 6 from sum 6. The valence can thus be below the sum, as for carbon with sum 6.
// Sodium, iron and code 104 simply return their sum, which leaves no room for implicit hydrogens.
TEST(ElementRules, DefaultValenceBySum) {
  struct Case {
    int element, sum, valence;
  } cases[] = {
      {5, 3, 3},   {5, 5, 5},   {7, 0, 3},   {7, 4, 3},   {7, 5, 5},   {6, 0, 4},
      {6, 6, 4},   {14, 2, 4},  {15, 3, 3},  {15, 4, 3},  {15, 5, 5},  {15, 6, 5},
      {15, 7, 6},  {33, 5, 5},  {16, 2, 2},  {16, 3, 2},  {16, 4, 4},  {16, 5, 4},
      {16, 6, 6},  {34, 8, 6},  {8, 0, 2},   {8, 3, 2},   {9, 2, 1},   {17, 1, 1},
      {17, 2, 1},  {17, 3, 3},  {17, 4, 3},  {17, 5, 5},  {17, 6, 5},  {17, 7, 7},
      {35, 4, 3},  {53, 8, 7},  {11, 1, 1},  {26, 3, 3},  {1, 1, 1},   {104, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.element << " sum " << c.sum);
    EXPECT_EQ(atomWith(c.element, c.sum).V(), c.valence);
  }
}

// Without a count, the rows follow valence plus whole charges minus bond order sum, never below
// zero: a lone ammonium nitrogen gives 3 + 1 - 0 = 4, hydroxide 2 - 1 - 1 = 0. Fractions of a
// charge are cut towards zero, so -18 counts as -1 and carbon with sum 2 gives 4 - 1 - 2 = 1. A
// query count of 2 or more means one hydrogen fewer than its value and goes before a written
// count. With the at-least mark the larger of stored count and valence result wins.
TEST(ElementRules, ImplicitHydrogens) {
  struct Case {
    const char* what;
    S_KIV_AT atom;
    int implicit, total;
  } cases[] = {
      {"methane carbon", atomWith(6, 0), 4, 4},
      {"methyl with one explicit H", atomWith(6, 1, 0, 0, 1), 3, 4},
      {"ammonium with four bonds", atomWith(7, 4, 12, 0, 4), 0, 4},
      {"ammonium drawn alone", atomWith(7, 0, 12), 4, 4},
      {"query hCount 3 on a saturated carbon", atomWith(6, 4, 0, 3), 2, 2},
      {"query hCount 1 is no count", atomWith(6, 2, 0, 1), 2, 2},
      {"hydroxide", atomWith(8, 1, -12), 0, 0},
      {"hydronium", atomWith(8, 0, 12), 3, 3},
      {"overbonded carbon", atomWith(6, 5), 0, 0},
      {"nitrogen anion with three bonds", atomWith(7, 3, -12), 0, 0},
      {"half charge truncated", atomWith(6, 3, 6), 1, 1},
      {"one and a half charges truncated", atomWith(6, 2, -18), 1, 1},
      {"sodium cation", atomWith(11, 0, 12), 0, 0},
      {"hydrogen itself", atomWith(1, 0), 0, 0},
      {"hydrogen with a query count", atomWith(1, 0, 0, 3), 0, 0},
      {"sulfone sulfur", atomWith(16, 6), 0, 0},
      {"thionyl-like sulfur", atomWith(16, 4), 0, 0},
      {"sulfur with one bond", atomWith(16, 1), 1, 1},
      {"written count below the valence", atomWith(6, 1, 0, 0, 0, 3), 2, 2},
      {"written count above the valence", atomWith(6, 4, 0, 0, 0, 2), 1, 1},
      {"written zero", atomWith(6, 0, 0, 0, 0, 1), 0, 0},
      {"written count beside an explicit H", atomWith(6, 2, 0, 0, 1, 2), 1, 2},
      {"query count before a written one", atomWith(6, 0, 0, 2, 0, 4), 1, 1},
      {"removed count under the valence", atomWith(6, 1, 0, 0, 0, 2, true), 3, 3},
      {"removed count over the valence", atomWith(6, 4, 0, 0, 0, 3, true), 2, 2},
      {"metal cation with bonds", atomWith(30, 2, 24), 0, 0},
      {"metal cation with a written count", atomWith(30, 1, 24, 0, 0, 2), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.atom.H(false), c.implicit);
    // The total adds the drawn hydrogen neighbours to the implicit ones: a written count of one
    // beside one drawn hydrogen gives 1 and 2.
    EXPECT_EQ(c.atom.H(true), c.total);
  }
}

// Whole chemicals whose sums come from connectivity.
TEST(ElementRules, PerceivedValences) {
  // [NH4+] with explicit hydrogens.
  Chemical ammonium = chemFrom({7, 1, 1, 1, 1}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
  ammonium->atom(0).common.charge = 12;
  // Four bonds do not raise the valence of nitrogen, which changes only at sum 5; the positive
  // charge accounts for the fourth bond.
  EXPECT_EQ(ammonium->atom(0).V(), 3);
  EXPECT_EQ(ammonium->atom(0).H(false), 0);
  EXPECT_EQ(ammonium->atom(0).H(true), 4);
  EXPECT_EQ(ammonium->H(), 4);

  // CS(=O)(=O)C
  Chemical sulfone = chemFrom({6, 16, 8, 8, 6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 1}});
  // The sum is 1 + 2 + 2 + 1 = 6, so sulfur takes valence 6 and has no hydrogens; the six counted
  // below belong to the two methyl groups.
  EXPECT_EQ(sulfone->atom(1).V(), 6);
  EXPECT_EQ(sulfone->atom(1).H(false), 0);
  EXPECT_EQ(sulfone->H(), 6);

  // O=Cl(=O)(=O)[O-]
  Chemical perchlorate = chemFrom({17, 8, 8, 8, 8}, {{0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 1}});
  // The charge is set after the bonds were perceived and must still count: the oxygen gives 2 - 1
  // - 1 = 0 hydrogens, where a neutral one would add 1 to the total.
  perchlorate->atom(4).common.charge = -12;
  EXPECT_EQ(perchlorate->atom(0).V(), 7);
  EXPECT_EQ(perchlorate->H(), 0);

  // Benzene with aromatic bonds: sums of 3, one hydrogen each.
  Chemical benzene = carbonRing(6, BT_AROMATIC);
  // Two aromatic ring bonds add up to 3, which leaves 4 - 3 = 1 hydrogen on each carbon.
  EXPECT_EQ(benzene->atom(0).bondOrderSum, 3);
  EXPECT_EQ(benzene->H(), 6);
}

TEST(ElementRules, MolecularWeight) {
  Chemical methane = chemFrom({6}, {});
  EXPECT_NEAR(methane->weight(true), 16.04303, 1e-9);
  EXPECT_NEAR(methane->weight(false), 12.0 + 4 * 1.0078250319, 1e-9);
  // The mass difference adds whole units to both kinds of weight, not the exact isotope mass:
  // 16.04303 becomes 17.04303.
  methane->atom(0).massDiff = 1;  // 13CH4
  EXPECT_NEAR(methane->weight(true), 17.04303, 1e-9);
  EXPECT_NEAR(methane->weight(false), 17.0313001276, 1e-9);

  // CCO with implicit hydrogens, and the same with its hydroxyl H drawn.
  Chemical ethanol = chemFrom({6, 6, 8}, {{0, 1, 1}, {1, 2, 1}});
  const double c2h6o = 2 * 12.01115 + 6 * 1.00797 + 15.9994;
  EXPECT_NEAR(ethanol->weight(true), c2h6o, 1e-9);
  // Drawing the hydrogen must not change the weight: it is now weighed as an atom, and the
  // oxygen's second bond leaves no implicit one.
  Chemical drawnH = chemFrom({6, 6, 8, 1}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  EXPECT_NEAR(drawnH->weight(true), c2h6o, 1e-9);

  // Deuterium as its own code, a label without weight, and codes outside
  // the table weigh what row 0 weighs.
  Chemical labelled = chemFrom({6, 115, 121}, {{0, 1, 1}, {0, 2, 1}});
  // The label weighs nothing but its bond still uses a valence, so the carbon has 4 - 2 = 2
  // implicit hydrogens.
  EXPECT_NEAR(labelled->weight(true), 12.01115 + 2 * 1.00797 + 2.0135532, 1e-9);
  Chemical strange = chemFrom({6}, {});
  // The carbon's four hydrogens must vanish with its weight, since an unknown code has none.
  strange->atom(0).common.element = 500;
  EXPECT_EQ(strange->weight(true), 0);
  strange->atom(0).common.element = -7;
  EXPECT_EQ(strange->weight(false), 0);

  EXPECT_EQ(ChemicalData().weight(true), 0);
  EXPECT_EQ(ChemicalData().H(), 0);
}

// Weights and hydrogen counts of chemicals read from SMILES: bracket
// hydrogen counts, isotopes, charges and aromatic bonds.
TEST(ElementRules, WeightsOfSmiles) {
  // These repeat the table's average weights, so that each expected value can be read as a
  // formula. The [2H] row expects H + 1 = 2.00797 per atom, not the 2.0135532 of code 115.
  const double H = 1.00797, C = 12.01115, N = 14.0067, O = 15.9994;
  struct Case {
    const char* smiles;
    double average;
    int hydrogens;
  } cases[] = {
      {"C", C + 4 * H, 4},
      {"[CH4]", C + 4 * H, 4},
      {"[13CH4]", C + 1 + 4 * H, 4},
      {"CCO", 2 * C + 6 * H + O, 6},
      {"c1ccccc1", 6 * C + 6 * H, 6},
      {"[NH4+]", N + 4 * H, 4},
      {"C[N+](C)(C)C", 4 * C + 12 * H + N, 12},
      {"CC(=O)[O-]", 2 * C + 3 * H + 2 * O, 3},
      {"CS(=O)(=O)C", 2 * C + 6 * H + 2 * O + 32.064, 6},
      {"[O-]Cl(=O)(=O)=O", 35.453 + 4 * O, 0},
      {"[Na+].[Cl-]", 22.9898 + 35.453, 0},
      {"[2H]C([2H])([2H])[2H]", C + 4 * (H + 1), 4},
      // A count written in brackets is the atom's count, also against the
      // valence rule.
      {"[CH3]", C + 3 * H, 3},
      {"C[CH2]C", 3 * C + 8 * H, 8},
      {"[BH4-]", 10.811 + 4 * H, 4},
      {"c1cc[nH]c1", 4 * C + 5 * H + N, 5},
      // The charge of a metal, whose valence comes from its bonds, adds no
      // hydrogens.
      {"C[Zn+]", C + 3 * H + 65.37, 3},
      {"N[Co+3](N)(N)(N)(N)N", 6 * N + 12 * H + 58.9332, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.smiles);
    KivString error;
    Chemical c(KivString(k.smiles), &error);
    // Stops before the null chemical is dereferenced and prints the parser's message.
    ASSERT_FALSE(c.isNull()) << error.c_str();
    EXPECT_NEAR(c->weight(true), k.average, 1e-9);
    EXPECT_EQ(c->H(), k.hydrogens);
    // Counting by symbol has to agree with H(), with drawn hydrogens, isotopes included, and
    // implicit ones all counted.
    EXPECT_EQ(c->atomCount("H"), k.hydrogens);
  }
}

// Codes outside the table, such as -1 and 300, must give category 0 rather than read past its
// ends. Codes 104 and 112 still fall in category 3, while 113 and the later ones listed give 0.
TEST(ElementRules, Categories) {
  struct Case {
    int element, category;
  } cases[] = {
      {3, 1},   {11, 1},  {87, 1},  {4, 2},   {56, 2},  {88, 2},  {21, 3},  {26, 3},
      {30, 3},  {39, 3},  {48, 3},  {72, 3},  {80, 3},  {104, 3}, {112, 3}, {13, 4},
      {31, 4},  {50, 4},  {82, 4},  {83, 4},  {5, 5},   {14, 5},  {33, 5},  {52, 5},
      {84, 5},  {1, 6},   {6, 6},   {15, 6},  {16, 6},  {34, 6},  {9, 7},   {17, 7},
      {53, 7},  {85, 7},  {2, 8},   {18, 8},  {54, 8},  {86, 8},  {57, 9},  {64, 9},
      {71, 9},  {89, 9},  {103, 9}, {0, 0},   {113, 0}, {115, 0}, {120, 0}, {182, 0},
      {-1, 0},  {300, 0},
  };
  for (const Case& c : cases) {
    S_KIV_AT_COMMON common;
    common.element = int16_t(c.element);
    EXPECT_EQ(common.category(), c.category) << c.element;
  }
}

// Six aromatic carbons with Cl and OH on them, and unbonded Na+, Si, He,
// Fe, Se, an any-atom and an R1 label: 16 atoms.
Chemical countingFixture() {
  Chemical c = chemFrom({6, 6, 6, 6, 6, 6, 17, 8, 1, 11, 14, 2, 26, 34, EL_ANY, EL_R1},
                        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4},
                         {0, 6, 1}, {1, 7, 1}, {7, 8, 1}});
  for (int i = 0; i < 6; ++i) c->atom(i).flags |= AT_AROMATIC;
  c->atom(9).common.charge = 12;
  return c;
}

// "a" and "A" split the 16 atoms into 6 and 10, so "A" includes the drawn hydrogen. "Q" leaves out
// carbon and hydrogen: 16 - 6 - 1 = 9.
TEST(AtomCount, BySymbolAndClass) {
  Chemical c = countingFixture();
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"*", 16},   {"*C", 16},  {"C", 6},   {"Cl", 1},  {"O", 1},
      {"Na", 1},   {"Fe", 1},   {"R1", 1},
      // One drawn H, four on the unsubstituted ring carbons, SiH4, SeH2.
      {"H", 11},
      {"G1", 10},  // C6, Cl, O, H, Se
      {"G2", 12},  // G1 with Si and He
      {"M1", 6},   {"M2", 4},  {"X", 1},   {"A", 10},  {"a", 6},  {"Q", 9},
  };
  for (const Case& k : cases) EXPECT_EQ(c->atomCount(k.text), k.count) << k.text;
  // A null text counts every atom, as "*" does.
  EXPECT_EQ(c->atomCount(nullptr), 16);
  EXPECT_EQ(ChemicalData().atomCount("C"), 0);
}

// What the fragment counter reports for a pattern text in c.
int occurrences(Chemical& c, const char* pattern) {
  Chemical p(KivString(pattern), nullptr);
  EXPECT_FALSE(p.isNull()) << pattern;
  // An unreadable pattern gives -1, which cannot be mistaken for a number of matches.
  return p.isNull() ? -1 : c->countFragment(p.data(), 0, nullptr, KivBitSet(), false, 0);
}

TEST(AtomCount, PatternsAndMarks) {
  Chemical c = countingFixture();
  // Texts that begin with a symbol but say more are patterns, not symbols.
  for (const char* text : {"c1ccccc1", "CCl", "ClC", "OH"}) {
    SCOPED_TRACE(text);
    // Taken before the marks are set, so the expected count comes from unmarked atoms.
    int expected = occurrences(c, text);
    // With every atom marked beforehand, the test shows that old marks do not change the count and
    // that atomCount leaves none behind.
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= AT_MARKED;
    EXPECT_EQ(c->atomCount(text), expected);
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_FALSE(c->atom(i).flags & AT_MARKED) << i;
  }
  // An unreadable pattern counts nothing.
  for (const char* text : {"C1CC", "[X2]", "C("}) EXPECT_EQ(c->atomCount(text), 0) << text;
}

}  // namespace elements_test
