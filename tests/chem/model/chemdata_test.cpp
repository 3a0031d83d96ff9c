// Tests of the chemical records and the body's life cycle: handle sharing
// and release, deep copies, the dimension, property lookup, bond and atom
// appending across array growth, merging bodies and query-part merging.
#include "chem/model/chemdata.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/chem/model/chemfixture.h"

namespace chemdata_test {

// A component chemical held by body d: its count shows whether d lives.
Chemical witnessIn(ChemicalData* d) {
  // w is one reference and the entry in d->components is the second. The count is therefore 2
  // while d lives and falls to 1 once d is destroyed, which lets tests observe a destruction
  // without touching freed memory.
  Chemical w(new ChemicalData);
  d->components.append(w);
  return w;
}

// Builds a list of n consecutive elements from 6 upwards: n = 3 gives 6, 7, 8. The atom number
// counts from 1, unlike the indices in bonds; fullBody below uses 4 for the last of its four
// atoms. n may not exceed the 16 items of the record.
S_ALS listOn(int atom, int n) {
  S_ALS l;
  l.atom = uint16_t(atom);
  l.count = uint8_t(n);
  for (int i = 0; i < n; ++i) l.items[i].element = int16_t(6 + i);
  return l;
}

TEST(ChemicalHandle, NullHandleIsHarmless) {
  Chemical a;
  Chemical b(a);
  Chemical c;
  c = a;
  auto& sameC = c;  // assigned to itself
  c = sameC;
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(c.isNull());
  EXPECT_TRUE(a.makeCopy().isNull());
  a.detach();
  EXPECT_TRUE(a.isNull());
  // A null handle assigned over a body releases it.
  Chemical held(new ChemicalData);
  Chemical w = witnessIn(held.data());
  held = a;
  EXPECT_TRUE(held.isNull());
  // The body was held by this handle alone, so dropping it destroys the body and with it the
  // reference in its component vector.
  EXPECT_EQ(w->refCount, 1);
}

TEST(ChemicalHandle, SharingAndRelease) {
  Chemical a(new ChemicalData);
  Chemical w = witnessIn(a.data());
  ASSERT_EQ(w->refCount, 2);
  {
    Chemical b(a);
    Chemical& same = b;
    // Self-assignment must not release the body before taking it again; the count has to stay at
    // 2, for a and b.
    b = same;
    EXPECT_EQ(a->refCount, 2);
    // Handles share the body: a change through one is seen by the other.
    b->extra = 7;
    EXPECT_EQ(a->extra, 7);
  }
  // The inner handle has gone out of scope and gave back its share, but the body survives because
  // a still holds it.
  EXPECT_EQ(a->refCount, 1);
  // Assigning over the last handle destroys the old body, takes the new.
  Chemical other(new ChemicalData);
  a = other;
  EXPECT_EQ(w->refCount, 1);
  // One reference is the local handle, the other is a; the assignment shares the body and makes no
  // copy.
  EXPECT_EQ(other->refCount, 2);
}

TEST(ChemicalHandle, ConstructorFromArraysTakesThem) {
  // Constructed with a size of 2, the array already has two records to assign to, while the size 0
  // arrays below are filled with append.
  FastArray<S_KIV_AT>* atoms = new FastArray<S_KIV_AT>(2);
  (*atoms)[0].common.element = EL_C;
  (*atoms)[0].z = 3;
  (*atoms)[1].common.element = EL_O;
  FastArray<S_BO>* bonds = new FastArray<S_BO>(0);
  bonds->append(S_BO(0, 1, BT_DOUBLE));
  Array<S_ALS>* lists = new Array<S_ALS>(0);
  lists->append(listOn(1, 2));
  GVector<S_CHEM_PROP> props;
  props.append(S_CHEM_PROP("ID", KivVariant(5)));

  // From here on the chemical owns the three arrays, so the test must not delete them. The pointer
  // checks below prove that they were adopted and not copied.
  Chemical c(atoms, bonds, props, lists, 3, true);
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(c->refCount, 1);
  EXPECT_EQ(c->atoms, atoms);
  EXPECT_EQ(c->bonds, bonds);
  EXPECT_EQ(c->atomLists, lists);
  EXPECT_EQ(c->texts, nullptr);
  // The property vector is passed by value in form, yet the data pointer is the same: the vector
  // shares its storage.
  EXPECT_EQ(c->props.data(), props.data());
  EXPECT_EQ(c->dim(), 3);
  // The dimension is packed into the flag word from bit CH_DIM_SHIFT up, next to the chiral bit,
  // so the two must not disturb each other.
  EXPECT_EQ(c->flags, CH_CHIRAL | (3u << CH_DIM_SHIFT));
  EXPECT_EQ(c->atom(0).z, 3);      // no clearing
  EXPECT_EQ(c->atom(0).nNbr, 0);   // no perception

  // Null arrays are allowed: the body then counts no atoms, and dimension 0 without the chiral
  // mark leaves the flag word at 0.
  Chemical bare(nullptr, nullptr, GVector<S_CHEM_PROP>(), nullptr, 0, false);
  EXPECT_EQ(bare->nAtoms(), 0);
  EXPECT_EQ(bare->flags, 0u);
}

// A body with something in every member a copy takes or leaves.
Chemical fullBody() {
  // The atoms are C, C, O, N, and each bond is given as two indices counted from 0 and an order,
  // so atom 1 is bonded to the three others and its bond to O is double.
  Chemical c = chemFrom({EL_C, EL_C, EL_O, EL_N}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}});
  ChemicalData* d = c.data();
  d->atom(2).text = "oxo";
  d->atom(0).frag = 1;
  d->atom(0).hyb = 3;
  // The last two flags are scratch bits that a copy must drop, while AT_MARKED has to travel with
  // the atom.
  d->atom(0).flags = AT_MARKED | AT_VISITED | AT_MARK9;
  d->addALS(listOn(4, 3));
  d->texts = new Array<S_TEXT_ENTRY>(0);
  S_TEXT_ENTRY t;
  t.text = "label";
  t.atoms.append(1);
  d->texts->append(t);
  d->props.append(S_CHEM_PROP("NAME_", KivVariant(KivString("x"))));
  d->storedText1 = "one";
  d->storedText2 = "two";
  d->comment = "comment";
  d->name = "name";
  d->extra = 42;
  d->nFrags = 1;
  d->maxX = 5;
  // The conformations and atom maps, like storedText2 above, are filled so that a test can show
  // that a copy leaves them out. An empty member would prove nothing.
  d->confs.append(GVector<WPoint>(4, WPoint()));
  d->atomMaps.append(GVector<int>(3, 1));
  GVector<uint16_t> ring;
  ring.append(0);
  ring.append(1);
  d->rings.append(ring);
  d->nRings6 = 1;
  // The false keeps the coordinates as they are and sets just the dimension.
  d->setDim(2, false);
  return c;
}

TEST(ChemicalHandle, MakeCopyIsDeep) {
  Chemical src = fullBody();
  Chemical w = witnessIn(src.data());
  Chemical c = src.makeCopy();
  ASSERT_NE(c.data(), src.data());
  EXPECT_EQ(c->refCount, 1);
  EXPECT_EQ(src->refCount, 1);

  ASSERT_EQ(c->nAtoms(), 4);
  ASSERT_EQ(c->nBonds(), 3);
  EXPECT_NE(c->atoms, src->atoms);
  EXPECT_NE(c->bonds, src->bonds);
  EXPECT_EQ(c->atom(2).text, KivString("oxo"));
  EXPECT_EQ(c->bond(1).type, BT_DOUBLE);
  // Fragment and hybridisation travel; the scratch bits 8 and 9 do not.
  EXPECT_EQ(c->atom(0).frag, 1);
  EXPECT_EQ(c->atom(0).hyb, 3);
  EXPECT_EQ(c->atom(0).flags, AT_MARKED);
  // Own neighbour lists, perceived again, pointing into the copy.
  for (int i = 0; i < 4; ++i) {
    const S_KIV_AT& a = c->atom(i);
    // Asserted because the inner loop reads as many neighbours from the source as the copy has.
    ASSERT_EQ(a.nNbr, src->atom(i).nNbr) << i;
    // The neighbour list is separate storage in each body. A copied pointer would leave the copy
    // tied to its source's memory, so the comparison below goes through indices.
    EXPECT_NE(a.nbr, src->atom(i).nbr);
    for (int k = 0; k < a.nNbr; ++k)
      EXPECT_EQ(c->atomIndex(a.nbr[k]), src->atomIndex(src->atom(i).nbr[k]));
  }
  // Atom 1 has the bond orders 1, 2 and 1, which sum to 4.
  EXPECT_EQ(c->atom(1).bondOrderSum, 4);

  ASSERT_NE(c->atomLists, nullptr);
  EXPECT_NE(c->atomLists, src->atomLists);
  EXPECT_EQ((*c->atomLists)[0].atom, 4);
  EXPECT_EQ((*c->atomLists)[0].count, 3);
  // listOn does not set linum, yet the copied list has it equal to its count of 3.
  EXPECT_EQ((*c->atomLists)[0].linum, 3);
  // The items start at element 6, so the third one is 8.
  EXPECT_EQ((*c->atomLists)[0].items[2].element, 8);
  ASSERT_NE(c->texts, nullptr);
  EXPECT_NE(c->texts, src->texts);
  EXPECT_EQ((*c->texts)[0].text, KivString("label"));
  // Properties and components are shared by storage instead of being cloned, so equal data
  // pointers are the expected result here, in contrast to the arrays above.
  EXPECT_EQ(c->props.data(), src->props.data());
  EXPECT_EQ(c->components.data(), src->components.data());
  EXPECT_EQ(w->refCount, 2);  // shared vector, one reference to the witness

  EXPECT_EQ(c->storedText1, KivString("one"));
  // The second stored text stays behind, although the first, the comment and the name are copied.
  EXPECT_TRUE(c->storedText2.isEmpty());
  EXPECT_EQ(c->comment, KivString("comment"));
  EXPECT_EQ(c->name, KivString("name"));
  EXPECT_EQ(c->extra, 42);
  EXPECT_EQ(c->nFrags, 1);
  EXPECT_EQ(c->maxX, 5);
  EXPECT_EQ(c->dim(), 2);
  EXPECT_TRUE(c->confs.isEmpty());
  EXPECT_TRUE(c->atomMaps.isEmpty());
  EXPECT_EQ(c->mtData, nullptr);
  EXPECT_EQ(c->rings.size(), 1);
  EXPECT_EQ(c->nRings6, 1);

  // The copy is independent of its source.
  c->atom(0).common.element = EL_S;
  c->addAtom(S_KIV_AT());
  EXPECT_EQ(src->atom(0).element(), EL_C);
  EXPECT_EQ(src->nAtoms(), 4);
}

// Every field of two bodies that a reader of the chemical could see.
void expectSameBodies(const ChemicalData& a, const ChemicalData& b) {
  // A failed ASSERT returns from this helper alone and the calling test goes on. The counts are
  // asserted because the loops below index both bodies with the limits of a.
  ASSERT_EQ(a.nAtoms(), b.nAtoms());
  ASSERT_EQ(a.nBonds(), b.nBonds());
  for (int i = 0; i < a.nAtoms(); ++i) {
    const S_KIV_AT& x = a.atom(i);
    const S_KIV_AT& y = b.atom(i);
    EXPECT_EQ(x.x, y.x) << i;
    EXPECT_EQ(x.y, y.y) << i;
    EXPECT_EQ(x.z, y.z) << i;
    EXPECT_EQ(x.x2, y.x2) << i;
    EXPECT_EQ(x.y2, y.y2) << i;
    EXPECT_EQ(x.massDiff, y.massDiff) << i;
    EXPECT_EQ(x.frag, y.frag) << i;
    EXPECT_EQ(x.flags, y.flags) << i;
    EXPECT_EQ(x.nbrBondTypes, y.nbrBondTypes) << i;
    EXPECT_EQ(x.nbrBondFlags, y.nbrBondFlags) << i;
    EXPECT_EQ(x.hyb, y.hyb) << i;
    EXPECT_EQ(x.alsIndex, y.alsIndex) << i;
    EXPECT_EQ(x.ringSizes, y.ringSizes) << i;
    EXPECT_EQ(x.bondOrderSum, y.bondOrderSum) << i;
    EXPECT_EQ(x.nHNbr, y.nHNbr) << i;
    EXPECT_EQ(x.hStored, y.hStored) << i;
    EXPECT_EQ(x.flagNibble, y.flagNibble) << i;
    EXPECT_EQ(x.smilesChirality, y.smilesChirality) << i;
    EXPECT_EQ(x.parity, y.parity) << i;
    EXPECT_EQ(x.sybylType, y.sybylType) << i;
    EXPECT_EQ(x.partialCharge, y.partialCharge) << i;
    EXPECT_EQ(x.cipRank, y.cipRank) << i;
    EXPECT_EQ(x.tolerance, y.tolerance) << i;
    EXPECT_EQ(x.apoMark, y.apoMark) << i;
    EXPECT_EQ(x.seq, y.seq) << i;
    EXPECT_EQ(x.attachMark, y.attachMark) << i;
    EXPECT_EQ(x.text, y.text) << i;
    EXPECT_EQ(x.mapNum, y.mapNum) << i;
    EXPECT_TRUE(x.common == y.common) << i;
    ASSERT_EQ(x.nNbr, y.nNbr) << i;
    // Neighbour pointers of two bodies differ by nature, so they are turned into atom indices
    // before they are compared.
    for (int k = 0; k < x.nNbr; ++k) EXPECT_EQ(a.atomIndex(x.nbr[k]), b.atomIndex(y.nbr[k])) << i;
  }
  for (int k = 0; k < a.nBonds(); ++k) {
    const S_BO& x = a.bond(k);
    const S_BO& y = b.bond(k);
    EXPECT_EQ(x.atomA, y.atomA) << k;
    EXPECT_EQ(x.atomB, y.atomB) << k;
    EXPECT_EQ(x.type, y.type) << k;
    EXPECT_EQ(x.stereo, y.stereo) << k;
    EXPECT_EQ(x.topology, y.topology) << k;
    EXPECT_EQ(x.rcOrderA, y.rcOrderA) << k;
    EXPECT_EQ(x.rcOrderB, y.rcOrderB) << k;
    EXPECT_EQ(x.flags, y.flags) << k;
    EXPECT_EQ(x.inRing, y.inRing) << k;
    EXPECT_EQ(x.chain, y.chain) << k;
    EXPECT_EQ(x.ctAt1, y.ctAt1) << k;
    EXPECT_EQ(x.ctAt2, y.ctAt2) << k;
    // Compares the raw bytes of the array, so the distances must match bit for bit.
    EXPECT_EQ(0, std::memcmp(x.dist, y.dist, sizeof x.dist)) << k;
    // Here and for the other containers where just size() is compared, differing contents of equal
    // length would go unnoticed.
    EXPECT_EQ(x.smAtts.size(), y.smAtts.size()) << k;
  }
  // First compares whether both pointers are null or both set; only then is it sound to test a
  // alone and dereference the two.
  ASSERT_EQ(a.atomLists != nullptr, b.atomLists != nullptr);
  if (a.atomLists) {
    ASSERT_EQ(a.atomLists->count, b.atomLists->count);
    for (int l = 0; l < a.atomLists->count; ++l) {
      const S_ALS& p = (*a.atomLists)[l];
      const S_ALS& q = (*b.atomLists)[l];
      EXPECT_EQ(p.atom, q.atom);
      EXPECT_EQ(p.count, q.count);
      EXPECT_EQ(p.linum, q.linum);
      // Goes over all 16 slots and not just the first count ones, so leftovers behind the end of a
      // list show up as a difference.
      for (int e = 0; e < 16; ++e) EXPECT_TRUE(p.items[e] == q.items[e]) << l << " " << e;
    }
  }
  ASSERT_EQ(a.texts != nullptr, b.texts != nullptr);
  if (a.texts) {
    ASSERT_EQ(a.texts->count, b.texts->count);
    for (int t = 0; t < a.texts->count; ++t) EXPECT_EQ((*a.texts)[t].text, (*b.texts)[t].text);
  }
  // Both bodies must have the same number of holders, so a caller compares bodies that are each
  // held by one handle.
  EXPECT_EQ(a.refCount, b.refCount);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.props.size(), b.props.size());
  EXPECT_EQ(a.storedText1, b.storedText1);
  EXPECT_EQ(a.storedText2, b.storedText2);
  EXPECT_EQ(a.comment, b.comment);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.labelList, b.labelList);
  EXPECT_EQ(a.confs.size(), b.confs.size());
  EXPECT_EQ(a.atomMaps.size(), b.atomMaps.size());
  EXPECT_EQ(a.rings.size(), b.rings.size());
  EXPECT_EQ(a.components.size(), b.components.size());
  EXPECT_EQ(a.mtData != nullptr, b.mtData != nullptr);
  EXPECT_EQ(a.nRings6, b.nRings6);
  EXPECT_EQ(a.nFrags, b.nFrags);
  EXPECT_EQ(a.maxX, b.maxX);
  EXPECT_EQ(a.extra, b.extra);
  EXPECT_EQ(a.dim(), b.dim());
}

// The only holder of a chemical may hand it on in place of a copy: the
// settled body must read as its copy does, whatever scratch state, stale
// perception or caches it carried.
TEST(ChemicalHandle, SettledBodyReadsAsItsCopy) {
  // Starts from a body in which every kind of member is filled, then adds the states that a copy
  // would not reproduce.
  Chemical src = fullBody();
  ChemicalData* d = src.data();
  d->labelList = "labels";
  d->atom(1).seq = 7;
  d->atom(3).flags |= AT_VISITED;
  d->atom(2).nbrBondTypes = 0xFF;  // stale perception
  // The true sum for atom 1 is 4, so the 9 shows whether settling perceives the atoms anew.
  d->atom(1).bondOrderSum = 9;
  (*d->atomLists)[0].linum = 1;
  (*d->atomLists)[0].items[5].element = EL_S;  // beyond the list's entries
  // Fills the cached match state. The assertion makes sure that it exists, otherwise the null
  // check after settling would pass without proving anything.
  ASSERT_NE(d->init_mt_data(0x22), nullptr);
  // The copy has to be taken before the body is settled, since it is the yardstick for the settled
  // state.
  Chemical copy = src.makeCopy();
  d->settleAsCopy();
  expectSameBodies(*d, *copy.data());
  // The comparison above already demands that both are null or both set; this line fixes that it
  // is null.
  EXPECT_EQ(d->mtData, nullptr);

  // A chemical read from SMARTS, drawn, and searched (its match state
  // cached, its atoms coded).
  Chemical drawn = smiles("[#6;R]1:c:c:c(-[N+](=O)[O-]):c:c:1C(=O)O");
  // The steps leave coordinates, a stored atom mapping and a match state behind, so the body
  // carries what real use adds and not just fields set by hand.
  drawn->convertTo2D(true, false);
  drawn->storeAtomMapping(0);
  drawn->init_mt_data(0x22);
  Chemical drawnCopy = drawn.makeCopy();
  drawn->settleAsCopy();
  expectSameBodies(*drawn.data(), *drawnCopy.data());
}

TEST(ChemicalHandle, DetachCopiesOnlyASharedBody) {
  Chemical a = fullBody();
  ChemicalData* body = a.data();
  a.detach();
  // The pointer is unchanged, so pointers into a body with one holder stay valid across detach.
  EXPECT_EQ(a.data(), body);  // alone: nothing to copy
  EXPECT_EQ(a->refCount, 1);

  Chemical b(a);
  b.detach();
  // A shared body must be left to the other holder, so b has to end up with a body of its own and
  // both counts fall to 1.
  ASSERT_NE(b.data(), body);
  EXPECT_EQ(a->refCount, 1);
  EXPECT_EQ(b->refCount, 1);
  // Writing through b after detach must not reach a, which is the purpose of detaching before a
  // change.
  b->atom(0).common.element = EL_S;
  EXPECT_EQ(a->atom(0).element(), EL_C);
  EXPECT_EQ(b->nAtoms(), 4);
}

TEST(ChemicalData, SetDim) {
  struct Case {
    int dim;
    // Clearing zeroes the coordinates that the new dimension does not have: all three for 0, just
    // z for 2 and none for 3. Without it the values 1, 2, 3 stay.
    bool clear;
    float x, y, z;
  } cases[] = {
      {0, false, 1, 2, 3}, {0, true, 0, 0, 0}, {2, false, 1, 2, 3},
      {2, true, 1, 2, 0},  {3, true, 1, 2, 3}, {3, false, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dim << " clear " << c.clear);
    Chemical m = chemFrom({EL_C, EL_O}, {{0, 1, 1}});
    // All dimension bits are set at the start, so setDim must erase the old value before it writes
    // the new one. Merely OR-ing 2 into the full mask would leave the mask full.
    m->flags = CH_CHIRAL | CH_DIM_MASK;
    for (int i = 0; i < 2; ++i) {
      m->atom(i).x = 1;
      m->atom(i).y = 2;
      m->atom(i).z = 3;
    }
    m->setDim(c.dim, c.clear);
    EXPECT_EQ(m->dim(), c.dim);
    // Outside the dimension field the flag word must be unchanged, so the chiral bit survives.
    EXPECT_EQ(m->flags & ~CH_DIM_MASK, CH_CHIRAL);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(m->atom(i).x, c.x);
      EXPECT_EQ(m->atom(i).y, c.y);
      EXPECT_EQ(m->atom(i).z, c.z);
    }
  }
}

TEST(ChemicalData, PropIndexByName) {
  ChemicalData d;
  // An empty property list is valid input and gives the same -1 as an unknown name.
  EXPECT_EQ(d.propIndexByName("name_"), -1);
  d.props.append(S_CHEM_PROP("ID", KivVariant(1)));
  d.props.append(S_CHEM_PROP("NAME_", KivVariant(2)));
  d.props.append(S_CHEM_PROP("name_", KivVariant(3)));
  struct Case {
    // The match ignores case but needs the whole name: "NAME" and "NAME__" do not find "NAME_".
    // With the entries "NAME_" at 1 and "name_" at 2, each spelling returns 1, the first match,
    // even where the second is the exact one.
    const char* name;
    int index;
  } cases[] = {
      {"name_", 1}, {"NAME_", 1}, {"Name_", 1}, {"id", 0},
      {"NAME", -1}, {"NAME__", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(d.propIndexByName(c.name), c.index) << c.name;
}

TEST(ChemicalData, AddBondSwapsOnlyWithBothMarks) {
  struct Case {
    // With both marks set, the bond 1-2 is stored as 2-1 and the swap mark is removed, so adding
    // the stored record again would not turn it back. With one mark alone, ends and flags are
    // stored as given.
    uint32_t flags;
    int a, b;
    uint32_t stored;
  } cases[] = {
      {BO_SWAP_ENDS | BO_KEEP_ORDER, 2, 1, BO_KEEP_ORDER},
      {BO_SWAP_ENDS | BO_KEEP_ORDER | BO_MARKED, 2, 1, BO_KEEP_ORDER | BO_MARKED},
      {BO_SWAP_ENDS, 1, 2, BO_SWAP_ENDS},
      {BO_KEEP_ORDER, 1, 2, BO_KEEP_ORDER},
      {0, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The body has no atoms: addBond appends the record without looking up its ends.
    ChemicalData d;
    S_BO b(1, 2, BT_DOUBLE);
    b.flags = c.flags;
    // Setting one of the two fields and leaving the other at its default of -1 shows that both are
    // copied as they are and neither is reset.
    b.ctAt1 = 0;
    S_BO* stored = d.addBond(b);
    // The returned pointer refers to the record inside the body's array, not to the argument, so
    // changes through it affect the body.
    ASSERT_EQ(stored, &d.bond(0));
    EXPECT_EQ(stored->atomA, c.a);
    EXPECT_EQ(stored->atomB, c.b);
    EXPECT_EQ(stored->flags, c.stored);
    EXPECT_EQ(stored->type, BT_DOUBLE);
    EXPECT_EQ(stored->ctAt1, 0);
    EXPECT_EQ(stored->ctAt2, -1);
  }
}

TEST(ChemicalData, MergeWithRenumbers) {
  Chemical five = chemFrom({6, 6, 6, 6, 8}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  // List atoms count from 1 and bond ends from 0, but the merge shifts both by the same 5 atoms.
  five->addALS(listOn(2, 2));
  Chemical three = chemFrom({7, 6, 16}, {{0, 1, 1}, {1, 2, 2}});
  three->addALS(listOn(3, 1));
  three->props.append(S_CHEM_PROP("ID", KivVariant(1)));
  three->atom(2).text = "s";

  five->mergeWith(three.data());
  ASSERT_EQ(five->nAtoms(), 8);
  ASSERT_EQ(five->nBonds(), 6);
  EXPECT_EQ(five->atom(5).element(), 7);
  EXPECT_EQ(five->atom(7).text, KivString("s"));
  EXPECT_EQ(five->atom(7).nNbr, 0);  // not perceived by the merge
  // The source's bonds 0-1 and 1-2 become 5-6 and 6-7.
  EXPECT_EQ(five->bond(4).atomA, 5);
  EXPECT_EQ(five->bond(4).atomB, 6);
  EXPECT_EQ(five->bond(5).atomA, 6);
  EXPECT_EQ(five->bond(5).atomB, 7);
  EXPECT_EQ(five->bond(5).type, BT_DOUBLE);
  ASSERT_EQ(five->atomLists->count, 2);
  EXPECT_EQ((*five->atomLists)[0].atom, 2);
  // List atom 3 of the source becomes 3 + 5 = 8, which is the last atom when counting from 1.
  EXPECT_EQ((*five->atomLists)[1].atom, 8);
  // Properties describe the whole chemical and are not taken over from the merged body.
  EXPECT_TRUE(five->props.isEmpty());
  // The source is left as it was.
  EXPECT_EQ(three->nAtoms(), 3);
  EXPECT_EQ(three->bond(0).atomA, 0);

  // A null source is accepted and changes nothing.
  five->mergeWith(nullptr);
  EXPECT_EQ(five->nAtoms(), 8);
}

TEST(ChemicalData, MergeWithItselfDoublesOnce) {
  // Ten atoms fill the first block: the merge grows it while reading it.
  Chemical ring = carbonRing(10);
  ring->addALS(listOn(1, 1));
  ring->atom(9).text = "last";
  // Source and target are the same body, so the merge has to fix the counts before it appends; a
  // loop that followed the growing count would never reach its end.
  ring->mergeWith(ring.data());
  ASSERT_EQ(ring->nAtoms(), 20);
  ASSERT_EQ(ring->nBonds(), 20);
  ASSERT_EQ(ring->atomLists->count, 2);
  EXPECT_EQ(ring->atom(19).text, KivString("last"));
  // The ring closes with the bond 9-0, so its copy, shifted by 10, runs from 19 to 10.
  EXPECT_EQ(ring->bond(19).atomA, 19);
  EXPECT_EQ(ring->bond(19).atomB, 10);
  EXPECT_EQ((*ring->atomLists)[1].atom, 11);
  // The merge does not perceive neighbours, so they have to be worked out before nNbr can be read.
  // Atom 15 then has 14 and 16, both inside the copied ring.
  ring->calcConnectivity(0);
  EXPECT_EQ(ring->atom(15).nNbr, 2);
}

TEST(ChemicalData, ArraysGrowKeepingRecords) {
  ChemicalData d;
  for (int i = 0; i < 45; ++i) {
    S_KIV_AT a;
    // The element, x and text differ from record to record, so one that is lost or misplaced while
    // the array grows is noticed.
    a.common.element = int16_t(1 + i % 50);
    a.x = float(i);
    a.text = KivString::number(unsigned(i));
    S_KIV_AT* added = d.addAtom(a);
    ASSERT_EQ(added, &d.atom(i));
    // Each atom after the first is bonded to its predecessor, so 45 atoms give 44 bonds.
    if (i > 0) d.addBond(S_BO(i - 1, i, BT_SINGLE));
    // The capacity starts at 10 and doubles when a record no longer fits. The atom with i = 10 is
    // the eleventh and brings it to 20, i = 20 brings 40 and i = 40 brings 80.
    int capacity = i < 10 ? 10 : i < 20 ? 20 : i < 40 ? 40 : 80;
    ASSERT_EQ(d.atoms->capacity, capacity) << i;
  }
  // The 44 bonds have passed the same steps: the 41st needed the growth from 40 to 80.
  EXPECT_EQ(d.bonds->capacity, 80);
  for (int i = 0; i < 45; ++i) {
    EXPECT_EQ(d.atom(i).element(), 1 + i % 50);
    EXPECT_EQ(d.atom(i).x, float(i));
    EXPECT_EQ(d.atom(i).text, KivString::number(unsigned(i)));
  }
  for (int i = 0; i < 44; ++i) EXPECT_EQ(d.bond(i).atomB, i + 1);
  // The unused rest of the block is zero-filled.
  const unsigned char* rest = reinterpret_cast<const unsigned char*>(d.atoms->block + 45);
  size_t bytes = sizeof(S_KIV_AT) * (80 - 45);
  size_t nonzero = 0;
  // Counts the nonzero bytes of the 35 unused records, so a fault gives one failure with a total
  // instead of thousands of lines.
  for (size_t k = 0; k < bytes; ++k) nonzero += rest[k] != 0;
  EXPECT_EQ(nonzero, 0u);
}

TEST(ChemicalData, AddingARecordOfTheSameFullArray) {
  Chemical c = carbonRing(10);
  c->atom(3).text = "third";
  c->atom(3).common.element = EL_N;
  ASSERT_EQ(c->atoms->capacity, 10);
  // The argument is a reference into the very array that must grow to hold it. The record has to
  // be copied before the old block is released, or its text would be read from freed memory.
  S_KIV_AT* added = c->addAtom(c->atom(3));
  EXPECT_EQ(added, &c->atom(10));
  EXPECT_EQ(added->text, KivString("third"));
  EXPECT_EQ(added->element(), EL_N);
  // The new atom must not take over the neighbour pointer of atom 3, since that list belongs to
  // the original.
  EXPECT_EQ(added->nbr, nullptr);

  ASSERT_EQ(c->bonds->capacity, 10);
  c->bond(9).type = BT_TRIPLE;
  // The same trap for bonds: the tenth record is passed while all ten places are taken.
  S_BO* bond = c->addBond(c->bond(9));
  EXPECT_EQ(bond, &c->bond(10));
  EXPECT_EQ(bond->type, BT_TRIPLE);
  EXPECT_EQ(bond->atomA, 9);
}

TEST(ChemicalData, ClearStoredInfoAndRingSharing) {
  Chemical c = fullBody();
  // Clears both stored texts and the fragment count; the name is not part of the stored
  // information and remains.
  c->clearStoredInfo();
  EXPECT_TRUE(c->storedText1.isEmpty());
  EXPECT_TRUE(c->storedText2.isEmpty());
  EXPECT_EQ(c->nFrags, 0);
  EXPECT_EQ(c->name, KivString("name"));

  ChemicalData renumbered;
  const int map[] = {3, 2, 1, 0};
  // The map is indexed by the old atom number and gives the new one, so the ring 0, 1 becomes 3,
  // 2.
  renumbered.copyRingsFrom(c.data(), map);
  ASSERT_EQ(renumbered.rings.size(), 1);
  EXPECT_EQ(renumbered.rings[0][0], 3);
  EXPECT_EQ(renumbered.rings[0][1], 2);
  EXPECT_EQ(renumbered.nRings6, 1);
  EXPECT_EQ(c->rings[0][0], 0);  // the source's rings are left alone
  ChemicalData shared;
  shared.copyRingsFrom(c.data());
  // Without a map nothing needs renumbering, so the ring vector is shared by storage and not
  // cloned.
  EXPECT_EQ(shared.rings.data(), c->rings.data());
}

TEST(AtomRecords, CopiesResetPerceivedFields) {
  Chemical c = chemFrom({EL_C, EL_O}, {{0, 1, 2}});
  S_KIV_AT& a = c->atom(0);
  // Gives the fields values that differ from their defaults, so that each one shows whether a copy
  // carried it or reset it.
  a.frag = 2;
  a.hyb = 2;
  a.ringSizes = 6;
  a.sybylType = 3;
  a.seq = 9;
  a.hStored = 4;
  a.x2 = 7;
  a.flags = AT_AROMATIC | AT_VISITED | AT_MARK9 | AT_APO;
  a.mapNum = 5;

  S_KIV_AT plain;
  // The plain copy drops what perception derives from the bonds, since the new atom may be placed
  // among other neighbours. Values that belong to the atom itself, such as hStored, x2 and mapNum,
  // are kept.
  plain.copyFrom(a);
  EXPECT_EQ(plain.nbr, nullptr);
  EXPECT_EQ(plain.nNbr, 0);
  EXPECT_EQ(plain.nbrBondTypes, 0u);
  EXPECT_EQ(plain.bondOrderSum, 0);
  EXPECT_EQ(plain.frag, 0);
  EXPECT_EQ(plain.hyb, 0);
  EXPECT_EQ(plain.seq, 0);
  EXPECT_EQ(plain.hStored, 4);
  EXPECT_EQ(plain.x2, 7);
  EXPECT_EQ(plain.mapNum, 5);
  // Of the four flags set above, the two scratch marks are removed and the aromatic and apo marks
  // stay.
  EXPECT_EQ(plain.flags, AT_AROMATIC | AT_APO);

  S_KIV_AT full;
  // Set to 1 beforehand because the source has 7; the check below can then tell a kept value from
  // a copied one.
  full.x2 = 1;
  full.fullCopyFrom(a);
  EXPECT_EQ(full.frag, 2);
  EXPECT_EQ(full.hyb, 2);
  EXPECT_EQ(full.ringSizes, 6u);
  EXPECT_EQ(full.sybylType, 3);
  EXPECT_EQ(full.x2, 1);  // the second position stays the target's
  // Even the full copy leaves the neighbour list out, as that storage belongs to the source atom.
  EXPECT_EQ(full.nbr, nullptr);
}

TEST(AtomRecords, CommonPartEqualityAndMerge) {
  S_KIV_AT_COMMON a, b;
  a.element = b.element = EL_C;
  // The four fields set here stay unset in b, so the equality below proves that none of them takes
  // part in the comparison.
  a.hybQuery = 2;
  a.aroQuery = 1;
  a.negate = 1;
  a.rgroupNum = 3;
  EXPECT_TRUE(a == b);  // query hybridisation, aromaticity and the last byte do not count
  b.isotopeGiven = 1;
  EXPECT_TRUE(a != b);
  // Put back to 0 so that the next inequality is caused by connectAtLeast alone.
  b.isotopeGiven = 0;
  b.connectAtLeast = 1;
  EXPECT_TRUE(a != b);

  // Merging takes what is set in the source and keeps the rest.
  S_KIV_AT_COMMON target;
  target.element = EL_N;
  target.charge = 12;
  target.ringSize = 5;
  S_KIV_AT_COMMON s;
  s.hCount = 2;
  // A negative value counts as set, so the merge must test for nonzero and not for a positive
  // number.
  s.ringCount = -1;
  s.negate = 1;
  target.appendFrom(s);
  // Element, charge and ring size were left at their defaults in s, so the target's own values
  // stay.
  EXPECT_EQ(target.element, EL_N);
  EXPECT_EQ(target.charge, 12);
  EXPECT_EQ(target.hCount, 2);
  EXPECT_EQ(target.ringCount, -1);
  EXPECT_EQ(target.ringSize, 5);
  EXPECT_EQ(target.negate, 1);
  EXPECT_EQ(target.rgroupNum, 0);

  // An R label restricted to non-hydrogen or to carbon leaves ring size 1,
  // and the restriction bits themselves are not carried.
  struct Case {
    int noH, carbonOnly, ringSize;
  } cases[] = {{1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 6}};
  for (const Case& c : cases) {
    S_KIV_AT_COMMON t, r;
    // Starts at 6, so the case without a restriction shows the value kept and the others show it
    // replaced by 1, even when both restrictions are given.
    t.ringSize = 6;
    r.noH = uint8_t(c.noH);
    r.carbonOnly = uint8_t(c.carbonOnly);
    t.appendFrom(r);
    EXPECT_EQ(t.ringSize, c.ringSize) << c.noH << c.carbonOnly;
    EXPECT_EQ(t.noH, 0);
    EXPECT_EQ(t.carbonOnly, 0);
  }
}

}  // namespace chemdata_test
