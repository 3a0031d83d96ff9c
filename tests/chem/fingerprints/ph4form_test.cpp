// Tests of the pharmacophore form of chemicals: the points the default
// types give small molecules (charge centres, acceptors and donors with
// their directions, ring centres with normals, hydrophobic groups), the
// eligible and excluded atoms, types found by substructure search, the
// colouring of atoms by type and the split of a query into points,
// excluded volumes and substructures.
#include "chem/fingerprints/ph4form.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"

namespace ph4form_test {

// A chemical from SMILES with a 2D depiction, so that points have places.
Chemical drawn(const char* text) {
  Chemical c;
  EXPECT_TRUE(c.fromSmarts(KivString(text), nullptr, CH_MAKE_2D)) << text;
  return c;
}

struct At {
  int element;
  float x, y, z;
};

// A chemical of atoms at given places, explicit hydrogens kept.
Chemical placed(const std::vector<At>& atoms, const std::vector<std::array<int, 2>>& bonds) {
  ChemicalData* d = new ChemicalData();
  for (const At& p : atoms) {
    S_KIV_AT a;
    a.common.element = int16_t(p.element);
    a.x = p.x;
    a.y = p.y;
    a.z = p.z;
    d->addAtom(a);
  }
  for (const auto& b : bonds) d->addBond(S_BO(b[0], b[1], BT_SINGLE));
  d->calcConnectivity(0);
  return Chemical(d);
}

// The point atoms as symbols with their radius fields: "Qa50 Qv25".
std::string points(const Chemical& p) {
  static const char* const names[] = {"Qa", "Qd", "Qm", "Qh", "Qp", "Qn", "Qx", "Qv"};
  std::string s;
  for (int i = 0; i < p->nAtoms(); ++i) {
    int e = p->atom(i).element();
    if (!s.empty()) s += ' ';
    s += isPh4Element(e) ? names[e - 150] : "?";
    s += std::to_string(p->atom(i).tolerance);
  }
  return s;
}

std::string groupText(const GVector<GVector<uint16_t>>& groups) {
  std::string s;
  for (int g = 0; g < groups.size(); ++g) {
    s += g ? " {" : "{";
    for (int k = 0; k < groups[g].size(); ++k) s += (k ? "," : "") + std::to_string(groups[g][k]);
    s += "}";
  }
  return s;
}

void expectAt(const S_KIV_AT& a, double x, double y, double z, const std::string& what) {
  EXPECT_NEAR(x, a.x, 1e-4) << what;
  EXPECT_NEAR(y, a.y, 1e-4) << what;
  EXPECT_NEAR(z, a.z, 1e-4) << what;
}

TEST(Ph4Form, BenzoicAcidGivesChargeAcceptorsDonorAndRing) {
  Chemical c = drawn("OC(=O)c1ccccc1");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= PH4_CLEARED;
  GVector<GVector<uint16_t>> groups;
  Chemical p = c->toPharmacaphore(1, 0, 0, &groups);
  // The ring carbons belong to the ring point: no hydrophobic point.
  ASSERT_EQ("Qn86 Qa50 Qa50 Qd50 Qm50 Qv50", points(p));
  ASSERT_EQ(1, c->rings.size());
  std::string ring;
  for (int k = 0; k < c->rings[0].size(); ++k) ring += (k ? "," : "") + std::to_string(c->rings[0][k]);
  EXPECT_EQ("{0,1,2} {0} {2} {0} {" + ring + "}", groupText(groups));
  const S_KIV_AT &o1 = c->atom(0), &c1 = c->atom(1), &o2 = c->atom(2);
  expectAt(p->atom(0), (o1.x + c1.x + o2.x) / 3, (o1.y + c1.y + o2.y) / 3, 0, "carboxyl centre");
  expectAt(p->atom(1), o1.x, o1.y, 0, "hydroxyl acceptor");
  expectAt(p->atom(2), o2.x, o2.y, 0, "carbonyl acceptor");
  expectAt(p->atom(3), o1.x, o1.y, 0, "donor");
  double cx = 0, cy = 0;
  for (int i = 3; i < 9; ++i) {
    cx += c->atom(i).x / 6.0;
    cy += c->atom(i).y / 6.0;
  }
  expectAt(p->atom(4), cx, cy, 0, "ring centre");
  // The direction of a flat ring is its unit normal.
  EXPECT_NEAR(1.0, std::fabs(p->atom(5).z - p->atom(4).z), 1e-5);
  EXPECT_NEAR(p->atom(4).x, p->atom(5).x, 1e-5);
  ASSERT_EQ(1, p->nBonds());
  EXPECT_EQ(4, p->bond(0).atomA);
  EXPECT_EQ(5, p->bond(0).atomB);
  EXPECT_EQ(BT_SINGLE, p->bond(0).type);
  EXPECT_EQ(kPh4DirectionBondFlags, p->bond(0).flags);
  EXPECT_EQ(1, p->atom(4).nNbr);  // connectivity is built
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(0u, c->atom(i).flags & PH4_CLEARED) << i;
  // The shorter forms take the default types.
  EXPECT_EQ(points(p), points(drawn("OC(=O)c1ccccc1")->toPharmacaphore(1, 0, 0)));
  EXPECT_EQ(points(p), points(drawn("OC(=O)c1ccccc1")
                                  ->toPharmacaphore(1, 0, 0, ChemicalData::defaultPh4Types(), nullptr)));
}

// The default conversion of small molecules: the points in order with
// their radius fields, and their source atoms.
TEST(Ph4Form, DefaultPointsOfSmallMolecules) {
  struct Case {
    const char* smiles;
    const char* points;
    const char* groups;
  } cases[] = {
      {"CC(C)=O", "Qa50 Qh50 Qh50", "{3} {0} {2}"},          // carbonyl oxygen: no direction
      {"CCOCC", "Qa50 Qv25 Qh70 Qh70", "{2} {0,1} {3,4}"},   // ether oxygen: a direction
      {"CCN", "Qp50 Qa50 Qd50 Qh70", "{2} {2} {2} {0,1}"},
      {"CC(=N)N", "Qp86 Qa50 Qd50 Qd50 Qh70", "{1,3,2} {2} {2} {3} {0,1}"},
      {"CC(=O)[O-]", "Qn86 Qa50 Qa50 Qh50", "{1,3,2} {2} {3} {0}"},
      {"CS(=O)(=O)C", "Qn86 Qa50 Qa50 Qh86", "{1,3,2} {2} {3} {0,1,4}"},  // sulfone sulphur
      {"C", "Qh50", "{0}"},
      {"CC", "Qh70", "{0,1}"},
      {"CCC", "Qh86", "{0,1,2}"},
      {"CCCC", "Qh100", "{0,1,2,3}"},
      {"CCCCC", "Qh111", "{0,1,2,3,4}"},
      {"C1CCCCC1", "Qh122", "{0,5,4,3,2,1}"},  // in walk order,
      {"Cc1ccccc1", "Qm50 Qv50 Qh50", "{} {0}"},  // ring atoms checked below
      {"c1ccc2ccccc2c1", "Qm50 Qv50 Qm50 Qv50", ""},
      {"FC(F)F", "Qh50", "{1}"},
      {"c1ccc2CCCc2c1", "Qm50 Qv50 Qh86", "{7,3,2,1,0,8} {4,5,6}"},  // the saturated ring: no ring point
      {"", "", ""},
  };
  for (const Case& t : cases) {
    Chemical c = drawn(t.smiles);
    GVector<GVector<uint16_t>> groups;
    Chemical p = c->toPharmacaphore(1, 0, 0, &groups);
    ASSERT_FALSE(p.isNull()) << t.smiles;
    EXPECT_EQ(t.points, points(p)) << t.smiles;
    if (std::string(t.smiles) == "Cc1ccccc1") {
      ASSERT_EQ(2, groups.size());
      EXPECT_EQ(6, groups[0].size());
      EXPECT_EQ("{0}", groupText(GVector<GVector<uint16_t>>(1, groups[1])));
    } else if (std::string(t.smiles) == "c1ccc2ccccc2c1") {
      EXPECT_EQ(2, groups.size());
    } else {
      EXPECT_EQ(t.groups, groupText(groups)) << t.smiles;
    }
  }
}

TEST(Ph4Form, DirectionsOfAcceptorsAndDonors) {
  // Methanol with its hydroxyl hydrogen: the direction points at it.
  Chemical m = placed({{EL_C, -1.4f, 0, 0}, {EL_O, 0, 0, 0}, {EL_H, 0.6f, 0.8f, 0}}, {{0, 1}, {1, 2}});
  Chemical p = m->toPharmacaphore(1, 0, 0);
  ASSERT_EQ("Qa50 Qv25 Qd50 Qv25 Qh50", points(p));
  expectAt(p->atom(1), 0.6, 0.8, 0, "acceptor direction");
  expectAt(p->atom(3), 0.6, 0.8, 0, "donor direction");
  EXPECT_EQ(2, p->nBonds());  // one bond for each direction
  // An oxygen whose one neighbour is its hydrogen: a unit direction of
  // radius 33 whatever the bond length.
  Chemical w = placed({{EL_O, 1, 1, 1}, {EL_H, 1, 1, 3}}, {{0, 1}});
  p = w->toPharmacaphore(1, 0, 0);
  ASSERT_EQ("Qa50 Qv33 Qd50 Qv33", points(p));
  expectAt(p->atom(1), 1, 1, 2, "direction of a lone hydroxyl");
  // An ether oxygen points away from its two carbons.
  Chemical e = placed({{EL_C, -1, 1, 0}, {EL_O, 0, 0, 0}, {EL_C, 1, 1, 0}}, {{0, 1}, {1, 2}});
  p = e->toPharmacaphore(1, 0, 0);
  ASSERT_EQ("Qa50 Qv25 Qh50 Qh50", points(p));
  expectAt(p->atom(1), 0, -1, 0, "ether direction");
}

TEST(Ph4Form, ExcludedAtomsSeedNoPointButJoinGroups) {
  const uint32_t exclude = 0x80;
  struct Case {
    const char* smiles;
    std::vector<int> excluded;
    const char* points;
    const char* groups;
  } cases[] = {
      // The excluded hydroxyl oxygen is marked with its carbon: it joins
      // the acid group seeded there, but gives no acceptor or donor point.
      {"OC(=O)C", {0}, "Qn86 Qa50 Qh50", "{1,2,0} {2} {3}"},
      {"OC(=O)C", {}, "Qn86 Qa50 Qa50 Qd50 Qh50", "{0,1,2} {0} {2} {0} {3}"},
      {"CCC", {0}, "Qh70", "{1,2}"},       // an excluded atom is not tested
      {"CCC", {0, 1, 2}, "", ""},
      {"CCO", {2}, "Qh70", "{0,1}"},       // no acceptor or donor point
      {"CCO", {}, "Qa50 Qd50 Qh70", "{2} {2} {0,1}"},
  };
  for (const Case& t : cases) {
    Chemical c = drawn(t.smiles);
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~exclude;
    for (int i : t.excluded) c->atom(i).flags |= exclude;
    GVector<GVector<uint16_t>> groups;
    Chemical p = c->toPharmacaphore(1, 0, exclude, &groups);
    EXPECT_EQ(t.points, points(p)) << t.smiles << " " << t.excluded.size();
    EXPECT_EQ(t.groups, groupText(groups)) << t.smiles << " " << t.excluded.size();
  }
}

TEST(Ph4Form, AtomMaskChoosesTheEligibleAtoms) {
  const uint32_t chosen = 0x80;
  Chemical c = drawn("OCCCCO");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~chosen;
  for (int i : {0, 1, 2}) c->atom(i).flags |= chosen;
  GVector<GVector<uint16_t>> groups;
  Chemical p = c->toPharmacaphore(1, chosen, 0, &groups);
  EXPECT_EQ("Qa50 Qd50 Qh70", points(p));
  EXPECT_EQ("{0} {0} {1,2}", groupText(groups));
}

TEST(Ph4Form, TypesWithoutPredicateAreFoundBySubstructureSearch) {
  Ph4TypeDesc acid;
  acid.name = "Acid";
  acid.smarts = "C(=O)O";
  acid.element = EL_PH4_NEGATIVE;
  acid.isGroup = 1;
  acid.isExclusive = 1;
  Ph4TypeDesc oxygen;
  oxygen.smarts = "O";
  oxygen.element = EL_PH4_ACCEPTOR;
  Ph4TypeDesc broken;
  broken.smarts = "C(";
  broken.element = EL_PH4_DONOR;
  GVector<Ph4TypeDesc> types;
  types << acid << oxygen << broken;
  // The acid takes its oxygens: only the alcohol's is left to the second type.
  Chemical c = drawn("CC(=O)O.CCO");
  GVector<GVector<uint16_t>> groups;
  Chemical p = c->toPharmacaphore(1, 0, 0, types, &groups);
  EXPECT_EQ("Qn86 Qa50", points(p));
  ASSERT_EQ(2, groups.size());
  EXPECT_EQ(3, groups[0].size());
  EXPECT_EQ("{6}", groupText(GVector<GVector<uint16_t>>(1, groups[1])));
  // No types: an empty pharmacophore chemical, as for a chemical without atoms.
  EXPECT_EQ(0, c->toPharmacaphore(1, 0, 0, GVector<Ph4TypeDesc>(), nullptr)->nAtoms());
  Chemical none(new ChemicalData());
  Chemical q = none->toPharmacaphore(1, 0, 0);
  ASSERT_FALSE(q.isNull());
  EXPECT_EQ(0, q->nAtoms());
}

// The colour record of an atom as "r,g,b,set"; "-" beyond the records.
std::string colour(const Chemical& c, int i) {
  if (i >= c->atomKr.size()) return "-";
  const uint8_t* b = c->atomKr[i].bytes;
  return std::to_string(b[0]) + "," + std::to_string(b[1]) + "," + std::to_string(b[2]) + "," +
         std::to_string(b[3]);
}

TEST(Ph4Form, OneTypeColoursItsAtoms) {
  const Ph4TypeDesc& acceptor = ChemicalData::defaultPh4Types()[7];
  struct Case {
    const char* text;
    bool keep;
    const char* oxygen;
  } cases[] = {
      {"#ff8000", false, "255,128,0,1"},
      {"#FF8000", true, "1,2,3,1"},      // an atom with a colour keeps it
      {"#fff", false, "0,0,0,0"},        // not seven characters: unset records
      {"", false, "1,2,3,1"},            // no text: nothing written
  };
  for (const Case& t : cases) {
    Chemical c = drawn("CCO");
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= PH4_ELIGIBLE;
    c->atomKr.resize(3, S_KIV_AT_KR());
    c->atomKr.r(2).bytes[0] = 1;
    c->atomKr.r(2).bytes[1] = 2;
    c->atomKr.r(2).bytes[2] = 3;
    c->atomKr.r(2).bytes[3] = 1;
    pharm_replace_group(c.data(), acceptor, 0, nullptr, nullptr, KivString(t.text), t.keep);
    EXPECT_EQ(t.oxygen, colour(c, 2)) << t.text;
    EXPECT_EQ("0,0,0,0", colour(c, 0)) << t.text;
  }
  // The records are lengthened to the atom written.
  Chemical c = drawn("CCO");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= PH4_ELIGIBLE;
  pharm_replace_group(c.data(), acceptor, 0, nullptr, nullptr, KivString("#010203"), false);
  EXPECT_EQ(3, c->atomKr.size());
  EXPECT_EQ("1,2,3,1", colour(c, 2));
  // An output handle without a body gets one.
  Chemical out;
  pharm_replace_group(c.data(), acceptor, 0, &out, nullptr, KivString(), false);
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ("Qa50", points(out));
}

TEST(Ph4Form, ColourPharmaUsesTheFirstTypeOfEachAtom) {
  const char* acceptor = "152,251,152,1";
  const char* hydrophobic = "224,255,255,1";
  const char* negative = "135,206,250,1";
  const char* aromatic = "255,165,0,1";
  struct Case {
    const char* smiles;
    std::vector<std::string> colours;
  } cases[] = {
      // Acceptors come before donors.
      {"CCO", {hydrophobic, hydrophobic, acceptor}},
      // The acid group's negative colour wins over acceptor and donor.
      {"OC(=O)c1ccccc1", {negative, negative, negative, aromatic, aromatic, aromatic, aromatic,
                          aromatic, aromatic}},
      {"CCN", {hydrophobic, hydrophobic, "250,128,114,1"}},
  };
  for (const Case& t : cases) {
    Chemical c = drawn(t.smiles);
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).tolerance = 40;
    c->color_pharma();
    for (int i = 0; i < c->nAtoms(); ++i) {
      EXPECT_EQ(t.colours[size_t(i)], colour(c, i)) << t.smiles << " atom " << i;
      EXPECT_EQ(0, c->atom(i).tolerance);
      EXPECT_EQ(0u, c->atom(i).flags & (PH4_MARK | PH4_ELIGIBLE));
    }
  }
  // Fluorine takes no type: left uncoloured.
  Chemical f = drawn("FC(F)F");
  f->color_pharma();
  EXPECT_TRUE(f->atomKr.size() <= 0 || f->atomKr[0].bytes[3] == 0);
  EXPECT_EQ(hydrophobic, colour(f, 1));
}

TEST(Ph4Form, QuerySplitsIntoPointsExcludedVolumesAndSubstructures) {
  Chemical q;
  ASSERT_TRUE(q.fromSmarts(KivString("[Qv][Qa].[Qx].CO.CC(=O)O.[Qd].[Qa][Qv]"), nullptr, 0));
  q->atom(2).tolerance = 120;
  GVector<Chemical> fragments, excluded;
  fragments << Chemical(KivString("N"), nullptr);  // replaced
  excluded << Chemical(KivString("N"), nullptr);   // kept
  q->splitFragmentsPh4(fragments, excluded);
  ASSERT_EQ(2, excluded.size());
  ASSERT_EQ(1, excluded[1]->nAtoms());
  EXPECT_EQ(EL_PH4_EXVOLUME, excluded[1]->atom(0).element());
  EXPECT_FLOAT_EQ(1.2f, excluded[1]->atom(0).radius());
  ASSERT_EQ(5, fragments.size());
  int points = 0, chemicals = 0;
  for (int f = 0; f < fragments.size(); ++f) {
    ChemicalData* d = fragments[f].data();
    int first = d->atom(0).element();
    if (isPh4Element(first)) {
      ++points;
      EXPECT_NE(EL_PH4_DIRECTION, first);
      if (d->nAtoms() == 2) {
        // The point first, its direction second, still bonded.
        EXPECT_EQ(EL_PH4_DIRECTION, d->atom(1).element());
        ASSERT_EQ(1, d->atom(0).nNbr);
        EXPECT_EQ(d->atom(0).nbr[0], &d->atom(1));
      }
      continue;
    }
    ++chemicals;
    if (d->nAtoms() == 4) {
      // The carboxyl's bonds to its oxygens take any order.
      int any = 0;
      for (int k = 0; k < d->nBonds(); ++k) any += d->bond(k).type == BT_ANY;
      EXPECT_EQ(2, any);
    } else {
      EXPECT_EQ(2, d->nAtoms());  // carbon and oxygen: a substructure
      EXPECT_EQ(BT_SINGLE, d->bond(0).type);
    }
  }
  EXPECT_EQ(3, points);
  EXPECT_EQ(2, chemicals);
}

TEST(Ph4Form, OneSmartsFormTakesMatchAfterMatch) {
  Chemical c = drawn("CC(=O)O.CC(=O)O");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= PH4_ELIGIBLE;
  GVector<S_KIV_AT> out;
  pharm_replace_group_old(1, c.data(), KivString("C(=O)O"), 0, out);
  ASSERT_EQ(2, out.size());
  for (int k = 0; k < 2; ++k) EXPECT_EQ(EL_PH4_NEGATIVE, out[k].element());
  int lastMatch = 0;
  for (int i = 0; i < c->nAtoms(); ++i) {
    EXPECT_EQ(0u, c->atom(i).flags & PH4_ELIGIBLE) << i;
    lastMatch += (c->atom(i).flags & PH4_CLEARED) != 0;
  }
  EXPECT_EQ(3, lastMatch);
  // The two centroids are those of the two acid groups.
  double sx = 0;
  for (int i : {1, 2, 3, 5, 6, 7}) sx += c->atom(i).x;
  EXPECT_NEAR(sx / 3, double(out[0].x) + out[1].x, 1e-4);
}

}  // namespace ph4form_test
