// Tests of the hybridisation rules from bond orders and neighbours, the
// planar or pyramidal test from coordinates, and the SYBYL type codes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace hybridisation_test {

struct Molecule {
  const char* what;
  std::vector<int> elements;
  std::vector<std::array<int, 3>> bonds;
  int atom;     // the atom looked at
  int hyb;      // after assignHyb
  int sybyl;    // after assignHyb and assignSybylTypes
};

// Hydrogens are implicit unless drawn.
const Molecule kMolecules[] = {
    {"methane", {6}, {}, 0, 3, 5},
    {"ethene carbon", {6, 6}, {{0, 1, 2}}, 0, 2, 6},
    {"ethyne carbon", {6, 6}, {{0, 1, 3}}, 0, 1, 7},
    {"allene centre", {6, 6, 6}, {{0, 1, 2}, {1, 2, 2}}, 1, 1, 7},
    {"ketone oxygen", {6, 6, 8, 6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, 2, 2, 21},
    {"ether oxygen", {6, 8, 6}, {{0, 1, 1}, {1, 2, 1}}, 1, 3, 20},
    {"ester single oxygen", {6, 6, 8, 8, 6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}, {3, 4, 1}}, 3, 2, 21},
    // A triple bond next door makes a nitrogen trigonal but not an oxygen;
    // an aromatic bond next door makes both trigonal.
    {"ynamine nitrogen", {6, 6, 7}, {{0, 1, 3}, {1, 2, 1}}, 2, 2, 10},
    {"ynol ether oxygen", {6, 6, 8, 6}, {{0, 1, 3}, {1, 2, 1}, {2, 3, 1}}, 2, 3, 20},
    {"oxygen on an aromatic bond", {6, 6, 8}, {{0, 1, 4}, {1, 2, 1}}, 2, 2, 21},
    {"triple-bonded oxygen", {6, 8}, {{0, 1, 3}}, 1, 1, 20},
    {"amide nitrogen", {6, 6, 8, 7}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, 3, 2, 13},
    {"thioamide nitrogen", {6, 6, 16, 7}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, 3, 2, 13},
    {"amine nitrogen", {6, 7}, {{0, 1, 1}}, 1, 3, 9},
    {"imine nitrogen", {6, 7}, {{0, 1, 2}}, 1, 2, 10},
    {"nitrile nitrogen", {6, 6, 7}, {{0, 1, 1}, {1, 2, 3}}, 2, 1, 11},
    {"nitrogen next to a vinyl", {6, 6, 7}, {{0, 1, 2}, {1, 2, 1}}, 2, 2, 10},
    {"ammonium", {7, 6, 6, 6, 6}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}, 0, 3, 14},
    {"sulfone", {6, 16, 8, 8, 6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 1}}, 1, 3, 34},
    {"sulfoxide", {6, 16, 8, 6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, 1, 3, 33},
    {"sulfide", {6, 16, 6}, {{0, 1, 1}, {1, 2, 1}}, 1, 3, 31},
    {"thioketone sulfur", {6, 6, 16, 6}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, 2, 2, 32},
    {"divinyl sulfide", {6, 6, 16, 6, 6}, {{0, 1, 2}, {1, 2, 1}, {2, 3, 1}, {3, 4, 2}}, 2, 2, 32},
    {"phosphine oxide phosphorus", {15, 8, 6, 6, 6}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}, 0, 3, 29},
    {"chlorine", {6, 17}, {{0, 1, 1}}, 1, 0, 35},
};

TEST(Hybridisation, ByBondOrdersAndNeighbours) {
  for (const Molecule& m : kMolecules) {
    SCOPED_TRACE(m.what);
    Chemical c = chemFrom(m.elements, m.bonds);
    c->assignHyb();
    EXPECT_EQ(m.hyb, c->atom(m.atom).hyb);
    c->assignSybylTypes();
    EXPECT_EQ(m.sybyl, c->atom(m.atom).sybylType);
  }
}

TEST(Hybridisation, DelocalisedCarboxylate) {
  // C-C(-O)(-O) with half-order single bonds to both terminal oxygens.
  Chemical c = chemFrom({6, 6, 8, 8}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}});
  c->bond(1).flags |= BO_HALF_ORDER;
  c->bond(2).flags |= BO_HALF_ORDER;
  c->calcConnectivity(0);
  c->assignHyb();
  EXPECT_EQ(3, c->atom(0).hyb);
  EXPECT_EQ(2, c->atom(1).hyb);
  EXPECT_EQ(2, c->atom(2).hyb);
  EXPECT_EQ(2, c->atom(3).hyb);
}

TEST(Hybridisation, AromaticAtomsAndDrawnHydrogens) {
  Chemical ring = carbonRing(6, BT_AROMATIC);
  for (int i = 0; i < 6; ++i) ring->atom(i).flags |= AT_AROMATIC;
  // Pyridine-like: one aromatic nitrogen.
  ring->atom(3).common.element = EL_N;
  ring->assignHyb();
  ring->assignSybylTypes();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(2, ring->atom(i).hyb) << i;
  EXPECT_EQ(8, ring->atom(0).sybylType);
  EXPECT_EQ(12, ring->atom(3).sybylType);
  // Drawn hydrogens are neighbours: methanol's oxygen has two of them.
  Chemical drawn = chemFrom({6, 8, 1, 1, 1, 1}, {{0, 1, 1}, {1, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}});
  drawn->assignHyb();
  drawn->assignSybylTypes();
  EXPECT_EQ(3, drawn->atom(0).hyb);
  EXPECT_EQ(3, drawn->atom(1).hyb);
  EXPECT_EQ(1, drawn->atom(2).sybylType);
}

TEST(SybylTypes, NitrogenRowsInOrder) {
  struct Case {
    const char* what;
    int hyb;
    bool aromatic;
    int before;  // code already there
    int code;
  };
  const Case cases[] = {
      {"code kept", 3, true, 13, 13},
      {"aromatic", 2, true, 0, 12},
      {"sp", 1, false, 0, 11},
      {"sp2", 2, false, 0, 10},
      {"sp3", 3, false, 0, 9},
      {"no hybridisation", 0, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chemical c = chemFrom({6, 7}, {{0, 1, 1}});
    S_KIV_AT& n = c->atom(1);
    n.hyb = uint8_t(k.hyb);
    if (k.aromatic) n.flags |= AT_AROMATIC;
    n.sybylType = uint8_t(k.before);
    c->assignSybylTypes();
    EXPECT_EQ(k.code, n.sybylType);
  }
  // Four neighbours by single bonds come before the aromatic row; a double
  // bond among them does not.
  Chemical four = chemFrom({7, 6, 6, 6, 6}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
  four->atom(0).flags |= AT_AROMATIC;
  four->assignSybylTypes();
  EXPECT_EQ(14, four->atom(0).sybylType);
  Chemical oxide = chemFrom({7, 8, 6, 6, 6}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
  oxide->atom(0).hyb = 3;
  oxide->assignSybylTypes();
  EXPECT_EQ(9, oxide->atom(0).sybylType);
}

TEST(SybylTypes, ElementsTypedWhateverTheirBonds) {
  const int table[][2] = {
      {1, 1},   {3, 2},   {5, 3},   {9, 23},  {11, 24}, {14, 26}, {15, 29},
      {17, 35}, {19, 36}, {20, 37}, {26, 38}, {27, 40}, {30, 42}, {33, 44},
      {34, 46}, {35, 49}, {47, 50}, {48, 52}, {50, 54}, {52, 56}, {53, 58},
      // Unlisted, above 53, and the query pseudo-elements get 0.
      {2, 0},   {12, 0},  {54, 0},  {79, 0},  {EL_ANY, 0}, {EL_R1, 0},
  };
  for (const auto& row : table) {
    Chemical c = chemFrom({row[0]}, {});
    c->atom(0).sybylType = 77;  // overwritten
    c->atom(0).hyb = 2;
    c->assignSybylTypes();
    EXPECT_EQ(row[1], c->atom(0).sybylType) << "element " << row[0];
  }
}

TEST(Hybridisation, PlanarOrPyramidalFrom3D) {
  struct Case {
    const char* what;
    float z;          // of the three neighbours
    bool sameSpot;    // all three neighbours on one point
    int hyb;
  };
  const Case cases[] = {
      {"planar", 0.0f, false, 2},
      {"pyramidal", -0.4f, false, 3},
      {"slightly bent", -0.05f, false, 3},
      {"degenerate", 0.0f, true, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // N with three carbons; a chain of two-connected atoms hangs off one.
    Chemical c = chemFrom({7, 6, 6, 6, 6, 8, 6},
                          {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}});
    const float xy[3][2] = {{1.0f, 0.0f}, {-0.5f, 0.866f}, {-0.5f, -0.866f}};
    for (int i = 0; i < 3; ++i) {
      S_KIV_AT& nb = c->atom(i + 1);
      nb.x = k.sameSpot ? 1.0f : xy[i][0];
      nb.y = k.sameSpot ? 1.0f : xy[i][1];
      nb.z = k.z;
    }
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).hyb = 1;
    c->assignHybFrom3D();
    EXPECT_EQ(k.hyb, c->atom(0).hyb);
    EXPECT_EQ(0, c->atom(4).hyb);  // two neighbours
    EXPECT_EQ(0, c->atom(5).hyb);
    EXPECT_EQ(0, c->atom(1).hyb);
  }
}

TEST(Hybridisation, NothingToDoWithoutAtoms) {
  Chemical c(new ChemicalData);
  c->assignHyb();
  c->assignHybFrom3D();
  c->assignSybylTypes();
  EXPECT_EQ(0, c->nAtoms());
}

}  // namespace hybridisation_test
