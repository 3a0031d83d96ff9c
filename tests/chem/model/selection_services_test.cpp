// Tests of the atom selection the fragment operations use: the atoms that
// meet the mask with the bonds between them, properties, query lists and
// the in-place form.
#include <gtest/gtest.h>

#include "chem/model/chemdata.h"
#include "tests/chem/chemfixture.h"

namespace selection_services_test {

// C0-N1-O2-S3, atoms 1 to 3 selected by AT_MARKED, N1 with a query list.
Chemical marked() {
  Chemical c = chemFrom({6, 7, 8, 16}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}});
  for (int i = 1; i < 4; ++i) c->atom(i).flags |= AT_MARKED;
  S_ALS list;
  list.atom = 2;
  list.count = 1;
  list.items[0].element = 7;
  c->addALS(list);
  c->atom(1).alsIndex = 1;
  c->atom(1).frag = 4;
  c->props.append(S_CHEM_PROP(KivString("id"), KivVariant(KivString("x1"))));
  return c;
}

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
  EXPECT_EQ(1, (*s->atomLists)[0].atom);
  EXPECT_EQ(1, s->atom(0).alsIndex);
  EXPECT_EQ(4, c->nAtoms());
}

TEST(AtomSelection, ListOfAnUnselectedAtomStaysBehind) {
  Chemical c = marked();
  c->atom(1).flags &= ~AT_MARKED;
  c->atom(0).flags |= AT_MARKED;
  c->atom(2).alsIndex = 5;  // dangling: no such list
  Chemical s = c->aselection(AT_MARKED, false, true, false, 0);
  ASSERT_EQ(3, s->nAtoms());
  EXPECT_EQ(1, s->nBonds());
  EXPECT_TRUE(s->atomLists == nullptr || s->atomLists->count == 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, s->atom(i).alsIndex) << i;
  EXPECT_EQ(1, s->props.size());
}

TEST(AtomSelection, InPlaceReplacesTheBody) {
  Chemical c = marked();
  Chemical s = c->aselection(AT_MARKED, true, true, true, 0);
  EXPECT_EQ(c.data(), s.data());
  EXPECT_EQ(2, c->refCount);
  ASSERT_EQ(3, c->nAtoms());
  EXPECT_EQ(2, c->nBonds());
  EXPECT_EQ(7, c->atom(0).element());
  EXPECT_EQ(c->atoms->block + 1, c->atom(0).nbr[0]);
  EXPECT_EQ(1, c->props.size());
  Chemical none = c->aselection(AT_APO, false, false, true, 0);
  EXPECT_EQ(0, c->nAtoms());
  EXPECT_EQ(0, c->props.size());
}

}  // namespace selection_services_test
