// Tests of explicit hydrogens: their placement by bond lengths and angles,
// adding them at the origin, the direction they point, removing them into
// counts (ring and stereo hydrogens, wedges redrawn), the query form and
// the key SMILES that ignores salts and explicit hydrogens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace hydrogens_test {

double dist(const S_KIV_AT& a, const S_KIV_AT& b) {
  return std::sqrt(std::pow(double(a.x) - b.x, 2) + std::pow(double(a.y) - b.y, 2) +
                   std::pow(double(a.z) - b.z, 2));
}

// The angle p-c-q in degrees.
double angle(const S_KIV_AT& p, const S_KIV_AT& c, const S_KIV_AT& q) {
  double u[3] = {double(p.x) - c.x, double(p.y) - c.y, double(p.z) - c.z};
  double v[3] = {double(q.x) - c.x, double(q.y) - c.y, double(q.z) - c.z};
  double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) *
             std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return std::acos(std::fmax(-1.0, std::fmin(1.0, d / l))) * 180 / 3.14159265358979323846;
}

TEST(MakeHydrogens, PlacedAtTheElementsLengthAndAngle) {
  struct Case {
    const char* text;
    std::vector<std::array<float, 3>> xyz;  // heavy atoms in SMILES order
    int centre, added;
    double length;
    double toNeighbour;  // angle H-centre-atom before the centre; < 0: none
    double between;      // angle between the first two hydrogens; < 0: skip
  } cases[] = {
      {"CO", {{-1.4f, 0, 0}, {0, 0, 0}}, 1, 1, 1.0, 109.47, -1},   // hydroxyl
      {"CS", {{-1.8f, 0, 0}, {0, 0, 0}}, 1, 1, 1.34, 96.0, -1},    // thiol
      {"C=N", {{-1.3f, 0, 0}, {0, 0, 0}}, 1, 1, 1.0, 120.0, -1},   // imine
      {"CC#C", {{-2.6f, 0, 0}, {-1.2f, 0, 0}, {0, 0, 0}}, 2, 1, 1.09, 180.0, -1},  // alkyne
      {"CN", {{0, 1.4f, 0}, {0, 0, 0}}, 1, 2, 1.0, 120.0, 120.0},  // trigonal pair
      // Tetrahedral pair on a bent chain.
      {"CCC", {{-1.2f, 0.8f, 0}, {0, 0, 0}, {1.2f, 0.8f, 0}}, 1, 2, 1.09, -1, 109.47},
      {"CNC", {{-1.2f, 0.8f, 0}, {0, 0, 0}, {1.2f, 0.8f, 0}}, 1, 1, 1.0, -1, -1},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    for (int i = 0; i < int(t.xyz.size()); ++i) {
      c->atom(i).x = t.xyz[i][0];
      c->atom(i).y = t.xyz[i][1];
      c->atom(i).z = t.xyz[i][2];
    }
    int n = c->nAtoms();
    ASSERT_EQ(t.added, c->makeHydrogens(&c->atom(t.centre), true)) << t.text;
    ASSERT_EQ(n + t.added, c->nAtoms()) << t.text;
    const S_KIV_AT& centre = c->atom(t.centre);
    EXPECT_EQ(t.added, centre.nHNbr) << t.text;
    EXPECT_EQ(0, centre.H(false)) << t.text;
    for (int k = n; k < c->nAtoms(); ++k) {
      EXPECT_EQ(EL_H, c->atom(k).element());
      EXPECT_NEAR(t.length, dist(centre, c->atom(k)), 1e-3) << t.text;
      if (t.toNeighbour >= 0) {
        EXPECT_NEAR(t.toNeighbour, angle(c->atom(k), centre, c->atom(t.centre - 1)), 0.1) << t.text;
      }
    }
    if (t.between >= 0) {
      EXPECT_NEAR(t.between, angle(c->atom(n), centre, c->atom(n + 1)), 0.2) << t.text;
    }
    if (t.toNeighbour < 0 && t.between < 0) {
      // Opposite the sum of the neighbour directions, along -y here.
      EXPECT_NEAR(-t.length, c->atom(n).y - centre.y, 1e-3) << t.text;
    }
  }
}

TEST(MakeHydrogens, AFreeAtomTakesThemOnOneConeAroundTheXAxis) {
  struct Case {
    const char* text;
    int added;
    double length;
  } cases[] = {{"O", 2, 1.0}, {"C", 4, 1.09}, {"N", 3, 1.0}};
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    ASSERT_EQ(t.added, c->makeHydrogens(&c->atom(0), true)) << t.text;
    S_KIV_AT axis;
    axis.x = 1;
    for (int k = 1; k <= t.added; ++k) {
      EXPECT_NEAR(t.length, dist(c->atom(0), c->atom(k)), 1e-3) << t.text;
      EXPECT_NEAR(109.47, angle(c->atom(k), c->atom(0), axis), 0.1) << t.text;
    }
    for (int k = 2; k <= t.added; ++k) EXPECT_GT(dist(c->atom(1), c->atom(k)), 1.0) << t.text;
  }
  Chemical none = smiles("[He]");
  EXPECT_EQ(0, none->makeHydrogens(&none->atom(0), true));
  EXPECT_EQ(1, none->nAtoms());
}

TEST(MakeHydrogens, EveryAtomKeepsItsHydrogenCountAsAtoms) {
  const char* texts[] = {"CC(=O)O", "[NH4+]", "C[C@H](N)O", "c1ccccc1O", "[2H]C",
                         "CC[NH3+]", "[H]OC"};
  for (const char* text : texts) {
    Chemical c = smiles(text);
    int total = c->H();
    int explicitH = 0;
    for (int i = 0; i < c->nAtoms(); ++i) explicitH += c->atom(i).element() == EL_H;
    EXPECT_EQ(total - explicitH, c->makeHydrogens()) << text;
    EXPECT_EQ(total, c->H()) << text;
    int hydrogens = 0;
    for (int i = 0; i < c->nAtoms(); ++i) {
      hydrogens += c->atom(i).element() == EL_H;
      EXPECT_EQ(0, c->atom(i).H(false)) << text << " atom " << i;
    }
    EXPECT_EQ(total, hydrogens) << text;
  }
}

TEST(BuildHydrogens, AtTheOriginInTheHeavyAtomsFragment) {
  struct Case {
    int marked;  // atom given AT_MARKED, -1 none
    unsigned mask;
    bool onePerAtom;
    int added;
  } cases[] = {
      {-1, 0, false, 11},
      {-1, 0, true, 5},  // at most one each
      {3, AT_MARKED, false, 1},
      {0, AT_MARKED, true, 1},
      {-1, AT_MARKED, false, 0},
  };
  for (const Case& t : cases) {
    Chemical c = smiles("CC(C)O.N");  // 10 + 3 hydrogens, 5 heavy atoms
    if (t.marked >= 0) c->atom(t.marked).flags |= AT_MARKED;
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).frag = int16_t(i + 1);
    int n = c->nAtoms();
    EXPECT_EQ(0, c->buildHydrogens(t.mask, t.onePerAtom));
    ASSERT_EQ(n + t.added, c->nAtoms())
        << t.mask << t.onePerAtom;
    for (int k = n; k < c->nAtoms(); ++k) {
      const S_KIV_AT& h = c->atom(k);
      ASSERT_EQ(1, h.nNbr);
      EXPECT_EQ(0.f, h.x);
      EXPECT_EQ(0.f, h.y);
      EXPECT_EQ(0.f, h.z);
      EXPECT_EQ(h.nbr[0]->frag, h.frag);
    }
  }
}

TEST(HVector, OppositeTheHeavyNeighbours) {
  struct Case {
    const char* text;
    std::vector<std::array<float, 3>> xyz;
    int atom;
    WPoint want;
  } cases[] = {
      {"CO", {{0, 0, 0}, {1, 0, 0}}, 0, WPoint(-1, 0, 0)},
      {"C(O)N", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 0, WPoint(-0.70711f, -0.70711f, 0)},
      // Hydrogen neighbours are left out of the sum.
      {"[H]C(O)", {{0, 5, 0}, {0, 0, 0}, {0, 0, 3}}, 1, WPoint(0, 0, -1)},
      // Neighbours that cancel give the vanishing sum itself.
      {"OCO", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 1, WPoint(0, 0, 0)},
      {"C", {{0, 0, 0}}, 0, WPoint(0, 0, 0)},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    for (int i = 0; i < int(t.xyz.size()); ++i) {
      c->atom(i).x = t.xyz[i][0];
      c->atom(i).y = t.xyz[i][1];
      c->atom(i).z = t.xyz[i][2];
    }
    WPoint v = c->atom(t.atom).hVector();
    EXPECT_NEAR(t.want.x, v.x, 1e-4) << t.text;
    EXPECT_NEAR(t.want.y, v.y, 1e-4) << t.text;
    EXPECT_NEAR(t.want.z, v.z, 1e-4) << t.text;
  }
}

TEST(RemoveHydrogens, RingAndStereoHydrogensStay) {
  struct Case {
    const char* text;
    bool dropStereo;
    int removed;  // -7: nothing removed, the count left as it was
  } cases[] = {
      {"B1[H]B[H]1", false, -7},  // bridging hydrogens lie in a ring
      {"B1[H]B[H]1", true, -7},
      // The bridgehead's only neighbour outside the rings is its hydrogen.
      {"[H][C@]12CCCC[C@@]1(C)CCC2", false, -7},
      {"[H][C@]12CCCC[C@@]1(C)CCC2", true, 1},
      // One of two neighbours outside the ring.
      {"[H][C@]1(F)CCCCC1C", false, 1},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    int n = c->nAtoms();
    int removed = -7;
    EXPECT_EQ(c.data(), c->removeHydrogens(t.dropStereo, true, false, &removed)) << t.text;
    EXPECT_EQ(t.removed, removed) << t.text;
    EXPECT_EQ(n - (t.removed > 0 ? t.removed : 0), c->nAtoms()) << t.text;
  }
}

TEST(RemoveHydrogens, WedgesOfTheResultAreRedrawn) {
  Chemical c = smiles("[H][C@@](F)(Cl)Br");
  c->setDim(2, true);
  c->nice_form(0, nullptr);
  uint32_t label = c->atom(1).flags & (AT_CHIR_S | AT_CHIR_R);
  ASSERT_EQ(AT_CHIR_R, label);
  c->removeHydrogens(true, true, false, nullptr);
  ASSERT_EQ(4, c->nAtoms());
  int wedges = 0;
  for (int k = 0; k < c->nBonds(); ++k)
    wedges += c->bond(k).stereo == BS_WEDGE || c->bond(k).stereo == BS_HASH;
  EXPECT_EQ(1, wedges);
  // Perceived again, the label is read back from the wedge.
  c->atom(0).flags &= ~(AT_CHIR_S | AT_CHIR_R);
  c->processChemical_new(true);
  EXPECT_EQ(label, c->atom(0).flags & (AT_CHIR_S | AT_CHIR_R));
  c->invertStereoBonds();
  c->calcConnectivity(0);
  c->processChemical_new(true);
  EXPECT_EQ(AT_CHIR_S, c->atom(0).flags & (AT_CHIR_S | AT_CHIR_R));
}

TEST(DeleteHydrogens, EveryHydrogenGoesInPlace) {
  struct Case {
    const char* text;
    int simple;   // deleteHydrogensSimple's atoms after
    int dt;       // dtHydrogens' count
  } cases[] = {
      {"[H]OC([H])([H])[H]", 2, 4},
      {"B1[H]B[H]1", 2, 0},  // only the simple deletion takes ring hydrogens
      {"CCO", 3, 0},
      {"[H][Na]", 1, 1},
  };
  for (const Case& t : cases) {
    Chemical a = smiles(t.text);
    int before = a->nAtoms();
    int result = a->deleteHydrogensSimple();
    EXPECT_EQ(t.simple, a->nAtoms()) << t.text;
    EXPECT_EQ(before - t.simple, result) << t.text;
    for (int i = 0; i < a->nAtoms(); ++i) EXPECT_FALSE(a->atom(i).flags & AT_VISITED);
    Chemical b = smiles(t.text);
    EXPECT_EQ(t.dt, b->dtHydrogens(false)) << t.text;
    EXPECT_EQ(before - t.dt, b->nAtoms()) << t.text;
  }
}

TEST(ConvertExp2ImpHyd, HydrogensBecomeQueryCounts) {
  struct Case {
    const char* text;
    int atomsAfter;
    int centre;  // index after the conversion of the atom checked
    int hCount;  // its common.hCount (count + 1)
  } cases[] = {
      {"[H]C([H])O", 2, 0, 3},
      {"[H]N(C)C", 3, 0, 2},
      // The hydrogen of a centre marked in the SMILES text stays.
      {"[H][C@](F)(Cl)Br", 5, 1, 0},
      {"CO", 2, 0, 0},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    c->convertExp2ImpHyd();
    ASSERT_EQ(t.atomsAfter, c->nAtoms()) << t.text;
    EXPECT_EQ(t.hCount, c->atom(t.centre).common.hCount) << t.text;
    EXPECT_EQ(t.hCount > 0, bool(c->atom(t.centre).common.hAtLeast)) << t.text;
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_FALSE(c->atom(i).flags & AT_VISITED) << t.text;
  }
}

TEST(UniqueKeySmiles, SameWithAndWithoutHydrogensAndCounterIons) {
  struct Case {
    const char* a;
    const char* b;
  } cases[] = {
      {"CC(=O)O", "[H]OC(=O)C([H])([H])[H]"},
      {"OC(=O)C", "CC(O)=O"},
      {"CC(=O)[O-].[Na+]", "[Na+].[O-]C(C)=O"},
      {"CC(=O)[O-].[Na+]", "CC(=O)[O-]"},
      {"[H][C@@](F)(Cl)Br", "F[C@H](Cl)Br"},
      {"Cl.NCc1ccccc1", "[H]N([H])Cc1ccccc1"},
  };
  unsigned flags = ChemicalData::str2smilesFlags("us");
  for (const Case& t : cases) {
    std::string a = smiles(t.a).uniqueKeySmiles(flags).c_str();
    EXPECT_FALSE(a.empty()) << t.a;
    EXPECT_EQ(a, smiles(t.b).uniqueKeySmiles(flags).c_str()) << t.a << " / " << t.b;
  }
  // The source keeps its hydrogens and ions.
  Chemical salt = smiles("[H]OC(=O)C.[Na+]");
  int n = salt->nAtoms();
  salt.uniqueKeySmiles(0);
  EXPECT_EQ(n, salt->nAtoms());
  EXPECT_TRUE(Chemical().uniqueKeySmiles(0).isEmpty());
}

}  // namespace hydrogens_test
