// Tests of the selections: the extraction of marked atoms with every atom
// reference translated (bonds, cis/trans references, lists, texts, per-atom
// records, rings), the deletions, the graph walks, selection by expression
// and by pattern text, linkers as distance bonds, the renumbering of atoms
// and the topology query.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chem/fingerprints/chemeval.h"
#include "chem/model/chemdata.h"
#include "chem/model/selections.h"
#include "tests/chem/model/chemfixture.h"

namespace selections_test {

// ORs the bits in, so marks an atom already carries survive and repeated calls add up; Deletion
// relies on this to give some atoms the whole mask and others a part of it.
void markAtoms(Chemical& c, const std::vector<int>& atoms, uint32_t bits = AT_MARKED) {
  for (int i : atoms) c->atom(i).flags |= bits;
}

// Joins the symbols in atom index order without a separator, so one comparison checks both which
// atoms are left and their order. A two-letter symbol runs on: "FCCFCl" is five atoms.
std::string elements(const Chemical& c) {
  std::string out;
  for (int i = 0; i < c->nAtoms(); ++i)
    out += c->atom(i).common.atomName(c->atom(i).element(), false).c_str();
  return out;
}

// The unique form does not depend on atom order, so equal texts before and after a renumbering
// mean the same structure.
KivString unique(const Chemical& c) {
  return c->smiles(ChemicalData::str2smilesFlags("us"), -1);
}

// The bond joining atoms a and b, null when none.
const S_BO* bondOf(const Chemical& c, int a, int b) {
  // Tries both directions, since a bond may store its ends either way round. The result points
  // into the chemical's own bonds, so read it before anything rewrites them.
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_BO& o = c->bond(k);
    if ((o.atomA == a && o.atomB == b) || (o.atomA == b && o.atomB == a)) return &o;
  }
  return nullptr;
}

// ---- extraction ----

// C0-N1-O2-S3, atoms 1 to 3 selected by AT_MARKED, N1 with a query list.
Chemical marked() {
  // Each bond triple is first atom, second atom, type: {1, 2, 2} makes N1 and O2 double bonded,
  // which the extraction test checks as BT_DOUBLE.
  Chemical c = chemFrom({6, 7, 8, 16}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}});
  for (int i = 1; i < 4; ++i) c->atom(i).flags |= AT_MARKED;
  S_ALS list;
  // A list names its atom counted from 1, so 2 means index 1, the nitrogen. The atom's alsIndex
  // counts from 1 as well, and 0 there means no list.
  list.atom = 2;
  list.count = 1;
  list.items[0].element = 7;
  c->addALS(list);
  c->atom(1).alsIndex = 1;
  // A value other than 0, so that the extraction test can tell a field computed anew from one
  // copied along.
  c->atom(1).frag = 4;
  c->props.append(S_CHEM_PROP(KivString("id"), KivVariant(KivString("x1"))));
  return c;
}

// The arguments of aselection are the atom mask, whether to perceive again, whether to keep the
// properties, whether to work in place, and a bond mask, where 0 sets no limit. Atoms 1 to 3
// become 0 to 2, and bond C0-N1 goes because one of its ends was not selected.
TEST(AtomSelection, AtomsOfTheMaskWithTheirBonds) {
  Chemical c = marked();
  Chemical s = c->aselection(AT_MARKED, true, false, false, 0);
  ASSERT_FALSE(s.isNull());
  ASSERT_EQ(3, s->nAtoms());
  ASSERT_EQ(2, s->nBonds());
  EXPECT_EQ(7, s->atom(0).element());
  EXPECT_EQ(16, s->atom(2).element());
  EXPECT_EQ(0, s->bond(0).atomA);
  EXPECT_EQ(1, s->bond(0).atomB);
  EXPECT_EQ(BT_DOUBLE, s->bond(0).type);
  EXPECT_EQ(2, s->atom(1).nNbr);
  EXPECT_EQ(0, s->atom(0).frag);  // perceived fields start anew
  EXPECT_EQ(0, s->props.size());
  ASSERT_NE(nullptr, s->atomLists);
  ASSERT_EQ(1, s->atomLists->count);
  // N1 is now atom 0, so its list, counted from 1, moves from 2 to 1.
  EXPECT_EQ(1, (*s->atomLists)[0].atom);
  EXPECT_EQ(1, s->atom(0).alsIndex);
  EXPECT_EQ(4, c->nAtoms());
}

// The selection becomes C0, O2 and S3. Both bonds of N1 go with it, which leaves O2-S3 alone, and
// the query list goes too because its atom is not kept.
TEST(AtomSelection, ListOfAnUnselectedAtomStaysBehind) {
  Chemical c = marked();
  c->atom(1).flags &= ~AT_MARKED;
  c->atom(0).flags |= AT_MARKED;
  c->atom(2).alsIndex = 5;  // dangling: no such list
  Chemical s = c->aselection(AT_MARKED, false, true, false, 0);
  ASSERT_EQ(3, s->nAtoms());
  EXPECT_EQ(1, s->nBonds());
  EXPECT_TRUE(s->atomLists == nullptr || s->atomLists->count == 0);
  // Covers the dangling 5 as well: an index without a list must come out as 0, not be copied.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, s->atom(i).alsIndex) << i;
  EXPECT_EQ(1, s->props.size());
}

TEST(AtomSelection, InPlaceReplacesTheBodyAndKeepsItsProperties) {
  Chemical c = marked();
  Chemical s = c->aselection(AT_MARKED, true, true, true, 0);
  EXPECT_EQ(c.data(), s.data());
  // Both handles, c and s, now hold the same body, hence two references.
  EXPECT_EQ(2, c->refCount);
  ASSERT_EQ(3, c->nAtoms());
  EXPECT_EQ(2, c->nBonds());
  EXPECT_EQ(7, c->atom(0).element());
  // Neighbours are pointers into the atom block, so after the body is replaced they must point
  // into the new block and not the one it replaced.
  EXPECT_EQ(c->atoms->block + 1, c->atom(0).nbr[0]);
  EXPECT_EQ(1, c->props.size());
  // The deletions extract in place without keepProps: the SD properties of
  // the body must survive them.
  Chemical none = c->aselection(AT_APO, false, false, true, 0);
  EXPECT_EQ(0, c->nAtoms());
  EXPECT_EQ(0, c->nBonds());
  EXPECT_EQ(1, c->props.size());
}

// An empty selection still yields a body, not a null handle, whether or not perception runs on it.
// The new handle is that body's only owner, and the source keeps its three atoms.
TEST(AtomSelection, NoAtomSelectedGivesAnEmptyBody) {
  Chemical c = smiles("CCO");
  for (bool reperceive : {false, true}) {
    Chemical s = c->aselection(AT_MARKED, reperceive, true, false, 0);
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(0, s->nAtoms()) << reperceive;
    EXPECT_EQ(0, s->nBonds()) << reperceive;
    EXPECT_EQ(1, s->refCount);
  }
  EXPECT_EQ(3, c->nAtoms());
}

// All three ring atoms are selected and would bring three bonds; the bond mask lets only bond 1
// through. As no atom is dropped, the indices stay the same and the ends compare directly.
TEST(AtomSelection, BondMaskLimitsTheBonds) {
  Chemical c = smiles("C1CC1");
  markAtoms(c, {0, 1, 2});
  c->bond(1).flags |= BO_MARKED;
  Chemical s = c->aselection(AT_MARKED, false, false, false, BO_MARKED);
  ASSERT_EQ(3, s->nAtoms());
  ASSERT_EQ(1, s->nBonds());
  EXPECT_EQ(c->bond(1).atomA, s->bond(0).atomA);
  EXPECT_EQ(c->bond(1).atomB, s->bond(0).atomB);
}

TEST(AtomSelection, CisTransReferencesAreTranslatedOrDroppedTogether) {
  // Atoms: Cl0 . F1 / C2 = C3 / F4.
  struct Case {
    const char* what;
    std::vector<int> kept;
    int ref1, ref2;  // expected new indices of the two references, -1 none
  };
  // The SMILES numbers its atoms Cl0, F1, C2, C3, F4. Without Cl0 the rest shift down by one, so
  // F1 becomes 0 and F4 becomes 3. A configuration needs a reference on each side, so when one is
  // lost both become -1 and the cis/trans flags go.
  const Case cases[] = {
      {"both references kept, shifted by the missing atom", {1, 2, 3, 4}, 0, 3},
      {"one reference beyond the double bond left behind", {1, 2, 3}, -1, -1},
      {"the other reference left behind", {2, 3, 4}, -1, -1},
  };
  for (const Case& k : cases) {
    Chemical c = smiles("Cl.F/C=C/F");
    const S_BO* db = bondOf(c, 2, 3);
    ASSERT_NE(nullptr, db);
    ASSERT_TRUE(db->flags & (BO_CT_CIS | BO_CT_TRANS)) << "the fixture carries a configuration";
    ASSERT_TRUE((db->ctAt1 == 1 && db->ctAt2 == 4) || (db->ctAt1 == 4 && db->ctAt2 == 1));
    // The bond may name F1 as its first or its second reference; remembering which lets the
    // expected indices be swapped to match below.
    bool firstIsF1 = db->ctAt1 == 1;
    markAtoms(c, k.kept);
    Chemical s = c->aselection(AT_MARKED, false, false, false, 0);
    // With F1 kept, C2 follows it as atom 1; in the last case C2 is the first atom kept and
    // becomes 0. C3 is the next index either way.
    int a = k.kept[0] == 1 ? 1 : 0;  // new index of C2
    const S_BO* nb = bondOf(s, a, a + 1);
    ASSERT_NE(nullptr, nb) << k.what;
    if (k.ref1 < 0) {
      EXPECT_EQ(-1, nb->ctAt1) << k.what;
      EXPECT_EQ(-1, nb->ctAt2) << k.what;
      EXPECT_EQ(0u, nb->flags & (BO_CT_CIS | BO_CT_TRANS)) << k.what;
    } else {
      EXPECT_EQ(firstIsF1 ? k.ref1 : k.ref2, nb->ctAt1) << k.what;
      EXPECT_EQ(firstIsF1 ? k.ref2 : k.ref1, nb->ctAt2) << k.what;
      EXPECT_EQ(db->flags & (BO_CT_CIS | BO_CT_TRANS), nb->flags & (BO_CT_CIS | BO_CT_TRANS))
          << k.what;
    }
  }
}

// Three atoms of the ring form an open chain, in which perception cannot find aromaticity again.
// The bonds must keep their aromatic type and carry BO_WAS_AROMATIC to record where it came from.
TEST(AtomSelection, HalfABenzeneRingKeepsItsAromaticBondType) {
  Chemical c = smiles("c1ccccc1");
  markAtoms(c, {0, 1, 2});
  Chemical s = c->aselection(AT_MARKED, true, false, false, 0);
  ASSERT_EQ(3, s->nAtoms());
  ASSERT_EQ(2, s->nBonds());
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(BT_AROMATIC, s->bond(k).type) << k;
    EXPECT_TRUE(s->bond(k).flags & BO_WAS_AROMATIC) << k;
  }
  EXPECT_EQ(0u, s->atom(0).flags & AT_VISITED);
}

// Keeping O2 and N3 leaves "two" with one anchor, old atom 2, now 0. "plain" has no anchor and
// "lost" has only C1, so neither comes along.
TEST(AtomSelection, TextsFollowTheirKeptAtoms) {
  Chemical c = smiles("CCO.N");
  S_TEXT_ENTRY two, none, lost;
  two.text = KivString("two");
  two.atoms.append(0);
  two.atoms.append(2);
  none.text = KivString("plain");
  lost.text = KivString("lost");
  lost.atoms.append(1);
  c->addText(two);
  c->addText(none);
  c->addText(lost);
  markAtoms(c, {2, 3});
  for (bool inPlace : {false, true}) {
    // The in-place pass works on a copy because c's own list is checked after the loop; that check
    // also shows that translating the copy's anchors did not write through to c.
    Chemical src = inPlace ? c.makeCopy() : c;
    Chemical s = src->aselection(AT_MARKED, false, false, inPlace, 0);
    ASSERT_NE(nullptr, s->texts) << inPlace;
    ASSERT_EQ(1, s->texts->count) << "only the anchored text with a kept atom";
    const S_TEXT_ENTRY& t = (*s->texts)[0];
    EXPECT_STREQ("two", t.text.c_str());
    ASSERT_EQ(1, t.atoms.size());
    EXPECT_EQ(0, t.atoms[0]);  // O2 is the first atom kept
  }
  ASSERT_EQ(2, (*c->texts)[0].atoms.size());  // the source keeps its list
  EXPECT_EQ(2, (*c->texts)[0].atoms[1]);
}

TEST(AtomSelection, PerAtomRecordsFollowTheirAtoms) {
  Chemical c = smiles("CCON");
  for (int i = 0; i < 3; ++i) {  // N3 has no record: a zero one goes with it
    S_KIV_AT_EX ex;
    ex.words[0] = uint32_t(10 + i);
    c->atomEx.append(ex);
    S_KIV_AT_KR kr;
    kr.bytes[0] = uint8_t(20 + i);
    c->atomKr.append(kr);
  }
  markAtoms(c, {1, 3});
  Chemical s = c->aselection(AT_MARKED, true, false, false, 0);
  // The result has one record for each atom kept: C1 brings 11 and 21, and N3, for which the
  // source had no record, gets zeros.
  ASSERT_EQ(2, s->atomEx.size());
  ASSERT_EQ(2, s->atomKr.size());
  EXPECT_EQ(11u, s->atomEx[0].words[0]);
  EXPECT_EQ(0u, s->atomEx[1].words[0]);
  EXPECT_EQ(21, s->atomKr[0].bytes[0]);
  EXPECT_EQ(0, s->atomKr[1].bytes[0]);
}

TEST(AtomSelection, RingsWithoutPerceptionHoldOnlyKeptAtoms) {
  struct Case {
    const char* what;
    std::vector<int> kept;
    int rings;
  };
  // Atoms 0 and 1 are the chain and 2 to 7 the ring. Perception is off, so the stored ring must be
  // translated, 2..7 to 0..5, and a ring that loses an atom must go as a whole.
  const Case cases[] = {
      {"the whole ring, renumbered", {2, 3, 4, 5, 6, 7}, 1},
      {"half the ring", {2, 3, 4}, 0},
      {"the chain and the ring", {0, 1, 2, 3, 4, 5, 6, 7}, 1},
  };
  for (const Case& k : cases) {
    for (bool inPlace : {false, true}) {
      // Built anew for each pass, since the in-place form changes it.
      Chemical c = smiles("CC.C1CCCCC1");
      ASSERT_EQ(1, c->rings.size());
      markAtoms(c, k.kept);
      Chemical s = c->aselection(AT_MARKED, false, false, inPlace, 0);
      ASSERT_EQ(k.rings, s->rings.size()) << k.what << " " << inPlace;
      for (int r = 0; r < s->rings.size(); ++r) {
        ASSERT_EQ(6, s->rings[r].size());
        for (int a = 0; a < 6; ++a) EXPECT_LT(int(s->rings[r][a]), s->nAtoms()) << k.what;
      }
      // The count of six-membered rings must follow the ring list, as nothing recomputes it
      // through perception here.
      EXPECT_EQ(k.rings, int(s->nRings6)) << k.what << " " << inPlace;
    }
  }
}

TEST(AtomSelection, BondSelectionTakesTheAtomsOfTheMarkedBonds) {
  Chemical c = smiles("CCOC");
  c->bond(1).flags |= BO_MARKED;  // C1-O2
  Chemical s = c->bselection(BO_MARKED, true, false);
  EXPECT_EQ("CO", elements(s));
  EXPECT_EQ(1, s->nBonds());
  EXPECT_EQ(4, c->nAtoms());
}

TEST(AtomSelection, MarksBetweenAtomsAndBonds) {
  Chemical c = smiles("CCOC");
  c->bond(2).flags |= 0x400;  // cleared: its atoms are not both marked
  markAtoms(c, {0, 1, 2});
  // Sets the target bits on a bond only when both its atoms are marked and clears them otherwise:
  // bonds 0 and 1 qualify, while bond 2 ends at the unmarked C3.
  c->asel2bsel(AT_MARKED, 0x400);
  EXPECT_TRUE(c->bond(0).flags & 0x400);
  EXPECT_TRUE(c->bond(1).flags & 0x400);
  EXPECT_FALSE(c->bond(2).flags & 0x400);
  c->atom(3).flags |= 0x800;  // cleared first
  c->bond(0).flags |= BO_MARKED;
  // The other direction: an atom is marked when a marked bond ends at it, here atoms 0 and 1 of
  // bond 0.
  c->bsel2asel(BO_MARKED, 0x800);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(i < 2, (c->atom(i).flags & 0x800) != 0) << i;
}

// ---- deletions ----

TEST(Deletion, AtomsCarryingTheWholeMask) {
  const uint32_t both = AT_MARKED | 0x400;
  struct Case {
    const char* what;
    const char* smiles;
    std::vector<int> full, partial;
    const char* left;
    int bonds;
  };
  // Full atoms carry both bits and are deleted; partial ones carry only AT_MARKED and must stay.
  // Taking the middle of propane removes both bonds, since each loses an end.
  const Case cases[] = {
      {"no atom carries the whole mask", "CCC", {}, {0, 1}, "CCC", 2},
      {"the middle of propane", "CCC", {1}, {}, "CC", 0},
      {"one end, a partly marked atom stays", "CCO", {2}, {0}, "CC", 1},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    c->props.append(S_CHEM_PROP(KivString("id"), KivVariant(KivString("m1"))));
    markAtoms(c, k.full, both);
    markAtoms(c, k.partial, AT_MARKED);
    c->delete_aselection(both);
    EXPECT_EQ(k.left, elements(c)) << k.what;
    EXPECT_EQ(k.bonds, c->nBonds()) << k.what;
    EXPECT_EQ(1, c->props.size()) << k.what;
    // With nothing deleted the partial marks are still set and the middle atom has two neighbours,
    // so the checks below would not hold.
    if (k.full.empty()) continue;
    for (int i = 0; i < c->nAtoms(); ++i) {
      // A deletion also clears the mask bits on the atoms that remain, including the partly marked
      // C0 of the last case.
      EXPECT_EQ(0u, c->atom(i).flags & both) << k.what << " " << i;
      EXPECT_EQ(c->nBonds() ? 1 : 0, c->atom(i).nNbr) << k.what << " " << i;
    }
  }
  Chemical c = smiles("CC");
  // Every atom carries all the bits of an empty mask, so without a special case for 0 the whole
  // molecule would be deleted.
  c->delete_aselection(0);
  EXPECT_EQ(2, c->nAtoms()) << "an empty mask deletes nothing";
}

TEST(Deletion, BondsAndTheAtomsTheyLeaveAlone) {
  struct Case {
    const char* what;
    const char* smiles;
    std::vector<int> bonds;
    bool removeAtoms, keepApo;
    int apoAtom;  // -1 none
    const char* left;
    int bondsLeft;
  };
  // With removeAtoms, an atom goes only if this call took its last bond: the O of "CC.O" had none
  // before and stays. keepApo spares such an atom when its apoMark is set.
  const Case cases[] = {
      {"the only bond of ethane", "CC", {0}, true, false, -1, "", 0},
      {"an atom without bonds before stays", "CC.O", {0}, true, false, -1, "O", 0},
      {"atoms kept without removeAtoms", "CC", {0}, false, false, -1, "CC", 0},
      {"the middle bond of butane", "CCCN", {1}, true, false, -1, "CCCN", 2},
      {"the end bond takes the lone atom", "CCCN", {2}, true, false, -1, "CCC", 2},
      {"an attachment atom stays with keepApo", "CCCN", {2}, true, true, 3, "CCCN", 2},
      {"an attachment atom goes without keepApo", "CCCN", {2}, true, false, 3, "CCC", 2},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    for (int b : k.bonds) c->bond(b).flags |= BO_MARKED;
    if (k.apoAtom >= 0) c->atom(k.apoAtom).apoMark = 1;
    // A text cached from the old structure must be dropped by the deletion, or it would describe
    // bonds that are gone.
    c->storedText1 = KivString("cached");
    EXPECT_EQ(int(k.bonds.size()), c->delete_bselection(BO_MARKED, k.removeAtoms, k.keepApo))
        << k.what;
    EXPECT_EQ(k.left, elements(c)) << k.what;
    EXPECT_EQ(k.bondsLeft, c->nBonds()) << k.what;
    EXPECT_TRUE(c->storedText1.isEmpty()) << k.what;
    int sum = 0;
    for (int i = 0; i < c->nAtoms(); ++i) {
      sum += c->atom(i).nNbr;
      EXPECT_EQ(0u, c->atom(i).flags & AT_VISITED) << k.what;
    }
    // Each bond counts once at both its ends. Butane cut in the middle has four atoms with one
    // neighbour each, 4 = 2 * 2 bonds.
    EXPECT_EQ(2 * c->nBonds(), sum) << k.what << ": neighbours follow the bonds";
  }
}

TEST(Deletion, RemainingBondsKeepTheirOrder) {
  Chemical c = smiles("CCNOS");
  c->bond(1).flags |= BO_MARKED;
  ASSERT_EQ(1, c->delete_bselection(BO_MARKED, false, false));
  // Bonds 0-1, 2-3 and 3-4 remain and must close up in place; filling the gap with the last bond
  // would give first atoms 0, 3, 2.
  ASSERT_EQ(3, c->nBonds());
  EXPECT_EQ(0, c->bond(0).atomA);
  EXPECT_EQ(2, c->bond(1).atomA);
  EXPECT_EQ(3, c->bond(2).atomA);
}

TEST(Deletion, BondsMatchedByAPattern) {
  Chemical c = smiles("CCO");
  // A null pattern matches nothing and deletes nothing, so the call returns 0.
  EXPECT_EQ(0, c->delete_bselection(Chemical()));
  EXPECT_EQ(3, c->nAtoms());
  c->bond(0).flags |= BO_MARKED;  // an old mark is not deleted with the match
  EXPECT_EQ(0, c->delete_bselection(smiles("CN")));
  EXPECT_EQ(2, c->nBonds());
  // The match is C1-O2. The oxygen is left without bonds and goes too, while C0-C1 stays despite
  // the mark it carried earlier.
  EXPECT_EQ(1, c->delete_bselection(smiles("CO")));
  EXPECT_EQ("CC", elements(c));
  EXPECT_EQ(1, c->nBonds());
}

TEST(Deletion, AtomsOfABitSet) {
  Chemical c = smiles("CCNO");
  c->deleteSelection(KivBitSet(4));
  EXPECT_EQ(4, c->nAtoms()) << "an empty set deletes nothing";
  KivBitSet doomed(4);
  doomed.setBit(1);
  doomed.setBit(3);
  c->deleteSelection(doomed);
  EXPECT_EQ("CN", elements(c));
  // Atoms 1 and 3 go, and each of the three bonds ends at one of them.
  EXPECT_EQ(0, c->nBonds());
}

// ---- walks ----

// The walk as a plain recursion: the order the iterative one must keep.
void reference(ChemicalData* c, S_KIV_AT* a, unsigned allow, unsigned mark, S_BO** m,
               unsigned bondMask, int depth, int maxDepth, std::vector<int>& out) {
  // Depth counts bonds from the start, and the limit itself is included: a limit of 0 still visits
  // the start atom.
  if (depth > maxDepth) return;
  a->flags |= mark;
  out.push_back(c->atomIndex(a));
  for (int k = 0; k < a->nNbr; ++k) {
    S_KIV_AT* nb = a->nbr[k];
    // An allow mask of 0 admits every atom. The mark doubles as the visited test, so an atom is
    // listed once. The start atom is never tested against allow, which is why atom 0 appears in
    // the allowed-atoms case.
    if ((allow && !(nb->flags & allow)) || (nb->flags & mark)) continue;
    S_BO* b = m[c->atomIndex(nb) * c->nAtoms() + c->atomIndex(a)];
    if (bondMask && !(b->flags & bondMask)) continue;
    reference(c, nb, allow, mark, m, bondMask, depth + 1, maxDepth, out);
  }
}

TEST(Walks, DepthFirstOrderDepthAndBonds) {
  // 0 - 1 - 2 - 3, 4 on 1, 5 on 2.
  Chemical c = chemFrom({6, 6, 6, 6, 8, 7}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {1, 4, 1}, {2, 5, 1}});
  // A square table of bond pointers, one row and one column per atom. Since it holds pointers,
  // bond flags set later are seen through it. The caller owns it and releases it with free.
  S_BO** matrix = c->calc_bomt();
  ASSERT_NE(nullptr, matrix);
  struct Case {
    const char* what;
    unsigned allow;
    std::vector<int> allowed;
    unsigned bondMask;
    std::vector<int> bondsMarked;
    int maxDepth;
    std::vector<int> order;
  };
  // The order follows each atom's neighbour list, not the order the bonds were given: atom 4 comes
  // before 2, although 1-2 was listed before 1-4. Two bonds deep, atoms 3 and 5 are out of reach
  // at depth 3.
  const Case cases[] = {
      {"everything in neighbour order", 0, {}, 0, {}, 100, {0, 1, 4, 2, 5, 3}},
      {"two bonds deep", 0, {}, 0, {}, 2, {0, 1, 4, 2}},
      {"the start only", 0, {}, 0, {}, 0, {0}},
      {"through allowed atoms", AT_MARKED, {1, 4}, 0, {}, 100, {0, 1, 4}},
      {"through marked bonds", 0, {}, BO_MARKED, {0, 1, 4}, 100, {0, 1, 2, 5}},
  };
  for (const Case& k : cases) {
    // Both walks leave their marks behind, and a mark blocks an atom, so each case has to start
    // from clean flags.
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags = 0;
    for (int b = 0; b < c->nBonds(); ++b) c->bond(b).flags = 0;
    markAtoms(c, k.allowed);
    for (int b : k.bondsMarked) c->bond(b).flags |= BO_MARKED;
    std::vector<int> expected;
    // Uses the mark 0x200 while DFS uses 0x100, so the first walk does not block the second. The
    // table's order is checked against the recursion, then DFS against the table.
    reference(c.data(), &c->atom(0), k.allow, 0x200, matrix, k.bondMask, 0, k.maxDepth, expected);
    EXPECT_EQ(expected, k.order) << k.what;
    GVector<S_KIV_AT*> out;
    int n = c->DFS(c->nAtoms(), &c->atom(0), k.allow, 0x100, &out, matrix, k.bondMask, 0,
                   k.maxDepth);
    ASSERT_EQ(int(k.order.size()), n) << k.what;
    ASSERT_EQ(n, out.size()) << k.what;
    for (int i = 0; i < n; ++i) EXPECT_EQ(k.order[i], c->atomIndex(out[i])) << k.what << " " << i;
    int marks = 0;
    for (int i = 0; i < c->nAtoms(); ++i) marks += (c->atom(i).flags & 0x100) != 0;
    EXPECT_EQ(n, marks) << k.what;
  }
  free(matrix);
  // The starting depth 3 is already past the limit 2, so nothing is visited. Without a bond mask
  // the matrix may be null, and so may the output list.
  EXPECT_EQ(0, c->DFS(c->nAtoms(), &c->atom(0), 0, 0x100, nullptr, nullptr, 0, 3, 2));
}

TEST(Walks, LongChainDoesNotExhaustTheStack) {
  const int n = 65535;  // the most atoms a bond can name
  ChemicalData* d = new ChemicalData();
  Chemical c(d);
  S_KIV_AT a;
  a.common.element = EL_C;
  for (int i = 0; i < n; ++i) d->addAtom(a);
  for (int i = 0; i + 1 < n; ++i) d->addBond(S_BO(i, i + 1, BT_SINGLE));
  // Computed once after all the bonds are in, because the walks go by the atoms' neighbours.
  d->calcConnectivity(0);
  EXPECT_EQ(n, c->selectFromAtom(&c->atom(0), 0, 0x100));
  // Starts from the other end with a different mark, since the first walk left 0x100 on every
  // atom. The far end is n - 1 bonds away, within the limit n.
  EXPECT_EQ(n, c->DFS(n, &c->atom(n - 1), 0, 0x200, nullptr, nullptr, 0, 0, n));
}

// ---- selection by expression and by text ----

// An evaluator that knows one function, El(), the element of the atom.
class ElementEval : public AtomChemEval {
public:
  // Called while the expression is read: the index returned here is the one funcI receives for
  // each atom, and the type tells the parser what the call yields. Names other than El go to the
  // base class.
  int funcHash(const KivString& name, int, KivVariantType& type) override {
    if (name == KivString("El")) {
      type = KV_Int;
      return 0;
    }
    return AtomChemEval::funcHash(name, 0, type);
  }
  KivVariant funcI(int index, const KivVariantVector&) const override {
    // Index 0 is the one funcHash gave to El. Without a current atom the result is an empty
    // variant.
    if (index == 0 && atom) return KivVariant(int(atom->element()));
    return KivVariant();
  }
};

TEST(ExpressionSelection, MarksTheAtomsWhoseExpressionHolds) {
  ElementEval oxygen;
  ASSERT_TRUE(oxygen.setExpression("El() == 8")) << oxygen.errorText.c_str();
  struct Case {
    const char* what;
    bool add;
    std::vector<int> before;
    std::vector<int> after;
  };
  // The oxygens of CCOCO are atoms 2 and 4. Atom 0 is marked beforehand and survives only when the
  // call adds to the selection.
  const Case cases[] = {
      {"replace the selection", false, {0}, {2, 4}},
      {"add to the selection", true, {0}, {0, 2, 4}},
  };
  for (const Case& k : cases) {
    Chemical c = smiles("CCOCO");
    markAtoms(c, k.before);
    c->set_atms(AT_MARKED, &oxygen, k.add);
    std::vector<int> got;
    for (int i = 0; i < c->nAtoms(); ++i)
      if (c->atom(i).flags & AT_MARKED) got.push_back(i);
    EXPECT_EQ(k.after, got) << k.what;
  }
  Chemical c = smiles("CCOCO");
  markAtoms(c, {0, 1, 2, 3, 4});
  // Clears the bits only where the expression holds, so the carbons stay marked.
  c->clear_atms(AT_MARKED, &oxygen);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(c->atom(i).element() != EL_O, (c->atom(i).flags & AT_MARKED) != 0) << i;
}

TEST(ExpressionSelection, AnUnknownNameSelectsNothing) {
  AtomChemEval eval;
  EXPECT_FALSE(eval.setExpression("Weight() > 12"));
  EXPECT_NE(nullptr, strstr(eval.errorText.c_str(), "unknown identifier 'Weight'")) << eval.errorText.c_str();
  Chemical c = smiles("CCO");
  markAtoms(c, {1});
  // The expression failed to read, so no atom meets it; the call still replaces the selection,
  // which takes away the old mark on atom 1.
  c->set_atms(AT_MARKED, &eval, false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0u, c->atom(i).flags & AT_MARKED) << i;
  // The atom functions select: the heavier atom only.
  AtomChemEval heavy;
  // Carbon weighs about 12.01 and oxygen about 16.00, so 13 separates them and only atom 2 is
  // selected.
  ASSERT_TRUE(heavy.setExpression("Mass > 13")) << heavy.errorText.c_str();
  c->set_atms(AT_MARKED, &heavy, false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i == 2, (c->atom(i).flags & AT_MARKED) != 0) << i;
}

TEST(TextSelection, AtomsThePatternMatches) {
  struct Case {
    const char* pattern;
    std::vector<int> atoms;
  };
  const Case cases[] = {
      {"c1ccccc1", {1, 2, 3, 4, 5, 6}},
      {"O", {0}},
      {"N", {}},
      {"C(", {}},  // does not read: nothing selected
  };
  for (const Case& k : cases) {
    Chemical c = smiles("Oc1ccccc1");
    c->atom(0).flags |= AT_MARKED;  // cleared first
    // The matches come back as a bit set with one bit per atom and also stay as AT_MARKED on the
    // chemical. A pattern that does not read gives a set of full size with no bit on, and old
    // marks are cleared even then.
    KivBitSet bits = c->selstr2bitset(KivString(k.pattern));
    ASSERT_EQ(c->nAtoms(), bits.size()) << k.pattern;
    GVector<int> set = bitset2vector(bits);
    ASSERT_EQ(int(k.atoms.size()), set.size()) << k.pattern;
    for (int i = 0; i < set.size(); ++i) EXPECT_EQ(k.atoms[i], set[i]) << k.pattern;
    for (int i = 0; i < c->nAtoms(); ++i)
      EXPECT_EQ(bits[i], (c->atom(i).flags & AT_MARKED) != 0) << k.pattern << ": marks stay";
  }
  EXPECT_EQ(0, bitset2vector(KivBitSet()).size());
}

// ---- linkers as distance bonds ----

TEST(DistanceBonds, MarkedLinkerBecomesARange) {
  // N0-C1-C2-C3-C4-O5, the linker C1..C4 marked: ends C1 and C4, 3 bonds apart.
  Chemical c = smiles("NCCCCO");
  markAtoms(c, {1, 2, 3, 4});
  ASSERT_TRUE(c->aselection2distanceBonds(AT_MARKED));
  // The inner atoms C2 and C3 go; the two ends stay because each is bonded to an atom outside the
  // linker. Old C4 and O5 become atoms 2 and 3.
  EXPECT_EQ("NCCO", elements(c));
  ASSERT_EQ(3, c->nBonds());
  const S_BO* d = bondOf(c, 1, 2);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(BT_DISTANCE, d->type);
  // The ends were 3 bonds apart, and the range allows one bond less or more: 2 to 4.
  EXPECT_EQ(2, d->dist[0]);
  EXPECT_EQ(4, d->dist[1]);
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(0u, c->atom(i).flags & AT_MARKED) << i;

  // Adjacent ends: the lower bound stays 1.
  Chemical e = smiles("NCCO");
  markAtoms(e, {1, 2});
  ASSERT_TRUE(e->aselection2distanceBonds(AT_MARKED));
  const S_BO* short1 = nullptr;
  for (int k = 0; k < e->nBonds(); ++k)
    if (e->bond(k).type == BT_DISTANCE) short1 = &e->bond(k);
  ASSERT_NE(nullptr, short1);
  EXPECT_EQ(1, short1->atomA);
  EXPECT_EQ(2, short1->atomB);
  EXPECT_EQ(1, short1->dist[0]);
  EXPECT_EQ(2, short1->dist[1]);
}

// Only C1 touches an atom outside the selection, and a distance bond needs two ends. The call
// returns false and leaves atoms, bonds and marks as they were.
TEST(DistanceBonds, OneAttachmentAtomChangesNothing) {
  Chemical c = smiles("NCCC");
  markAtoms(c, {1, 2, 3});
  EXPECT_FALSE(c->aselection2distanceBonds(AT_MARKED));
  EXPECT_EQ("NCCC", elements(c));
  EXPECT_EQ(3, c->nBonds());
  for (int i = 1; i < 4; ++i) EXPECT_NE(0u, c->atom(i).flags & AT_MARKED) << i;
}

// ---- atom order ----

TEST(AtomOrder, EveryAtomReferenceFollowsTheNewOrder) {
  // Cl0 . F1 / C2 = C3 / F4, reversed.
  Chemical c = smiles("Cl.F/C=C/F");
  GVector<int> to;
  // Reversal sends atom i to 4 - i and is its own inverse, so the vector reads the same as old to
  // new or new to old.
  for (int i : {4, 3, 2, 1, 0}) to.append(i);
  S_ALS list;
  list.atom = 1;  // Cl0
  list.count = 1;
  list.items[0].element = 17;
  c->addALS(list);
  S_TEXT_ENTRY site;
  site.atoms.append(0);
  site.atoms.append(3);
  c->addText(site);
  for (int i = 0; i < 5; ++i) {
    S_KIV_AT_EX ex;
    ex.words[0] = uint32_t(100 + i);
    c->atomEx.append(ex);
    S_KIV_AT_KR kr;
    kr.bytes[0] = uint8_t(i);
    c->atomKr.append(kr);
  }
  const S_BO* db = bondOf(c, 2, 3);
  ASSERT_NE(nullptr, db);
  // Copied out before the reordering, because db points into the bonds that the call rewrites.
  uint32_t config = db->flags & (BO_CT_CIS | BO_CT_TRANS);
  ASSERT_NE(0u, config);
  c->setNewAtomOrder(&to);
  EXPECT_EQ("FCCFCl", elements(c));
  // Cl0 moves to index 4, which is 5 in the list's count from 1. The text's anchors count from 0,
  // so 0 and 3 become 4 and 1.
  EXPECT_EQ(5, (*c->atomLists)[0].atom);
  EXPECT_EQ(17, c->atom(4).element());
  ASSERT_EQ(2, (*c->texts)[0].atoms.size());
  EXPECT_EQ(4, (*c->texts)[0].atoms[0]);
  EXPECT_EQ(1, (*c->texts)[0].atoms[1]);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(uint32_t(100 + 4 - i), c->atomEx[i].words[0]) << i;
    EXPECT_EQ(4 - i, c->atomKr[i].bytes[0]) << i;
  }
  const S_BO* nb = bondOf(c, 1, 2);
  ASSERT_NE(nullptr, nb);
  EXPECT_EQ(BT_DOUBLE, nb->type);
  EXPECT_EQ(config, nb->flags & (BO_CT_CIS | BO_CT_TRANS));
  ASSERT_GE(nb->ctAt1, 0);
  ASSERT_GE(nb->ctAt2, 0);
  // Both references must still name the fluorines, now atoms 0 and 3, one on each side of the
  // double bond.
  EXPECT_EQ(9, c->atom(nb->ctAt1).element());
  EXPECT_EQ(9, c->atom(nb->ctAt2).element());
  EXPECT_NE(nb->ctAt1, nb->ctAt2);
  // ctAt1 is on atomA's side.
  EXPECT_TRUE(c->atom(nb->atomA).isConnectedTo(&c->atom(nb->ctAt1)));
}

TEST(AtomOrder, VectorsThatAreNoPermutationChangeNothing) {
  struct Case {
    const char* what;
    std::vector<int> order;
  };
  // An order must name each index from 0 to 2 exactly once. Anything else, a null pointer
  // included, is ignored as a whole, so no atom is lost or doubled.
  const Case cases[] = {
      {"too short", {1, 0}},
      {"too long", {0, 1, 2, 3}},
      {"repeated index", {0, 0, 1}},
      {"index out of range", {0, 1, 3}},
      {"negative index", {-1, 0, 1}},
  };
  for (const Case& k : cases) {
    Chemical c = smiles("CNO");
    GVector<int> order;
    for (int i : k.order) order.append(i);
    c->setNewAtomOrder(&order);
    EXPECT_EQ("CNO", elements(c)) << k.what;
  }
  Chemical c = smiles("CNO");
  c->setNewAtomOrder(nullptr);
  EXPECT_EQ("CNO", elements(c));
}

TEST(AtomOrder, ExplicitHydrogensGoLastInReverse) {
  // H0-C1-H2-O3 as drawn: the x coordinates tell the atoms apart.
  Chemical c = chemFrom({EL_H, EL_C, EL_H, EL_O}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}});
  for (int i = 0; i < 4; ++i) c->atom(i).x = float(i);
  c->reorderExplicitHydrogens();
  ASSERT_EQ("COHH", elements(c));
  // Each x is the atom's old index: the heavy atoms 1 and 3 come first in their old order, then
  // the hydrogens 2 and 0 in reverse.
  const float expected[] = {1, 3, 2, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], c->atom(i).x) << i;
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_BO& b = c->bond(k);
    EXPECT_TRUE(b.atomA == 0 || b.atomB == 0) << "every bond still ends at the carbon";
  }
}

TEST(AtomOrder, NewOrdersKeepTheStructure) {
  // The texts cover an aromatic ring, a cis/trans bond and a stereocentre, whose descriptions
  // refer to other atoms and would change if a renumbering missed one of them.
  for (const char* text : {"CC(=O)Nc1ccc(O)cc1", "F/C=C/Cl", "C[C@H](N)C(=O)O"}) {
    Chemical c = smiles(text);
    KivString before = unique(c);
    c->randomizeAtomOrder();
    EXPECT_STREQ(before.c_str(), unique(c).c_str()) << text;
    c->setUniqueAtomOrder();
    EXPECT_STREQ(before.c_str(), unique(c).c_str()) << text;
  }
}

TEST(AtomOrder, UniqueOrderIsTheSameFromAnyStart) {
  // The same molecule written from two different ends, so the atoms start in different orders.
  Chemical a = smiles("OCC(N)c1ccccc1");
  Chemical b = smiles("c1ccc(cc1)C(N)CO");
  a->setUniqueAtomOrder();
  b->setUniqueAtomOrder();
  EXPECT_EQ(elements(a), elements(b));
  ASSERT_EQ(a->nBonds(), b->nBonds());
  for (int i = 0; i < a->nAtoms(); ++i) EXPECT_EQ(a->atom(i).nNbr, b->atom(i).nNbr) << i;
  a->assignCIP(2, nullptr, 0);
  // Neighbouring ranks may be equal, so the check asks only that they never fall.
  for (int i = 1; i < a->nAtoms(); ++i)
    EXPECT_LE(a->atom(i - 1).cipRank, a->atom(i).cipRank) << "ascending rank at " << i;
}

// ---- topology query ----

TEST(Topology, LevelsBecomeQueryAtomsAndBonds) {
  EXPECT_TRUE(Chemical().asTopology().isNull());
  // O0=C1-c2ccccc2 (atoms 2 to 7), N8.
  Chemical c = smiles("O=Cc1ccccc1.N");
  // One atom for each level: exact keeps the element, the other three turn it into EL_ANY. The
  // hybridisation level also asks for the atom's hybridisation and the substitution level for its
  // number of neighbours.
  markAtoms(c, {0}, AT_TOPO_EXACT);
  markAtoms(c, {1}, AT_TOPO_HYB);
  markAtoms(c, {2}, AT_TOPO_SUBST);
  markAtoms(c, {3}, AT_TOPO_ANY);
  const S_BO* co = bondOf(c, 0, 1);
  const S_BO* chain = bondOf(c, 1, 2);
  const S_BO* ring = bondOf(c, 2, 3);
  ASSERT_TRUE(co && chain && ring);
  const_cast<S_BO*>(co)->flags |= BO_TOPO_EXACT;
  const_cast<S_BO*>(chain)->flags |= BO_TOPO_ANY_CHAIN;
  const_cast<S_BO*>(ring)->flags |= BO_TOPO_ANY;
  int carbonylHyb = c->atom(1).hyb;
  Chemical t = c.asTopology();
  ASSERT_EQ(4, t->nAtoms());  // the unmarked atoms stay behind
  EXPECT_EQ(EL_O, t->atom(0).element());
  EXPECT_EQ(EL_ANY, t->atom(1).element());
  EXPECT_EQ(carbonylHyb, int(t->atom(1).common.hybQuery));
  EXPECT_EQ(EL_ANY, t->atom(2).element());
  // In the source atom 2 has three neighbours, 1, 3 and 7, but 7 is unmarked and left out, so the
  // query counts two.
  EXPECT_EQ(2, t->atom(2).common.subst);  // its neighbours in the query
  EXPECT_EQ(0u, t->atom(2).flags & AT_AROMATIC);
  EXPECT_EQ(EL_ANY, t->atom(3).element());
  const S_BO* tco = bondOf(t, 0, 1);
  const S_BO* tchain = bondOf(t, 1, 2);
  const S_BO* tring = bondOf(t, 2, 3);
  ASSERT_TRUE(tco && tchain && tring);
  EXPECT_EQ(BT_DOUBLE, tco->type);
  EXPECT_EQ(BT_ANY, tchain->type);
  // The chain level keeps a condition on the bond's topology, while the plain any level leaves it
  // at 0.
  EXPECT_EQ(2, tchain->topology);
  EXPECT_EQ(BT_ANY, tring->type);
  EXPECT_EQ(0u, tring->flags & BO_AROMATIC);
  EXPECT_EQ(0, tring->topology);
  EXPECT_EQ(9, c->nAtoms());
}

// ---- colours and chemical vectors ----

TEST(AtomColours, ClearColorsEmptiesTheListAndLeavesAMissingOneMissing) {
  Chemical c = chemFrom({6, 7, 8}, {{0, 1, 1}, {1, 2, 1}});
  c->clearColors();
  EXPECT_TRUE(c->atomKr.isNull());
  S_KIV_AT_KR red;
  red.bytes[0] = 255;
  for (int i = 0; i < 3; ++i) c->atomKr.append(red);
  // A copy shares the list: clearing one chemical leaves the other's.
  ChemicalData copy(*c.data());
  // Must let go of the shared list rather than empty it in place, or the copy would lose its three
  // colours too. The cleared list is empty but not null, unlike one that never existed.
  c->clearColors();
  EXPECT_FALSE(c->atomKr.isNull());
  EXPECT_EQ(c->atomKr.size(), 0);
  ASSERT_EQ(copy.atomKr.size(), 3);
  EXPECT_EQ(copy.atomKr[0].bytes[0], 255);
}

TEST(ChemicalVectors, AppendSharesTheHandlesInOrder) {
  GVector<Chemical> none;
  none.append(GVector<Chemical>());
  EXPECT_TRUE(none.isNull()) << "an empty vector appended leaves a null one null";
  GVector<Chemical> a, b;
  a.append(chemFrom({6}, {}));
  b.append(chemFrom({7}, {}));
  b.append(Chemical());
  // Taken before the append so that the check is on the increase: one more handle on the same
  // body, not a copy of the chemical.
  const int before = b[0]->refCount;
  a.append(b);
  ASSERT_EQ(a.size(), 3);
  EXPECT_EQ(a[1].data(), b[0].data());
  EXPECT_TRUE(a[2].isNull());
  EXPECT_EQ(b[0]->refCount, before + 1);
  // Appending a vector to itself must read only the three elements it had at the start, even as it
  // grows. Element 4 then repeats element 1, the handle that came from b[0].
  a.append(a);
  ASSERT_EQ(a.size(), 6);
  EXPECT_EQ(a[4].data(), b[0].data());
}

}  // namespace selections_test
