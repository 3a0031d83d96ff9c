// Tests of the fingerprint atom and bond codes: the classification tables,
// the screening, similarity and statistics codes by depth, list atoms and
// excluded atoms, the fragment-count codes and kind tables, the bond codes
// by path length and the path hash.
#include "chem/model/atomcodes.h"

#include <gtest/gtest.h>

#include "tests/chem/model/chemfixture.h"

namespace atomcodes_test {

// Pins the integer codes that fingerprint functions give to atoms and bonds, mostly through tables
// of small molecules and expected numbers. The atom functions share one signature: atom, depth,
// chemical, a flag for using atom lists and an optional ok output. Depth selects which property
// becomes the code, so the same atom is asked at several depths. Tests build their molecules
// through smiles(), chemFrom() or fromSmarts() and overwrite fields such as hyb where a code must
// not depend on perception. No state passes from one test to another. A parse error in smiles() is
// reported without ending the test.
Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_TRUE(error.isEmpty()) << text << ": " << error.c_str();
  return c;
}

// Elements without an organic code of their own share 15, such as 1, 33 and 54. The value 256 + 6
// tells the two tables apart: organic_map answers 3 as for carbon, group_map answers 5 and not
// carbon's 4.
TEST(ElementClasses, OrganicAndGroupTables) {
  struct Case { int element, organic, group; };
  const Case cases[] = {
      {1, 15, 5},  {2, 1, 5},  {6, 3, 4},  {7, 4, 3},   {8, 5, 2},    {9, 6, 1},
      {14, 8, 4},  {15, 9, 3}, {16, 10, 2}, {17, 11, 1}, {33, 15, 3}, {34, 15, 2},
      {35, 13, 1}, {53, 14, 1}, {54, 15, 5}, {0, 15, 5}, {256 + 6, 3, 5},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.organic, organic_map(k.element)) << k.element;
    EXPECT_EQ(k.group, S_KIV_AT::group_map(k.element)) << k.element;
  }
}

// Codes of one atom of a SMILES, with its hybridisation and aromatic flag
// set by hand where the case says so.
struct AtomCase {
  const char* smiles;
  int atom;
  int hyb;         // -1 as perceived
  // True sets the flag; false leaves whatever perception gave and does not clear it.
  bool aromatic;
  // Expected results of organic_map_hyb, organic_map_hyb1, organic_map_hyb2 and group_map1, in
  // this order.
  int hyb0, hyb1, hyb2, group1;
};

// The three tables differ in detail. For sulfur with no, one and two double-bonded oxygens the
// first stays at 17, the second gives 20, 21, 22 and the third 17, 18, 19. Carboxylate, nitro and
// ester centres are all 4 in the first and third, but 5, 12 and 3 in the second.
TEST(ElementClasses, HybridisationTablesByAtom) {
  const AtomCase cases[] = {
      {"CC", 0, 3, false, 5, 4, 5, 5},       // sp3 carbon
      {"CN", 1, 3, false, 5, 10, 5, 4},      // sp3 nitrogen codes as sp3 carbon
      {"c1ccncc1", 3, 2, true, 6, 9, 6, 4},  // aromatic nitrogen
      {"c1ccccc1", 0, 2, true, 2, 3, 2, 5},  // aromatic carbon
      {"CC(=O)[O-]", 1, 2, false, 4, 5, 4, 5},     // carboxylate centre
      {"C[N+](=O)[O-]", 1, 2, false, 4, 12, 4, 4}, // nitro centre
      {"CC(=O)OC", 1, 2, false, 4, 3, 4, 5},       // ester: one terminal oxygen
      {"C", 0, 3, false, 5, 4, 5, 5},              // no neighbours: the hyb form
      {"CO", 1, -1, false, 11, 14, 11, 2},
      {"c1ccoc1", 3, -1, true, 10, 13, 10, 2},
      {"CP(C)C", 1, -1, false, 14, 17, 14, 4},
      {"CP(=O)(C)C", 1, -1, false, 14, 18, 15, 3},
      {"CSC", 1, -1, false, 17, 20, 17, 2},
      {"CS(C)=O", 1, -1, false, 17, 21, 18, 3},
      {"CS(=O)(=O)C", 1, -1, false, 17, 22, 19, 3},
      {"CF", 1, -1, false, 12, 15, 12, 1},
      {"C[Si](C)(C)C", 1, -1, false, 13, 16, 13, 5},
      {"CCl", 1, -1, false, 20, 23, 20, 1},
      {"CBr", 1, -1, false, 21, 24, 21, 1},
      {"CI", 1, -1, false, 22, 25, 22, 1},
      {"CB(C)C", 1, -1, false, 1, 1, 1, 6},
      {"C[Se]C", 1, -1, false, 23, 27, 23, 3},
      {"[H][H]", 0, -1, false, 23, 26, 23, 6},
      {"[Li]C", 0, -1, false, 23, 27, 23, 6},
  };
  for (const AtomCase& k : cases) {
    Chemical c = smiles(k.smiles);
    S_KIV_AT& a = c->atom(k.atom);
    if (k.hyb >= 0) a.hyb = uint8_t(k.hyb);
    if (k.aromatic) a.flags |= AT_AROMATIC;
    EXPECT_EQ(k.hyb0, organic_map_hyb(&a)) << k.smiles;
    EXPECT_EQ(k.hyb1, organic_map_hyb1(&a)) << k.smiles;
    EXPECT_EQ(k.hyb2, organic_map_hyb2(&a)) << k.smiles;
    EXPECT_EQ(k.group1, a.group_map1()) << k.smiles;
  }
}

// Each depth from 1 to 6 reads another property, and the depths tried outside that range give 1.
// For the oxygen of CO, depth 1 is its organic_map_hyb1 code 14, depth 4 the element 8 and depth 6
// the group 2. Depth 2 packs the organic code above the hydrogen count: 5 * 16 + 1 for the oxygen,
// 3 * 16 + 3 for the methyl carbon.
TEST(AtomCodes, SimilarityCodesByDepth) {
  Chemical c = smiles("CO");
  struct Case { int atom, depth, code; };
  const Case cases[] = {
      {1, 1, 14}, {1, 2, 5 * 16 + 1}, {1, 3, 1}, {1, 4, 8}, {1, 5, 2 * 16 + 1}, {1, 6, 2},
      {1, 0, 1},  {1, 7, 1},          {1, -1, 1},
      {0, 2, 3 * 16 + 3}, {0, 3, 1}, {0, 4, 6}, {0, 5, 4 * 16}, {0, 6, 4},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.code, atom_sim_map1(&c->atom(k.atom), k.depth, c.data(), true, nullptr))
        << k.atom << " depth " << k.depth;
}

// Up to depth 3 the sulfone sulfur keeps 19, its organic_map_hyb2 code; depth 4 gives 3, its
// group_map1 value. The depths tried outside 0 to 4 give the constant 4.
TEST(AtomCodes, StatisticsCodesByDepth) {
  Chemical c = smiles("CS(=O)(=O)C");
  S_KIV_AT* s = &c->atom(1);
  for (int depth = 0; depth <= 3; ++depth)
    EXPECT_EQ(19, atom_sim_map2(s, depth, c.data(), false, nullptr)) << depth;
  EXPECT_EQ(3, atom_sim_map2(s, 4, c.data(), false, nullptr));
  EXPECT_EQ(4, atom_sim_map2(s, 5, c.data(), false, nullptr));
  EXPECT_EQ(4, atom_sim_map2(s, -1, c.data(), false, nullptr));
}

TEST(AtomCodes, ScreeningCodesKeepTheElementUpToDepthFour) {
  Chemical c = smiles("CCl");
  for (int depth = 0; depth <= 4; ++depth) {
    EXPECT_EQ(6, atom_sss_map(&c->atom(0), depth, c.data(), false, nullptr));
    EXPECT_EQ(17, atom_sss_map(&c->atom(1), depth, c.data(), false, nullptr));
  }
  // Past depth 4 the code falls back to the group: 4 for carbon, 1 for chlorine.
  EXPECT_EQ(4, atom_sss_map(&c->atom(0), 5, c.data(), false, nullptr));
  EXPECT_EQ(1, atom_sss_map(&c->atom(1), 6, c.data(), false, nullptr));
}

TEST(AtomCodes, ExcludedElementsGiveZeroAndHydrogenIsKept) {
  struct Case { int element, code; };
  const Case cases[] = {{0, 0},   {1, 1},   {EL_ANY, 0}, {EL_G1, 0},     {EL_M2, 0},
                        {109, 109}, {EL_HALOGEN, 0}, {EL_LIST, 114}, {116, 116},
                        {EL_ALIPHATIC, 0}, {EL_AROMATIC, 0}, {EL_HETERO, 0}, {EL_R1, 0}};
  for (const Case& k : cases) {
    Chemical c = chemFrom({k.element, EL_C}, {{0, 1, 1}});
    S_KIV_AT* a = &c->atom(0);
    EXPECT_EQ(k.code, atom_sss_map(a, 0, c.data(), false, nullptr)) << k.element;
    // For the other two functions only zero against nonzero is compared: an excluded element must
    // be zero in all three, and a kept one in none.
    bool zero = k.code == 0;
    EXPECT_EQ(zero, atom_sim_map1(a, 3, c.data(), false, nullptr) == 0) << k.element;
    EXPECT_EQ(zero, atom_sim_map2(a, 0, c.data(), false, nullptr) == 0) << k.element;
  }
}

// A list atom takes its list's current entry only when lists are used.
TEST(AtomCodes, ListAtomsFollowTheCurrentEntry) {
  KivString error;
  Chemical c;
  // ASSERT here and on the next line, because the code below dereferences the list.
  ASSERT_TRUE(c.fromSmarts("[N,O,Cl]C", &error, 0)) << error.c_str();
  ASSERT_TRUE(c->atomLists && c->atomLists->count == 1);
  c->init_linum();
  S_KIV_AT* a = &c->atom(0);
  // A reference into the chemical's own list, so the edits below are seen by the next call.
  S_ALS& l = (*c->atomLists)[0];
  EXPECT_EQ(0, atom_sss_map(a, 0, c.data(), false, nullptr));
  // The current entry is now the first, nitrogen: element 7 here, group 3 at depth 5.
  EXPECT_EQ(7, atom_sss_map(a, 0, c.data(), true, nullptr));
  EXPECT_EQ(3, atom_sss_map(a, 5, c.data(), true, nullptr));
  l.linum = 2;
  EXPECT_EQ(17, atom_sss_map(a, 0, c.data(), true, nullptr));
  // An excluded element gives zero as a list entry just as it does as an atom.
  l.items[2].element = EL_ANY;
  EXPECT_EQ(0, atom_sss_map(a, 0, c.data(), true, nullptr));
  l.linum = 3;  // beyond the entries
  EXPECT_EQ(0, atom_sss_map(a, 0, c.data(), true, nullptr));
  // Back to a valid entry, so that the zeros below come from alsIndex alone.
  l.linum = 0;
  a->alsIndex = 0;
  EXPECT_EQ(0, atom_sss_map(a, 0, c.data(), true, nullptr));
  a->alsIndex = 5;  // names no list
  EXPECT_EQ(0, atom_sss_map(a, 0, c.data(), true, nullptr));
  for (int depth = 0; depth <= 6; ++depth) {
    EXPECT_EQ(0, atom_sim_map1(a, depth, c.data(), true, nullptr)) << depth;
    EXPECT_EQ(0, atom_sim_map2(a, depth, c.data(), true, nullptr)) << depth;
  }
}

TEST(FragmentCodes, CodesOfOneAtomByKind) {
  struct Case {
    const char* smiles;
    int atom;
    bool aromatic;
    // Codes of kinds 1 to 7, packed by addition. The methylamine nitrogen has two hydrogens and
    // one heavy neighbour. Kind 1 is 2 * 64 plus the low type bits 33, kind 2 is element 7 plus 2
    // * 64, and kinds 3 and 7 are heavy degree 1 * 64 plus 7. Kind 4 is the organic_map_hyb1 code
    // 10, kind 5 is organic code 4 plus hyb 3 * 16 plus 2 * 64, and kind 6 is the organic_map_hyb
    // code 5 plus 2 * 32.
    int codes[7];
  };
  const Case cases[] = {
      // cyclopropane carbon with a methyl: H 1, heavy degree 3, sp3, ring of 3
      {"C1CC1C", 2, false, {64 + 33, 6, 3 * 64 + 6, 4 + 32, 3 + 48 + 64, 5 + 32, 3 * 64 + 6}},
      // the same atom marked aromatic gets no small-ring addition
      {"C1CC1C", 2, true, {64 + 33, 6, 3 * 64 + 6, 4, 3 + 48 + 64, 2 + 32, 3 * 64 + 6}},
      // cyclobutane still counts, cyclopentane does not
      {"C1CCC1", 0, false, {2 * 64 + 33, 6, 2 * 64 + 6, 4 + 32, 3 + 48 + 128, 5 + 64, 2 * 64 + 6}},
      {"C1CCCC1", 0, false, {2 * 64 + 33, 6, 2 * 64 + 6, 4, 3 + 48 + 128, 5 + 64, 2 * 64 + 6}},
      // methylamine nitrogen: hydrogens enter kind 2
      {"CN", 1, false, {2 * 64 + 33, 7 + 128, 64 + 7, 10, 4 + 48 + 128, 5 + 64, 64 + 7}},
      // methane: H capped at 3 except in kind 6, whose low 8 bits wrap
      {"C", 0, false, {3 * 64 + 33, 6, 6, 4, 3 + 48 + 192, (5 + 128) & 255, 6}},
      {"[SiH4]", 0, false, {3 * 64 + 33, 14, 14, 16, 8 + 48 + 192, (13 + 128) & 255, 14}},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    S_KIV_AT* a = &c->atom(k.atom);
    a->sybylType = 64 + 33;  // only the low six bits enter
    // Fixed by hand, as kinds 4, 5 and 6 depend on it; it is the 48 in each kind 5 value.
    a->hyb = 3;
    if (k.aromatic) a->flags |= AT_AROMATIC;
    // Kinds count from 1, the function table from 0. The null chemical and null ok output show
    // that these codes need the atom alone.
    for (int kind = 1; kind <= 7; ++kind)
      EXPECT_EQ(k.codes[kind - 1], amapfunctions[kind - 1](a, 0, nullptr, false, nullptr))
          << k.smiles << " kind " << kind;
  }
}

TEST(FragmentCodes, OkOutputAndKindTables) {
  Chemical c = smiles("CNOS");
  const AtomMapFn fns[7] = {atom_frag_map1, atom_frag_map2, atom_frag_map3, atom_frag_map4,
                            atom_frag_map5, atom_frag_map6, atom_frag_map7};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(fns[k], amapfunctions[k]) << k;
    EXPECT_EQ(k == 3 ? bond_frag_map_noring : bond_frag_map, bmapfunctions[k]) << k;
    for (int i = 0; i < 4; ++i) {
      // Starts false, so a function that accepts the atom must write true itself.
      bool ok = false;
      amapfunctions[k](&c->atom(i), 0, c.data(), false, &ok);
      int e = c->atom(i).element();
      // The first six kinds accept all four atoms; kind 7, at index 6, accepts just the nitrogen
      // and the oxygen.
      EXPECT_EQ(k != 6 || e == EL_N || e == EL_O, ok) << k << " atom " << i;
    }
  }
}

TEST(BondCodes, CodesByFunctionAndPathLength) {
  struct Case {
    BondMapFn fn;
    int depth, type;
    bool closed;
    int flags, code;
  };
  // The closed argument adds 128 in bond_sss_map (2 becomes 130) but nothing in bond_frag_map,
  // where the ring flag 8 does so instead (1 becomes 129). In bond_sim_map1 the ring flag turns
  // types 1 and 2 into 5 and 6 up to depth 3; depths 4 and 5 give the plain type again, and depths
  // 6 and -1 give 1.
  const Case cases[] = {
      {bond_sss_map, 0, 2, false, 8, 2},   {bond_sss_map, 3, 2, true, 0, 130},
      {bond_sim_map, 4, 3, false, 0, 3},   {bond_sim_map, 5, 3, false, 0, 1},
      {bond_sim_map, -2, 2, false, 0, 2},
      // ring single and double bonds differ from chain ones in paths of up to three
      {bond_sim_map1, 1, 1, false, 8, 5},  {bond_sim_map1, 3, 1, false, 8, 5},
      {bond_sim_map1, 3, 2, false, 8, 6},  {bond_sim_map1, 2, 4, false, 8, 4},
      {bond_sim_map1, 3, 1, false, 0, 1},  {bond_sim_map1, 4, 1, false, 8, 1},
      {bond_sim_map1, 5, 2, false, 8, 2},  {bond_sim_map1, 6, 2, false, 0, 1},
      {bond_sim_map1, -1, 2, false, 8, 1},
      // a slot coded 3 counts as aromatic
      {bond_sim_map1, 2, 1, false, 8 | 3, 4}, {bond_sim_map1, 5, 1, false, 3, 4},
      {bond_sim_map1, 2, 1, false, 8 | 1, 5},
      {bond_frag_map, 0, 1, false, 8, 129}, {bond_frag_map, 0, 1, true, 0, 1},
      {bond_frag_map_noring, 0, 1, false, 8, 43}, {bond_frag_map_noring, 0, 0, false, 0, 23},
      {bond_frag_map_noring, 0, 4, false, 0, 41}, {bond_frag_map_noring, 0, 7, false, 0, 29},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.code, k.fn(k.depth, k.type, k.closed, k.flags))
        << "depth " << k.depth << " type " << k.type << " flags " << k.flags;
}

TEST(PathHash, MultipliesModuloAndReadsUnsignedBytes) {
  const uint8_t two[] = {1, 2};
  // Starting from 0, each byte does h = (h * 37 + byte) % 31: first 1, then (37 + 2) % 31 = 8.
  EXPECT_EQ(8u, str_n_hash_sym(two, 2, 31, 37));
  const uint8_t high[] = {255, 200};
  // Both bytes are above 127, so reading them as signed would change the result, which is 9635 %
  // 1000 = 635.
  EXPECT_EQ((255u * 37 + 200) % 1000, str_n_hash_sym(high, 2, 1000, 37));
  // The product wraps in 32 bits before the modulus is taken.
  const uint8_t wrap[] = {0xFF, 0xFF};
  uint32_t h = 0xFFu % 0xFFFFFFFFu;
  // The full sum is 0xFF00001FE; 32 bits keep 0xF00001FE, which is already below the modulus.
  h = uint32_t(0x10000001u * h + 0xFF) % 0xFFFFFFFFu;
  EXPECT_EQ(h, str_n_hash_sym(wrap, 2, 0xFFFFFFFFu, 0x10000001u));
  EXPECT_EQ(0u, str_n_hash_sym(two, 0, 31, 37));
  // A modulus of zero must answer 0 and not reach a division.
  EXPECT_EQ(0u, str_n_hash_sym(two, 2, 0, 37));
  // Long inputs give the remainder of every step, whatever the modulus.
  uint8_t bytes[300];
  // 89 is odd, so the first 256 bytes take every value from 0 to 255 once.
  for (int i = 0; i < 300; ++i) bytes[i] = uint8_t(255 - (i * 89) % 256);
  for (unsigned modulus : {1u, 2u, 1023u, 2047u, 65521u, 116080191u, 116080192u, 0xFFFFFFFFu})
    for (unsigned multiplier : {37u, 1u, 0x10000001u}) {
      uint32_t step = 0;
      // The reference reduces after every byte. Once a product wraps in 32 bits, reducing less
      // often can leave a different remainder, so a faster form must still match this one.
      for (int i = 0; i < 300; ++i) step = uint32_t(multiplier * step + bytes[i]) % modulus;
      EXPECT_EQ(step, str_n_hash_sym(bytes, 300, modulus, multiplier)) << modulus << " " << multiplier;
    }
}

}  // namespace atomcodes_test
