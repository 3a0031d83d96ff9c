// Tests of the attachment points: the flagged atoms in the order of their
// marks, the default point, the border of a selection, the ends of the
// bonds leaving a selection, and joining two chemicals at pairs of atoms
// (R atoms replaced or absorbed, fused rings aromatic again, no duplicate
// bonds, the marks of merged and taken-over atoms).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace attachpoints_test {

std::vector<int> ints(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

KivString unique(const Chemical& c) { return c->smiles(ChemicalData::str2smilesFlags("us"), -1); }

bool bonded(const Chemical& c, int a, int b) {
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_BO& o = c->bond(k);
    if ((o.atomA == a && o.atomB == b) || (o.atomA == b && o.atomB == a)) return true;
  }
  return false;
}

void attach(Chemical& self, std::vector<int> selfAtoms, Chemical& other,
            std::vector<int> otherAtoms, bool layout = false, bool perceive = true,
            bool keepElement = false) {
  self->attachChemical(int(selfAtoms.size()), selfAtoms.data(), otherAtoms.data(), other.data(),
                       layout, perceive, keepElement);
}

// ---- finding attachment points ----

TEST(AttachmentPoints, OrderedByMarkThenIndex) {
  Chemical c = smiles("CCCCCCC");
  EXPECT_EQ(-7, c->get_apo(-7));
  EXPECT_TRUE(c->get_apos().isEmpty());
  c->atom(1).flags |= AT_APO;
  c->atom(1).apoMark = 2;
  c->atom(5).flags |= AT_APO;
  c->atom(5).apoMark = 1;
  EXPECT_EQ((std::vector<int>{5, 1}), ints(c->get_apos()));
  EXPECT_EQ(1, c->get_apo(-1));  // the first in atom order, whatever its mark
  // Equal marks fall back to the atom order; one point is taken as it is.
  c->atom(3).flags |= AT_APO;
  c->atom(3).apoMark = 2;
  EXPECT_EQ((std::vector<int>{5, 1, 3}), ints(c->get_apos()));
  Chemical empty(new ChemicalData());
  EXPECT_EQ(4, empty->get_apo(4));
  EXPECT_TRUE(empty->get_apos().isEmpty());
}

TEST(AttachmentPoints, DefaultPointIsTheFirstTerminalHeavyAtom) {
  struct Case {
    const char* smiles;
    int apo;
  };
  const Case cases[] = {
      {"CCO", 0},       // ethanol: the first carbon, not the oxygen
      {"C(C)(C)O", 1},  // atom 0 has three heavy neighbours
      {"C1CCCCC1", 0},  // nothing terminal: atom 0
      {"C([H])([H])([H])C1CC1", 0},  // explicit hydrogens are no heavy neighbours
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    c->setDefaultAPO();
    EXPECT_EQ(t.apo, c->get_apo(-1)) << t.smiles;
    EXPECT_EQ(1, c->get_apos().size()) << t.smiles;
  }
  // An existing point is kept and no second one is added.
  Chemical c = smiles("CCO");
  c->atom(2).flags |= AT_APO;
  c->setDefaultAPO();
  EXPECT_EQ((std::vector<int>{2}), ints(c->get_apos()));
  Chemical empty(new ChemicalData());
  empty->setDefaultAPO();
  EXPECT_EQ(0, empty->nAtoms());
}

TEST(AttachmentPoints, BorderOfASelection) {
  // The chain 1-2-3-4 (atoms 0..3) with atoms 2 and 3 (1 and 2) selected.
  Chemical c = smiles("CCCC");
  c->atom(1).flags |= AT_MARKED;
  c->atom(2).flags |= AT_MARKED;
  NumVector<int> inner, outer;
  EXPECT_EQ(2, c->findAPO(AT_MARKED, &inner, &outer));
  EXPECT_EQ((std::vector<int>{1, 2}), ints(inner));
  EXPECT_EQ((std::vector<int>{0, 3}), ints(outer));
  // Null inner: 0, the outer border still filled; stale entries emptied.
  outer.append(99);
  EXPECT_EQ(0, c->findAPO(AT_MARKED, nullptr, &outer));
  EXPECT_EQ((std::vector<int>{0, 3}), ints(outer));
  // Every bit of the mask is needed: an atom with only one of them is out.
  c->atom(1).flags |= AT_APO;
  EXPECT_EQ(1, c->findAPO(AT_MARKED | AT_APO, &inner, &outer));
  EXPECT_EQ((std::vector<int>{1}), ints(inner));
  EXPECT_EQ((std::vector<int>{0, 2}), ints(outer));
}

TEST(AttachmentPoints, BorderAtomsAreSortedWithoutRepeats) {
  // Isobutane's centre selected: one inner atom with three outer ones;
  // the outer atom between two selected atoms appears once.
  Chemical c = smiles("CC(C)C");
  c->atom(1).flags |= AT_MARKED;
  NumVector<int> inner, outer;
  EXPECT_EQ(1, c->findAPO(AT_MARKED, &inner, &outer));
  EXPECT_EQ((std::vector<int>{1}), ints(inner));
  EXPECT_EQ((std::vector<int>{0, 2, 3}), ints(outer));
  Chemical chain = smiles("CCCCC");
  chain->atom(1).flags |= AT_MARKED;
  chain->atom(3).flags |= AT_MARKED;
  EXPECT_EQ(2, chain->findAPO(AT_MARKED, &inner, &outer));
  EXPECT_EQ((std::vector<int>{1, 3}), ints(inner));
  EXPECT_EQ((std::vector<int>{0, 2, 4}), ints(outer));
}

TEST(AttachmentPoints, EndsOfTheBondsLeavingASelection) {
  // Chain 0-1-2-3-4, atoms 1 to 3 and the bonds between them selected.
  Chemical c = smiles("CCCCC");
  for (int i = 1; i <= 3; ++i) c->atom(i).flags |= AT_MARKED;
  for (int k = 0; k < c->nBonds(); ++k) {
    S_BO& b = c->bond(k);
    if (b.atomA >= 1 && b.atomB >= 1 && b.atomA <= 3 && b.atomB <= 3) b.flags |= BO_MARKED;
  }
  NumVector<int> out;
  out.append(42);
  c->findAPOByBond(AT_MARKED, out);
  EXPECT_EQ((std::vector<int>{1, 3}), ints(out));
  // Repeats are kept: an unselected bond between two selected atoms gives
  // both of its ends.
  for (int k = 0; k < c->nBonds(); ++k) c->bond(k).flags &= ~BO_MARKED;
  c->findAPOByBond(AT_MARKED, out);
  EXPECT_EQ((std::vector<int>{1, 1, 2, 2, 3, 3}), ints(out));
}

// ---- joining ----

TEST(AttachChemical, SubstituentAtomReplacesTheScaffoldsRLabel) {
  Chemical scaffold = smiles("C[R1]");
  scaffold->atom(1).x = 3.5f;
  scaffold->atom(1).y = -2.0f;
  Chemical sub = smiles("OCC");
  sub->atom(0).flags |= AT_APO;
  attach(scaffold, {1}, sub, {0});
  ASSERT_EQ(4, scaffold->nAtoms());
  ASSERT_EQ(3, scaffold->nBonds());
  const S_KIV_AT& o = scaffold->atom(1);
  EXPECT_EQ(EL_O, o.element());
  EXPECT_FLOAT_EQ(3.5f, o.x);
  EXPECT_FLOAT_EQ(-2.0f, o.y);
  EXPECT_EQ(2, o.nNbr);
  EXPECT_TRUE(bonded(scaffold, 0, 1));
  EXPECT_TRUE(bonded(scaffold, 1, 2));
  EXPECT_EQ(1, o.attachMark);
  EXPECT_FALSE(o.flags & AT_APO);  // the substituent's point does not survive
  EXPECT_TRUE(scaffold->atom(0).flags & AT_R_NEIGHBOUR);
  EXPECT_FALSE(scaffold->atom(0).flags & AT_ATTACHED);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(scaffold->atom(i).flags & AT_ATTACHED) << i;
  EXPECT_EQ(KivString("CCOC"), unique(scaffold));
  // The substituent keeps its atoms and bonds.
  EXPECT_EQ(3, sub->nAtoms());
  EXPECT_EQ(2, sub->nBonds());
  EXPECT_EQ(EL_O, sub->atom(0).element());
}

TEST(AttachChemical, SubstituentRAtomMergesIntoAScaffoldCarbon) {
  Chemical scaffold = smiles("CC");
  scaffold->atom(1).common.charge = 12;
  scaffold->atom(1).flags |= AT_APO | AT_RPOINT;
  Chemical sub = smiles("[R1]O");
  attach(scaffold, {1}, sub, {0});
  ASSERT_EQ(3, scaffold->nAtoms());
  ASSERT_EQ(2, scaffold->nBonds());
  const S_KIV_AT& c = scaffold->atom(1);
  EXPECT_EQ(EL_C, c.element());
  EXPECT_EQ(12, c.common.charge);
  EXPECT_EQ(2, c.nNbr);
  EXPECT_TRUE(c.flags & AT_APO);     // its own point stays
  EXPECT_TRUE(c.flags & AT_RPOINT);  // so does its R-point mark
  EXPECT_EQ(EL_O, scaffold->atom(2).element());
  for (int i = 0; i < scaffold->nAtoms(); ++i)
    EXPECT_FALSE(scaffold->atom(i).element() >= EL_R1 && scaffold->atom(i).element() <= EL_R19);
  EXPECT_FALSE(scaffold->atom(0).flags & AT_R_NEIGHBOUR);
}

TEST(AttachChemical, MergedAtomFieldsByCase) {
  // The merged atom after joining scaffold atom 1 with substituent atom 0;
  // sR and oR: R-point numbers put on the two atoms first.
  struct Case {
    const char* scaffold;
    int sR;
    const char* sub;
    int oR;
    bool keepElement;
    int element;
  };
  const Case cases[] = {
      {"CC", 0, "NC", 0, false, EL_N},     // a real atom of the other replaces ours
      {"CC", 0, "NC", 0, true, EL_C},      // unless our element is kept
      {"C[R2]", 0, "NC", 0, true, EL_N},   // an R label is never kept
      {"CC", 0, "[R1]C", 0, false, EL_C},  // an R atom of the other changes nothing
      {"CC", 0, "NC", 5, false, EL_C},     // nor does an R point of the other
      {"CC", 3, "NC", 5, false, EL_N},     // an R atom of ours takes it over
  };
  for (const Case& t : cases) {
    Chemical scaffold = smiles(t.scaffold);
    S_KIV_AT& s = scaffold->atom(1);
    s.common.rgroupNum = uint8_t(t.sR);
    s.common.noH = 1;
    s.apoMark = 4;
    Chemical sub = smiles(t.sub);
    sub->atom(0).common.rgroupNum = uint8_t(t.oR);
    sub->atom(0).common.noH = 1;
    sub->atom(0).flags |= AT_APO;
    attach(scaffold, {1}, sub, {0}, false, true, t.keepElement);
    const S_KIV_AT& a = scaffold->atom(1);
    std::string what = std::string(t.scaffold) + " " + t.sub + " " + std::to_string(t.oR);
    EXPECT_EQ(t.element, a.element()) << what;
    EXPECT_EQ(0, a.common.rgroupNum) << what;
    EXPECT_EQ(0, a.common.noH) << what;
    EXPECT_EQ(0, a.apoMark) << what;
    EXPECT_EQ(1, a.attachMark) << what;
    EXPECT_FALSE(a.flags & AT_APO) << what;
    EXPECT_EQ(3, scaffold->nAtoms()) << what;
  }
}

TEST(AttachChemical, FusedBenzenesAreAromatic) {
  Chemical a = smiles("c1ccccc1");
  Chemical b = smiles("c1ccccc1");
  attach(a, {0, 1}, b, {0, 1});
  ASSERT_EQ(10, a->nAtoms());
  EXPECT_EQ(11, a->nBonds());  // the shared bond is not duplicated
  EXPECT_EQ(2, a->rings.size());
  for (int i = 0; i < a->nAtoms(); ++i) EXPECT_TRUE(a->atom(i).flags & AT_AROMATIC) << i;
  EXPECT_EQ(unique(smiles("c1ccc2ccccc2c1")), unique(a));
}

TEST(AttachChemical, BondsBetweenMergedAtomsAreNotDuplicated) {
  // Both ends of the other's bonds merged into atoms already bonded here:
  // the existing bond stays unchanged (its type too).
  Chemical a = smiles("CCC");
  Chemical b = smiles("C=CN");
  attach(a, {1, 2}, b, {1, 0}, false, false);
  ASSERT_EQ(4, a->nAtoms());
  EXPECT_EQ(3, a->nBonds());
  EXPECT_EQ(0, bondsOfType(a, BT_DOUBLE));
  EXPECT_TRUE(bonded(a, 1, 3));  // N, the appended atom, on the merged atom 1
}

TEST(AttachChemical, CisTransReferencesFollowTheAtoms) {
  Chemical scaffold = smiles("C[R1]");
  Chemical sub = smiles("C/C=C/Cl");
  int withCT = -1;
  for (int k = 0; k < sub->nBonds(); ++k)
    if (sub->bond(k).flags & (BO_CT_CIS | BO_CT_TRANS)) withCT = k;
  ASSERT_GE(withCT, 0);
  attach(scaffold, {1}, sub, {0}, false, false);
  ASSERT_EQ(5, scaffold->nAtoms());
  const S_BO* db = nullptr;
  for (int k = 0; k < scaffold->nBonds(); ++k)
    if (scaffold->bond(k).type == BT_DOUBLE) db = &scaffold->bond(k);
  ASSERT_NE(nullptr, db);
  // The substituent's atoms 0..3 are now 1, 2, 3, 4.
  EXPECT_TRUE((db->atomA == 2 && db->atomB == 3) || (db->atomA == 3 && db->atomB == 2));
  const S_BO& before = sub->bond(withCT);
  EXPECT_EQ(before.ctAt1 + 1, db->ctAt1);
  EXPECT_EQ(before.ctAt2 + 1, db->ctAt2);
}

TEST(AttachChemical, QueryListsOfTakenAtomsComeAlong) {
  Chemical scaffold = smiles("C[R1]");
  scaffold->addALS(S_ALS());
  (*scaffold->atomLists)[0].atom = 1;
  scaffold->atom(0).alsIndex = 1;
  Chemical sub = smiles("CC");
  S_ALS l;
  l.atom = 2;
  l.count = 2;
  l.items[0].element = EL_N;
  l.items[1].element = EL_O;
  sub->addALS(l);
  sub->atom(1).alsIndex = 1;
  attach(scaffold, {1}, sub, {0}, false, false);
  ASSERT_EQ(3, scaffold->nAtoms());
  const S_KIV_AT& taken = scaffold->atom(2);
  ASSERT_EQ(2, taken.alsIndex);
  const S_ALS& got = (*scaffold->atomLists)[1];
  EXPECT_EQ(3, got.atom);
  EXPECT_EQ(EL_O, got.items[1].element);
  EXPECT_EQ(1, scaffold->atom(0).alsIndex);  // our own list is untouched
  EXPECT_EQ(1, sub->atom(1).alsIndex);       // so is the other's
}

TEST(AttachChemical, ListsOfReplacedAtomsGoAfterPerception) {
  // The scaffold's R atom with a list of R labels, taken over by a plain
  // oxygen and then by a list atom: after perception the merged atom has
  // the list of what took it over, or none.
  for (bool subHasList : {false, true}) {
    Chemical scaffold = smiles("NC[R1]");
    S_ALS rl;
    rl.atom = 3;
    rl.count = 2;
    rl.items[0].element = EL_R1;
    rl.items[1].element = EL_R1 + 1;
    scaffold->addALS(rl);
    S_ALS nl;  // a list of atom 0, behind the R atom's
    nl.atom = 1;
    nl.count = 1;
    nl.items[0].element = EL_N;
    scaffold->addALS(nl);
    scaffold->processChemical_new(false);
    ASSERT_EQ(1, scaffold->atom(2).alsIndex);
    ASSERT_EQ(2, scaffold->atom(0).alsIndex);
    Chemical sub = smiles("OC");
    if (subHasList) {
      S_ALS ol;
      ol.atom = 1;
      ol.count = 2;
      ol.items[0].element = EL_O;
      ol.items[1].element = EL_S;
      sub->addALS(ol);
      sub->processChemical_new(false);
    }
    attach(scaffold, {2}, sub, {0});
    ASSERT_EQ(4, scaffold->nAtoms());
    const S_KIV_AT& merged = scaffold->atom(2);
    EXPECT_EQ(EL_O, merged.element());
    EXPECT_FALSE(scaffold->isRgroup(&merged)) << subHasList;
    if (subHasList) {
      ASSERT_NE(0, merged.alsIndex);
      EXPECT_EQ(EL_S, (*scaffold->atomLists)[merged.alsIndex - 1].items[1].element);
    } else {
      EXPECT_EQ(0, merged.alsIndex);
    }
    ASSERT_NE(0, scaffold->atom(0).alsIndex);  // the nitrogen keeps its own
    EXPECT_EQ(EL_N, (*scaffold->atomLists)[scaffold->atom(0).alsIndex - 1].items[0].element);
  }
}

TEST(AttachChemical, BadPairsAndSelfJoinsAreSafe) {
  Chemical a = smiles("CC");
  Chemical b = smiles("OC");
  int bad[] = {7}, ok[] = {0};
  a->attachChemical(1, bad, ok, b.data(), false, true, false);
  EXPECT_EQ(4, a->nAtoms());  // the pair is skipped, the rest taken over
  EXPECT_EQ(2, a->nBonds());
  Chemical c = smiles("CO");
  int s[] = {1}, o[] = {0};
  c->attachChemical(1, s, o, c.data(), false, true, false);
  EXPECT_EQ(3, c->nAtoms());
  EXPECT_EQ(2, c->nBonds());
  EXPECT_EQ(KivString("CCO"), unique(c));
}

TEST(AttachChemical, LayoutOfASingleJoin) {
  Chemical scaffold = smiles("c1ccccc1[R1]");
  Chemical sub = smiles("OCCC");
  attach(scaffold, {6}, sub, {0}, true);
  ASSERT_EQ(10, scaffold->nAtoms());
  EXPECT_EQ(2, scaffold->dim());
  double sum = 0;
  for (int k = 0; k < scaffold->nBonds(); ++k) {
    const S_KIV_AT& p = scaffold->atom(scaffold->bond(k).atomA);
    const S_KIV_AT& q = scaffold->atom(scaffold->bond(k).atomB);
    sum += std::hypot(p.x - q.x, p.y - q.y);
  }
  EXPECT_NEAR(1.4, sum / scaffold->nBonds(), 0.15);
  for (int i = 0; i < scaffold->nAtoms(); ++i)
    for (int j = i + 1; j < scaffold->nAtoms(); ++j) {
      const S_KIV_AT& p = scaffold->atom(i);
      const S_KIV_AT& q = scaffold->atom(j);
      EXPECT_GE(std::hypot(p.x - q.x, p.y - q.y), 0.5) << i << " " << j;
    }
}

}  // namespace attachpoints_test
