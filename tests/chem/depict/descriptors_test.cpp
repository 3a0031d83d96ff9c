// Tests of the molecular descriptors: the counts of methane with implicit
// hydrogens, kappas of a chemical without bonds, the Wiener index across
// fragments, the bond-direction rule of the carbon parts, the name lookups,
// the standard indices (mass, chi0, chi1, Zagreb, Wiener) against the
// comparison peer (python3-rdkit: ExactMolWt, Chi0, Chi1, the sum of squared
// degrees and of the distance matrix), and the Descriptor table through the
// command loop.
#include "chem/depict/descriptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace descriptors_test {

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

double value(const NumVector<double>& v, const char* name) {
  int i = ChemicalData::descIndex(KivString(name));
  EXPECT_GE(i, 0) << name;
  return i >= 0 && i < v.size() ? v[i] : -1;
}

TEST(Descriptors, NamesAndLookups) {
  EXPECT_EQ(ChemicalData::nofDescriptors(), 42);
  KivStringVector names = ChemicalData::descriptorNames();
  ASSERT_EQ(names.size(), 42);
  EXPECT_STREQ(names[0].c_str(), "weight");
  EXPECT_STREQ(names[41].c_str(), "weiner");
  struct {
    const char* name;
    int index;
  } const cases[] = {{"weight", 0}, {"a_count", 1}, {"HB_a", 4}, {"b_count", 15},
                     {"t_chi0", 26}, {"weiner", 41}, {"Weiner", -1}, {"a_nI", -1}, {"", -1}};
  for (const auto& k : cases) EXPECT_EQ(ChemicalData::descIndex(KivString(k.name)), k.index) << k.name;
  S_DESC_GROUP* g = ChemicalData::descGroupByName(KivString("BondCount"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, 1);
  EXPECT_EQ(ChemicalData::descGroupByName(KivString("bondcount")), nullptr);
  EXPECT_EQ(ChemicalData::descGroupByName(KivString()), nullptr);
  Chemical m = smiles("CCO");
  EXPECT_EQ(ChemicalData::calcDescriptors(m.data(), g).size(), 11);
}

TEST(Descriptors, NullAndEmptyGiveZeros) {
  NumVector<double> v = ChemicalData::calcDescriptors(nullptr);
  ASSERT_EQ(v.size(), 42);
  for (int i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], 0) << i;
}

TEST(Descriptors, MethaneCountsItsImplicitHydrogens) {
  Chemical m = smiles("C");
  NumVector<double> v = ChemicalData::calcDescriptors(m.data());
  struct {
    const char* name;
    double v;
  } const cases[] = {{"a_count", 5}, {"a_heavy", 1}, {"a_nH", 4},  {"a_nC", 1},    {"b_count", 4},
                     {"b_single", 4}, {"b_rotN", 4}, {"b_1rotN", 4}, {"b_heavy", 0}, {"b_rotR", 0},
                     {"b_1rotR", 0}, {"k1", 0},     {"weiner", 0}};
  for (const auto& k : cases) EXPECT_EQ(value(v, k.name), k.v) << k.name;
  EXPECT_NEAR(value(v, "weight"), 16.0313, 5e-5);
}

TEST(Descriptors, AtomsWithoutBondsHaveNoKappas) {
  Chemical m = smiles("[Na+].[Cl-]");
  NumVector<double> v = ChemicalData::calcDescriptors(m.data());
  for (const char* k : {"k1", "k2", "k3", "k1a", "k2a", "k3a"}) EXPECT_EQ(value(v, k), 0) << k;
  EXPECT_EQ(value(v, "weiner"), 255);
}

TEST(Descriptors, FragmentsAndKappasByHand) {
  // Two ethanes: 2 bonded pairs plus 4 pairs across at 255; A 4, P 2 and
  // A even, so k1 4*9/4, k2 3*4/4, k3 1*4/4, and carbon alone keeps alpha 0.
  Chemical m = smiles("CC.CC");
  NumVector<double> v = ChemicalData::calcDescriptors(m.data());
  EXPECT_EQ(value(v, "weiner"), 1022);
  EXPECT_DOUBLE_EQ(value(v, "k1"), 9);
  EXPECT_DOUBLE_EQ(value(v, "k2"), 3);
  EXPECT_DOUBLE_EQ(value(v, "k3"), 1);
  EXPECT_DOUBLE_EQ(value(v, "k1a"), 9);
  // Ethanol: A 3 odd, P 2; alpha = 337/387 - 1 for the oxygen.
  Chemical e = smiles("CCO");
  NumVector<double> w = ChemicalData::calcDescriptors(e.data());
  double b = 3 + (337.0 / 387.0 - 1);
  EXPECT_DOUBLE_EQ(value(w, "k1"), 3.0 * 4 / 4);
  EXPECT_DOUBLE_EQ(value(w, "k3"), 0);  // (A-1)(A-3)^2 with A odd
  EXPECT_DOUBLE_EQ(value(w, "k1a"), b * (b - 1) * (b - 1) / 4);
  EXPECT_DOUBLE_EQ(value(w, "k3a"), (b - 1) * (b - 3) * (b - 3) / 4);
  // V is the default valence: 1/sqrt(4) + 1/sqrt(4) + 1/sqrt(2).
  EXPECT_DOUBLE_EQ(value(w, "t_chi0v"), 1.0 + 1 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(value(w, "t_chi0v_C"), 1.0);
  EXPECT_EQ(value(w, "HB_a"), 1);
  EXPECT_EQ(value(w, "HB_don"), 1);
  EXPECT_EQ(value(w, "b_rot"), 0);  // C-O ends at a terminal heavy atom
}

TEST(Descriptors, CarbonPartsGoByTheBondsFirstAtom) {
  NumVector<double> cn = ChemicalData::calcDescriptors(smiles("CN").data());
  NumVector<double> nc = ChemicalData::calcDescriptors(smiles("NC").data());
  EXPECT_DOUBLE_EQ(value(cn, "t_chi1"), 1);
  EXPECT_DOUBLE_EQ(value(nc, "t_chi1"), 1);
  EXPECT_DOUBLE_EQ(value(cn, "t_chi1_C"), 1);
  EXPECT_DOUBLE_EQ(value(nc, "t_chi1_C"), 0);
  EXPECT_DOUBLE_EQ(value(cn, "t_chi1v_C"), 1 / std::sqrt(12.0));
  EXPECT_DOUBLE_EQ(value(nc, "t_chi1v_C"), 0);
}

TEST(Descriptors, StandardIndicesEqualThePeers) {
  // ExactMolWt, Chi0, Chi1, sum of squared heavy degrees, half the sum of
  // the distance matrix, as the peer gave them.
  struct {
    const char* smiles;
    double weight, chi0, chi1, zagreb, wiener;
  } const cases[] = {
      {"CCO", 46.0419, 2.707107, 1.414214, 6, 4},       {"c1ccccc1", 78.0470, 4.242641, 3.0, 24, 27},
      {"c1ccncc1", 79.0422, 4.242641, 3.0, 24, 27},     {"CC(=O)O", 60.0211, 3.577350, 1.732051, 12, 9},
      {"CCC(C)(C)C", 86.1096, 5.207107, 2.560660, 24, 28}, {"Oc1ccccc1", 94.0419, 5.112884, 3.393847, 30, 42},
      {"CC#N", 41.0265, 2.707107, 1.414214, 6, 4},      {"ClCCBr", 141.9185, 3.414214, 1.914214, 10, 10},
  };
  for (const auto& k : cases) {
    NumVector<double> v = ChemicalData::calcDescriptors(smiles(k.smiles).data());
    EXPECT_NEAR(value(v, "weight"), k.weight, 5e-5) << k.smiles;
    EXPECT_NEAR(value(v, "t_chi0"), k.chi0, 5e-7) << k.smiles;
    EXPECT_NEAR(value(v, "t_chi1"), k.chi1, 5e-7) << k.smiles;
    EXPECT_EQ(value(v, "zagreb"), k.zagreb) << k.smiles;
    EXPECT_EQ(value(v, "weiner"), k.wiener) << k.smiles;
  }
}

TEST(Descriptors, CountsOfAnAromaticRing) {
  NumVector<double> v = ChemicalData::calcDescriptors(smiles("Oc1ccccc1").data());
  struct {
    const char* name;
    double v;
  } const cases[] = {{"a_aro", 6}, {"b_ar", 6},   {"b_single", 7}, {"b_double", 0}, {"b_rotN", 7},
                     {"b_heavy", 7}, {"b_rotR", 1}, {"a_nO", 1},     {"HB_don", 1},   {"b_rot", 0}};
  for (const auto& k : cases) EXPECT_EQ(value(v, k.name), k.v) << k.name;
}

class DescriptorFunction : public chemtablefixture::ChemTableReaderTest {};

TEST_F(DescriptorFunction, TableOfEveryNameOneRowPerChemical) {
  file("d.smi", "C methane\nCC.CC two\n");
  run("read smiles \"d.smi\" name=\"t\"\nDESC = Descriptor(t.mol number)\n");
  std::string s = shape("DESC");
  EXPECT_EQ(s.substr(0, 12), "2: weight:R ") << s;
  EXPECT_NE(s.find(" weiner:R"), std::string::npos) << s;
  EXPECT_EQ(cells("DESC", "a_count"), "5|16");
  EXPECT_EQ(cells("DESC", "weiner"), "0|1022");
  EXPECT_EQ(cells("DESC", "b_rotR"), "0|0.142857");
}

TEST_F(DescriptorFunction, ArgumentsOfNoFormGetTheSyntax) {
  file("d.smi", "C methane\n");
  run("read smiles \"d.smi\" name=\"t\"\nDescriptor(t.mol 3.5 \"no\")\n");
  EXPECT_NE(reported.find("[4019] wrong arguments. Syntax:\n Descriptor( <chemArr> ) => <bitvecArr>"),
            std::string::npos)
      << reported;
}

}  // namespace descriptors_test
