// Tests of the molecular object handle over object records: references
// kept in the record, destruction with the last one, names in the shell's
// object chain, counts along the tree links and the printed form.
#include "engine/objects/model/vekmolob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace vekmolob_test {

// A detached record: molecules given by their residues' atom counts, one
// atom chain through all of them, residues owning their atom blocks, every
// node in selection slot 0.
S_OB* buildObject(const char* name, const std::vector<std::vector<int>>& molecules) {
  // The zeroed record has a reference count of 0 and belongs to no shell. A caller has to put it
  // into a handle, which later releases the whole tree.
  S_OB* ob = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  std::strncpy(ob->name, name, sizeof ob->name - 1);
  ob->type = 1;
  // The tail pointers hold the address of the link to fill next, so the first node and later ones
  // are appended in the same way and keep their order.
  S_ML** mlTail = &ob->firstMol;
  // This is declared outside both loops so that the atom chain runs on across residues and
  // molecules.
  S_AT* last = nullptr;
  for (const std::vector<int>& residues : molecules) {
    S_ML* ml = static_cast<S_ML*>(calloc(1, sizeof(S_ML)));
    ml->ob = ob;
    ml->selMask = 1;
    *mlTail = ml;
    mlTail = &ml->next;
    S_RE** reTail = &ml->firstRes;
    for (int n : residues) {
      S_RE* re = static_cast<S_RE*>(calloc(1, sizeof(S_RE)));
      re->ml = ml;
      re->selMask = 1;
      *reTail = re;
      reTail = &re->next;
      // An empty residue stays in the residue list with a null firstAtom and does not break the
      // atom chain.
      if (n == 0) continue;
      S_AT* block = static_cast<S_AT*>(calloc(n, sizeof(S_AT)));
      // Both arrays have two entries, of which the second stays zero; the block and its tag share
      // index 0.
      re->mm = static_cast<void**>(calloc(2, sizeof(void*)));
      re->mm[0] = block;
      re->tamm = static_cast<char*>(calloc(2, 1));
      re->tamm[0] = 'a';
      re->firstAtom = block;
      for (int i = 0; i < n; i++) {
        block[i].re = re;
        block[i].selMask = 1;  // in slot 0, as the writer selects
        block[i].x = i;
        std::strncpy(block[i].name, i ? "c" : "ca", sizeof block[i].name);
        block[i].prev = last;
        if (last) last->next = &block[i];
        last = &block[i];
      }
    }
  }
  return ob;
}

// The handle's pointer is set directly, past any counting, so the count is set by hand to the one
// reference held here. Calling this twice on one record would reset the count and lose a
// reference.
VekMolob handleOn(S_OB* ob) {
  VekMolob m;
  m.ob = ob;
  ob->refCount = 1;
  return m;
}

class VekMolobShell : public testshell::ShellTest {};

// Each round builds a new record and deletes the three handles in another of the six orders, so
// the last reference is held by the original in some rounds and by a copy in others.
TEST(VekMolobHandle, CopiesDestroyedInAnyOrderKeepTheObjectUntilTheLast) {
  for (int order = 0; order < 6; order++) {
    S_OB* ob = buildObject("x", {{2, 3}});
    auto* original = new VekMolob(handleOn(ob));
    std::vector<VekMolob*> handles = {original, new VekMolob(*original),
                                      new VekMolob(*original)};
    EXPECT_EQ(ob->refCount, 3);
    int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    delete handles[perm[order][0]];
    delete handles[perm[order][1]];
    EXPECT_EQ(ob->refCount, 1) << "order " << order;
    delete handles[perm[order][2]];  // frees the record; ASan checks once
  }
}

TEST(VekMolobHandle, AssignmentOnTheSameObjectKeepsTheCount) {
  VekMolob a = handleOn(buildObject("x", {{1}}));
  VekMolob b(a);
  S_OB* ob = a.ob;
  VekMolob& self = a;
  a = self;
  // Both sides already share the record, so the reference gained and the one given up must cancel
  // out and leave the count at 2.
  a = b;
  EXPECT_EQ(ob->refCount, 2);
  VekMolob empty, other;
  empty = other;
  EXPECT_EQ(empty.ob, nullptr);
}

TEST(VekMolobHandle, AssignmentMovesTheReference) {
  VekMolob a = handleOn(buildObject("a", {{1}}));
  VekMolob b = handleOn(buildObject("b", {{1}}));
  VekMolob keep(a);
  // The left side gives up its old record, which survives because keep still refers to it, and
  // takes a second reference to the other one.
  a = b;
  EXPECT_EQ(keep.ob->refCount, 1);
  EXPECT_EQ(b.ob->refCount, 2);
  EXPECT_EQ(a.ob, b.ob);
  // The only reference to the right-hand object is the left side's own.
  VekMolob lone = handleOn(buildObject("c", {{1}}));
  VekMolob* holder = new VekMolob(lone);
  // This drops the count to 1 and leaves holder as the sole owner. An assignment that released its
  // old record before taking the new one would free it in the next step.
  lone = VekMolob();
  *holder = *holder;
  EXPECT_EQ(holder->ob->refCount, 1);
  delete holder;
}

// The residue without atoms counts as a residue but adds no atoms: 3 + 0 + 2 + 4 = 9 atoms in 4
// residues. Counting a molecule stops at its end although the atom chain runs on into the next
// one.
TEST(VekMolobHandle, CountsAlongTheLinks) {
  VekMolob m = handleOn(buildObject("x", {{3, 0, 2}, {4}}));
  EXPECT_EQ(VekMolob::countNat(m.ob), 9);
  EXPECT_EQ(VekMolob::countNre(m.ob), 4);
  EXPECT_EQ(VekMolob::countNmol(m.ob), 2);
  EXPECT_EQ(VekMolob::countNat(m.ob->firstMol), 5);
  EXPECT_EQ(VekMolob::countNat(m.ob->firstMol->next), 4);
  // The casts choose between the overloads for an object and for a molecule.
  EXPECT_EQ(VekMolob::countNat(static_cast<const S_OB*>(nullptr)), 0);
  EXPECT_EQ(VekMolob::countNat(static_cast<const S_ML*>(nullptr)), 0);
  EXPECT_EQ(VekMolob::countNre(nullptr), 0);
  EXPECT_EQ(VekMolob::countNmol(nullptr), 0);
  // A molecule whose first residue has no atoms counts none.
  VekMolob e = handleOn(buildObject("e", {{0, 2}}));
  EXPECT_EQ(VekMolob::countNat(e.ob->firstMol), 0);
}

TEST(VekMolobHandle, PrintGivesNameAtomsAndResidues) {
  // Ten residues of 12 atoms each give the 120 in the printed form.
  VekMolob m = handleOn(buildObject("x", {std::vector<int>(10, 12)}));
  EXPECT_STREQ(m.print().c_str(), "x[nat=120,nre=10]");
  EXPECT_TRUE(VekMolob().print().isNull());
}

// Assigning an empty handle drops the sole reference, so the record is freed and its stored stack
// has to go with it.
TEST(VekMolobHandle, ReleaseFreesAStoredStack) {
  VekMolob m = handleOn(buildObject("x", {{1}}));
  S_COMPRESSED_AK blob = {4, const_cast<char*>("abcd"), nullptr};
  ASSERT_TRUE(VekMolob::setConfStack(m.ob, &blob));
  m = VekMolob();  // LeakSanitizer reports a stack left behind
}

TEST_F(VekMolobShell, CreateObjectGivesAZeroedRecordWithoutReference) {
  VekMolob m;
  ASSERT_TRUE(m.createObject());
  EXPECT_EQ(m.ob->refCount, 0);
  EXPECT_EQ(m.ob->firstMol, nullptr);
  EXPECT_EQ(m.ob->name[0], 0);
  // The new record is not yet counted for this handle. Setting the count to 1 lets the destructor
  // release it like any other last reference.
  m.ob->refCount = 1;
}

TEST_F(VekMolobShell, InsertIntoShellAppendsAndAddsTheChainReference) {
  // The chain may already have objects, so the check of its head further down applies only when it
  // was empty before.
  S_OB* first = sh->firstObject;
  VekMolob a = handleOn(buildObject("dup", {{2}}));
  VekMolob b = handleOn(buildObject("LIG", {{1, 1}}));
  EXPECT_FALSE(VekMolob().insertIntoShell());
  ASSERT_TRUE(a.insertIntoShell());
  // The current object is set between the two insertions to show that inserting another one does
  // not change it.
  sh->cuob = a.ob;
  ASSERT_TRUE(b.insertIntoShell());
  EXPECT_EQ(a.ob->refCount, 2);
  EXPECT_EQ(sh->lastObject, b.ob);
  EXPECT_EQ(b.ob->next, nullptr);
  EXPECT_EQ(sh->cuob, a.ob);
  EXPECT_STREQ(a.ob->name, "dup");
  EXPECT_STREQ(b.ob->name, "LIG1");  // a reserved name is not kept
  if (!first) {
    EXPECT_EQ(sh->firstObject, a.ob);
  }
  EXPECT_EQ(b.ob->number, a.ob->number + 1);

  // Releasing every handle leaves the chain's reference.
  S_OB* ob = a.ob;
  a = VekMolob();
  // The chain keeps its own reference, so the object can still be found by name after the handle
  // is gone.
  EXPECT_EQ(ob->refCount, 1);
  EXPECT_EQ(VekMolob::findObByName("a_dup"), ob);
}

// The prefix is matched with its case. If a capital one were dropped as well, A_abc would lead to
// the object abc instead of the one that has this full name. A bare prefix leaves an empty name,
// which finds nothing.
TEST_F(VekMolobShell, FindObByNameDropsOnlyTheExactPrefix) {
  VekMolob abc = handleOn(buildObject("abc", {{1}}));
  VekMolob upper = handleOn(buildObject("A_abc", {{1}}));
  ASSERT_TRUE(abc.insertIntoShell());
  ASSERT_TRUE(upper.insertIntoShell());
  ASSERT_STREQ(upper.ob->name, "A_abc");
  struct {
    const char* name;
    S_OB* found;
  } cases[] = {{"abc", abc.ob}, {"a_abc", abc.ob}, {"A_abc", upper.ob},
               {"ab", nullptr}, {"a_", nullptr},   {"", nullptr}};
  for (const auto& c : cases) EXPECT_EQ(VekMolob::findObByName(c.name), c.found) << c.name;
}

TEST_F(VekMolobShell, BinaryRoundTripThroughTheHandle) {
  VekMolob m = handleOn(buildObject("bin", {{2, 3}, {1}}));
  OBinStream out;
  ASSERT_TRUE(m.writeBinary(&out, 0));
  VekMolob().writeBinary(&out, 0);  // the null record follows
  int recordLength = out.length();
  // The extra byte lies behind both records, so a read that runs too far shows in the final
  // position instead of stopping at the end of the data.
  out.write1(static_cast<unsigned char>(0x5a));

  IBinStream in(out);
  // The handle starts with another object to show that reading replaces what it held.
  VekMolob r = handleOn(buildObject("old", {{1}}));
  ASSERT_TRUE(r.readBinary(&in));
  ASSERT_NE(r.ob, nullptr);
  EXPECT_NE(r.ob, m.ob);
  EXPECT_EQ(r.ob->refCount, 1);
  EXPECT_STREQ(r.print().c_str(), "bin[nat=6,nre=3]");
  EXPECT_EQ(VekMolob::countNmol(r.ob), 2);
  EXPECT_EQ(r.ob->next, nullptr);  // not entered in the shell chain

  // The second record is the null one: reading it succeeds and empties the handle, unlike a failed
  // read, which returns false.
  ASSERT_TRUE(r.readBinary(&in));
  EXPECT_EQ(r.ob, nullptr);
  EXPECT_EQ(in.position(), recordLength);
}

TEST_F(VekMolobShell, TruncatedRecordLeavesTheStreamAndAnEmptyHandle) {
  VekMolob m = handleOn(buildObject("t", {{4}}));
  OBinStream out;
  ASSERT_TRUE(m.writeBinary(&out, 0));
  // The cuts range from no data at all to one byte short of the full record. In each case the old
  // object is dropped and the position goes back to the start.
  for (int n : {0, 3, out.length() / 2, out.length() - 1}) {
    IBinStream in(out.data(), n);
    VekMolob r = handleOn(buildObject("old", {{1}}));
    EXPECT_FALSE(r.readBinary(&in)) << n;
    EXPECT_EQ(r.ob, nullptr) << n;
    EXPECT_EQ(in.position(), 0) << n;
  }
}

}  // namespace vekmolob_test
