// Tests of bond codes and of making and deleting one bond: positional
// codes, long lists, the aromatic bit, the refusals and the cysteine
// rename; and of the bond-stretching row chosen for a pair of atoms.
#include "engine/objects/commands/bondtype.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/forcefield_services.h"  // S_BSTY
#include "engine/forcefield/energy/libframe.h"  // for FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // for atomCode
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // for cm_all
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace bondtype_test {

using seltree::Mol;
using seltree::Res;

// Fixture for tests that build small objects by hand and call the bond functions on them directly.
// atomAt() numbers the atoms of an object from 0 in chain order.
class BondTypeTest : public testshell::ShellTest {
protected:
  // Deletes objects from the head of the list until none is left, and does so before the base
  // class ends the shell that holds them. The test of sh covers a set-up that failed before there
  // was a shell.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  // One residue of n atoms a0 ... in one molecule.
  S_OB* atoms(int n, const char* residue = "lig") {
    // Twelve names, so n may be at most 12; a larger n would make the vector read past the array.
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b0", "b1"};
    std::vector<const char*> v(names, names + n);
    return seltree::addObject("t", 1, {Mol{"m", {Res{residue, 1, v, 1}}}});
  }
};

// The type passed to the delete call is 1 although the bond to a3 has code 3: the bond is found by
// its two atoms, not by its type.
TEST_F(BondTypeTest, DeletingAPositionKeepsTheOtherCodesInOrder) {
  S_OB* ob = atoms(5);
  S_AT* c = seltree::atomAt(ob, 0);
  // Each neighbour takes the next four bits of bondCodes, lowest first, so codes 1, 2, 3 and 4
  // give 0x4321.
  for (int k = 1; k <= 4; k++) seltree::bond(c, seltree::atomAt(ob, k), static_cast<unsigned>(k));
  ASSERT_EQ(mkDtBond(c, seltree::atomAt(ob, 3), 1, nullptr, BF_DELETE), 1);
  EXPECT_EQ(c->nb[0], seltree::atomAt(ob, 1));
  EXPECT_EQ(c->nb[1], seltree::atomAt(ob, 2));
  EXPECT_EQ(c->nb[2], seltree::atomAt(ob, 4));
  EXPECT_EQ(c->nb[3], nullptr);
  // Taking out the third nibble of 0x4321 moves the 4 above it down, giving 0x421. The codes must
  // shift together with nb, or a4 would be read with the code of a3.
  EXPECT_EQ(c->bondCodes, 0x421u);
  EXPECT_EQ(seltree::atomAt(ob, 3)->nb[0], nullptr);
}

// Atom a0 is bonded to ten others, more than the eight 4-bit codes that fit in bondCodes. The
// neighbour list must go on growing while the code word stays as it is.
TEST_F(BondTypeTest, MakingGrowsTheResidueBlockAndKeepsEightCodes) {
  S_OB* ob = atoms(11);
  S_AT* c = seltree::atomAt(ob, 0);
  int counter = 0;
  for (int k = 1; k <= 10; k++)
    ASSERT_EQ(mkDtBond(c, seltree::atomAt(ob, k), k <= 8 ? k : 15, &counter, BF_MAKE), 1) << k;
  EXPECT_EQ(counter, 10);
  EXPECT_EQ(bondCount(c), 10);
  EXPECT_EQ(c->bondCodes, 0x87654321u);
  // Beyond the eighth position no code is kept: read as single.
  EXPECT_EQ(bondType(c, seltree::atomAt(ob, 10)), 1);
  // The same bond read from the other end: a0 is the first neighbour of a10, so the code 15 is
  // kept there. Past eight neighbours the two directions can therefore differ.
  EXPECT_EQ(bondType(seltree::atomAt(ob, 10), c), 15);
  // Deleting the first moves the others down; the top nibble empties.
  ASSERT_EQ(mkDtBond(c, seltree::atomAt(ob, 1), 0, nullptr, BF_DELETE), 1);
  // The word shifts right by one nibble. Atom a9 moves from the ninth position to the eighth, but
  // its code was never stored, so its nibble is 0.
  EXPECT_EQ(c->bondCodes, 0x08765432u);
  // Nine neighbours are left at indexes 0 to 8, with the null end mark at index 9.
  EXPECT_EQ(c->nb[8], seltree::atomAt(ob, 10));
  EXPECT_EQ(c->nb[9], nullptr);
  // Deleting beyond the eighth position leaves the word alone.
  ASSERT_EQ(mkDtBond(c, seltree::atomAt(ob, 10), 0, nullptr, BF_DELETE), 1);
  EXPECT_EQ(c->bondCodes, 0x08765432u);
  EXPECT_EQ(bondCount(c), 8);
}

// The rows share the atoms a and b and depend on their order: deletes are tried while there is no
// bond, the fourth row makes it, and the last two try to make it again. BF_MUTE turns both a
// missing bond on delete and an existing bond on make into a quiet success.
TEST_F(BondTypeTest, RefusalsAndQuietSkips) {
  S_OB* ob = atoms(3);
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* b = seltree::atomAt(ob, 1);
  S_OB* other = seltree::addObject("u", 1, {Mol{"m", {Res{"lig", 1, {"x"}, 1}}}});
  S_AT* x = seltree::atomAt(other, 0);
  struct Case {
    S_AT* a;
    S_AT* b;
    unsigned long long flags;
    int result;
    const char* message;
  } cases[] = {
      {a, x, BF_MAKE, 0, "[1924] cannot make bond between atoms from different objects (a_t.m/1/a0 a_u.m/1/x)"},
      {a, b, BF_DELETE | BF_MUTE, 1, nullptr},
      {a, b, BF_DELETE, 0, nullptr},  // blank alternate location: refused quietly
      {a, b, BF_MAKE, 1, nullptr},
      {a, b, BF_MAKE, 0, "[1927] cannot make already existing bond a_t.m/1/a0--a_t.m/1/a1"},
      {a, b, BF_MAKE | BF_MUTE, 1, nullptr},
  };
  for (const Case& c : cases) {
    // Starts at -1, a value no row expects, so a result that was not set cannot pass for 0 or 1.
    int r = -1;
    std::string e = testshell::errorsOf([&] { r = mkDtBond(c.a, c.b, 1, nullptr, c.flags); });
    EXPECT_EQ(r, c.result) << c.flags;
    if (c.message) EXPECT_NE(e.find(c.message), std::string::npos) << e;
    else EXPECT_EQ(e, "") << c.flags;
  }
  // One neighbour after two repeated makes shows that a duplicate is never entered in the list.
  EXPECT_EQ(bondCount(a), 1);
  // With the alternate location set to 0 instead of a blank, the same kind of refused delete does
  // report its error.
  a->altLoc = b->altLoc = 0;
  seltree::atomAt(ob, 2)->altLoc = 0;
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(mkDtBond(a, seltree::atomAt(ob, 2), 1, nullptr, BF_DELETE), 0); });
  EXPECT_NE(e.find("[1926] cannot delete nonexisting bond"), std::string::npos) << e;
}

// The second argument 0 of addObject gives an object with internal coordinates, where the other
// tests pass 1. A plain make is refused there, BF_MOLECULE lets it through, and deleting needs no
// extra flag.
TEST_F(BondTypeTest, InternalCoordinateObjectRefusesTypedBonds) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"m", {Res{"lig", 1, {"a", "b"}, 1}}}});
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* b = seltree::atomAt(ob, 1);
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(mkDtBond(a, b, 1, nullptr, BF_MAKE), 0); });
  EXPECT_NE(e.find("[1925] mkDtBond() is not active for the VEK object"), std::string::npos) << e;
  EXPECT_EQ(mkDtBond(a, b, 1, nullptr, BF_MAKE | BF_MOLECULE), 1);
  EXPECT_EQ(mkDtBond(a, b, 1, nullptr, BF_DELETE), 1);
  EXPECT_EQ(isBond(a, b), 0);
}

// Atom c is followed by o and oxt, which makes it the carbon of a COO group, and nz is the amine
// end. The extra bond is kept in the c2 lists of the atoms' vk records.
TEST_F(BondTypeTest, ExtraPeptideBondOfAnInternalCoordinateObject) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"m", {Res{"ala", 1, {"c", "o", "oxt", "ca"}}, Res{"lys", 2, {"nz"}}}}});
  S_AT* c = seltree::atomAt(ob, 0);
  S_AT* ca = seltree::atomAt(ob, 3);
  S_AT* nz = seltree::atomAt(ob, 4);
  struct Case {
    S_AT* a;
    S_AT* b;
    int result;
    const char* message;
  } cases[] = {
      {nz, c, 1, nullptr},
      {c, nz, 1, "[201] bond exists already"},
      {c, ca, 0, "[1936] can only make peptide bonds in VEK-objects (between COO and NH2_or_SH groups)"},
      {ca, nz, 0, "[1937] cannot restore COO group"},  // ca is not followed by two oxygens
  };
  int type = 0;
  // Warnings are switched on because the second row expects a message from a call that still
  // returns 1.
  static_cast<S_VALO*>(fnimnaValue("l_warn", &type))->value = 1;
  int counter = 0;
  for (const Case& k : cases) {
    int r = -1;
    std::string e = testshell::errorsOf([&] { r = mkDtExBond(k.a, k.b, &counter, BF_MAKE); });
    EXPECT_EQ(r, k.result) << k.a->name << "-" << k.b->name;
    if (k.message) {
      EXPECT_NE(e.find(k.message), std::string::npos) << e;
    }
  }
  // Of the four rows only the first makes a bond; the repeat succeeds without being counted.
  EXPECT_EQ(counter, 1);
  ASSERT_NE(c->vk->c2, nullptr);
  // The first row passed nz before c, yet each atom lists the other, so the order of the arguments
  // does not matter.
  EXPECT_EQ(c->vk->c2[0], nz);
  EXPECT_EQ(c->vk->c2[1], nullptr);
  EXPECT_EQ(nz->vk->c2[0], c);
  EXPECT_EQ(nz->vk->c2ty & 0xFFu, 1u);
  EXPECT_EQ(atomCode(c), 121);
  EXPECT_EQ(atomCode(nz), 211);
  // Deleting takes the extra bond off both lists (it never makes one).
  EXPECT_EQ(mkDtExBond(c, nz, &counter, BF_DELETE), 1);
  EXPECT_EQ(c->vk->c2[0], nullptr);
  EXPECT_EQ(nz->vk->c2[0], nullptr);
  EXPECT_EQ(nz->vk->c2ty, 0u);
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(mkDtExBond(c, nz, &counter, BF_DELETE), 0); });
  EXPECT_NE(e.find("[1926] cannot delete nonexisting bond"), std::string::npos) << e;
  EXPECT_EQ(c->vk->c2[0], nullptr);
}

// Deleting from the side that lists the bond succeeds even though the partner has no entry to
// remove.
TEST_F(BondTypeTest, HalfBondIsTakenOffWhenDeleting) {
  S_OB* ob = atoms(2);
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* b = seltree::atomAt(ob, 1);
  a->nb[0] = b;  // b does not list a
  EXPECT_EQ(mkDtBond(a, b, 0, nullptr, BF_DELETE), 1);
  EXPECT_EQ(a->nb[0], nullptr);
}

// With BF_CYSTEINE, making a bond turns cys into cyss and deleting it turns the name back. Other
// residue names, such as met, stay as they are.
TEST_F(BondTypeTest, CysteineBondRenamesBothResidues) {
  S_OB* ob = seltree::addObject("c", 1, {Mol{"m", {Res{"cys", 1, {"sg"}}, Res{"cys", 2, {"sg"}}, Res{"met", 3, {"sd"}}}}});
  S_AT* s1 = seltree::atomAt(ob, 0);
  S_AT* s2 = seltree::atomAt(ob, 1);
  S_AT* s3 = seltree::atomAt(ob, 2);
  ASSERT_EQ(mkDtBond(s1, s2, 1, nullptr, BF_MAKE | BF_CYSTEINE), 1);
  EXPECT_STREQ(s1->re->name, "cyss");
  EXPECT_STREQ(s2->re->name, "cyss");
  ASSERT_EQ(mkDtBond(s1, s3, 1, nullptr, BF_MAKE | BF_CYSTEINE), 1);
  EXPECT_STREQ(s3->re->name, "met");
  // s1 is still bonded to s3 here, but its residue becomes cys again: deleting the bond between
  // the two cysteines is enough.
  ASSERT_EQ(mkDtBond(s1, s2, 1, nullptr, BF_DELETE | BF_CYSTEINE), 1);
  EXPECT_STREQ(s1->re->name, "cys");
  EXPECT_STREQ(s2->re->name, "cys");
}

// Atom c is bonded first, so b is the second neighbour of a while a is the first neighbour of b.
// Each change must reach a different nibble in the two words and leave the code of a-c alone.
TEST_F(BondTypeTest, SetBondTypeAromaticBitAndRawCodes) {
  S_OB* ob = atoms(3);
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* b = seltree::atomAt(ob, 1);
  S_AT* c = seltree::atomAt(ob, 2);
  seltree::bond(a, c, 1);
  seltree::bond(a, b, 2);
  // With flags 0, type 4 is added to the order already there: 2 | 4 = 6.
  setBondType(4, a, b, 0);
  EXPECT_EQ(bondType(a, b), 6);
  EXPECT_EQ(bondType(b, a), 6);
  EXPECT_EQ(bondType(a, c), 1);
  // With 0x400 the code is stored as given. Adding it to the 6 would have given 7, not 5.
  setBondType(5, a, b, 0x400);
  EXPECT_EQ(bondType(a, b), 5);
  EXPECT_EQ(bondType(b, a), 5);
  // Type -1 changes nothing.
  setBondType(-1, a, b, 0);
  EXPECT_EQ(bondType(a, b), 5);
  // Atoms without a bond read as 0, while a listed neighbour whose nibble is 0 reads as 1, as the
  // last check shows.
  EXPECT_EQ(bondType(b, c), 0);
  a->bondCodes = 0;
  EXPECT_EQ(bondType(a, c), 1);
}

// The bond-type choice over the built-in classic bond-stretching library.
class BondChoiceTest : public BondTypeTest {
protected:
  // A fatal failure in the base set-up only returns from that function, so it is tested here
  // before the shell's variables are used. The row numbers expected by the tests are indexes into
  // the library loaded at the end.
  void SetUp() override {
    BondTypeTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  }
  // The type is checked before the write, since the pointer is cast to S_VALO without regard to
  // what the name holds.
  static void setLogical(const char* name, unsigned char value) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    r->value = value;
  }
  // Two atoms named a and b, d Angstrom apart.
  S_OB* pair(const char* a, const char* b, double d) {
    S_OB* ob = seltree::addObject("p", 1, {Mol{"m", {Res{"lig", 1, {a, b}, 1}}}});
    seltree::atomAt(ob, 0)->x = 0;
    seltree::atomAt(ob, 1)->x = d;
    return ob;
  }
};

// Elements and order narrow the rows, then the distance decides: C-H of order 1 gives row 35 at
// 1.09, row 12 at 1.083 and row 11 at distance 0. For C-C at 1.39, order 4 gives row 6, but order
// 0 leaves the aromatic row out and gives row 8.
TEST_F(BondChoiceTest, RowByElementsOrderAndDistance) {
  struct Case {
    const char *a, *b;
    double d;
    int order, row;
    const char* warning;  // part of what is reported, null: nothing
  } cases[] = {
      {"c1", "h1", 1.09, 1, 35, nullptr},   // the aliphatic C-H, nearest 1.093
      {"h1", "c1", 1.083, 1, 12, nullptr},  // either order of the letters
      {"c1", "h1", 0, 1, 11, nullptr},      // no distance yet: the first row of the order
      {"c1", "d1", 1.09, 1, 35, nullptr},   // deuterium as hydrogen
      {"c1", "n1", 1.37, 10, 16, nullptr},  // amide read as single: C-N amide 1.369
      {"c1", "c1", 1.39, 0, 8, nullptr},    // any order but aromatic: conjugated single 1.43
      {"c1", "c1", 1.39, 8, 8, nullptr},    // 8 read as any
      {"c1", "c1", 1.39, 4, 6, nullptr},
      {"n1", "h1", 1.0, 2, 66, " Warning> [349] could only find generic double bond type for n1::h1\n"},
      {"o1", "s1", 1.6, 4, 68, nullptr},    // aromatic among c, n, o, s: generic without a word
      {"f1", "h1", 0.9, 1, 39, nullptr},    // letters outside hcnops, single: quietly generic
      {"c1", "n1", 1.4, 9, 13,
       " Warning> [350] couldn't find 4-fold bond type for c1::n1 (d=1.40, found only d=1.45 of type 1)\n"},
  };
  for (const Case& c : cases) {
    S_OB* ob = pair(c.a, c.b, c.d);
    int row = -1;
    std::string e = testshell::errorsOf([&] { row = fnBondType(seltree::atomAt(ob, 0), seltree::atomAt(ob, 1), c.order); });
    EXPECT_EQ(row, c.row) << c.a << "-" << c.b << " " << c.order;
    // An expected warning may be part of the output, but a row without one requires that nothing
    // at all is reported.
    if (c.warning) {
      EXPECT_NE(e.find(c.warning), std::string::npos) << e;
    } else {
      EXPECT_EQ(e, "") << c.a << "-" << c.b << " " << c.order;
    }
    dtObject(ob, KF_simple);
  }
}

// The virtual row is taken whichever atom comes first and whatever the order, and a null atom
// counts as virtual too.
TEST_F(BondChoiceTest, VirtualAtomsTakeTheVirtualRow) {
  S_OB* ob = pair("c1", "vt1", 1.0);
  S_AT* c = seltree::atomAt(ob, 0);
  S_AT* v = seltree::atomAt(ob, 1);
  v->code = sh->firstVirtualCode;
  EXPECT_EQ(fnBondType(c, v, 1), 40);
  EXPECT_EQ(fnBondType(v, c, 2), 40);
  EXPECT_EQ(fnBondType(nullptr, c, 1), 40);
  EXPECT_STREQ(sh->bsty[40].names[0], "vv");
}

// The choice sets the force-field type of a bond variable.
TEST_F(BondChoiceTest, SetBondTypeChoosesTheVariableType) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"m", {Res{"lig", 1, {"c1", "c2"}, 1}}}});
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* b = seltree::atomAt(ob, 1);
  seltree::bond(a, b, 1);
  // Making a the parent of b makes their bond a variable of b, so the chosen row is stored in the
  // vk record of b.
  b->vk->parent = a;
  b->x = a->x + 1.34;
  setBondType(2, a, b, 0);
  EXPECT_EQ(b->vk->bNum, 5);  // C=C 1.333
  // The distance is still 1.34, so only the new order moves the choice from row 5 to row 7.
  setBondType(3, a, b, 0);
  EXPECT_EQ(b->vk->bNum, 7);
}

TEST_F(BondChoiceTest, DebuggingLine) {
  setLogical("l_bug", 1);
  S_OB* ob = pair("c1", "h1", 1.09);
  // This line goes to standard output, so it is captured there and not with errorsOf.
  testing::internal::CaptureStdout();
  fnBondType(seltree::atomAt(ob, 0), seltree::atomAt(ob, 1), 1);
  std::string printed = testing::internal::GetCapturedStdout();
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" fnBondType> c1::h1 fo=1 d=1.09 ==> best=35 (fo=1 d=1.09)\n"), std::string::npos)
      << printed;
}

}  // namespace bondtype_test
