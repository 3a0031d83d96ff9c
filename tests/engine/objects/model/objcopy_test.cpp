// Tests of object copies: deep copies that share no record, list or text
// with the source, masks reduced to slot 0, the name checks, label atoms,
// Cartesian copies, partial copies and the replacement of an object.
#include "engine/objects/model/objcopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "seltree.h"
#include "tests/engine/testshell.h"

namespace objcopy_test {

using seltree::Mol;
using seltree::Res;

class CopyTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  // A Cartesian protein of two molecules with bonds, a site, a private
  // residue type, symmetry and texts; every mask carries slot 3 as well.
  S_OB* source() {
    S_OB* ob = seltree::addObject("src", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"unk", 2, {"n", "ca"}}}},
                                          Mol{"b", {Res{"hoh", 3, {"o"}}}}});
    S_AT* n = seltree::atomAt(ob, 0);
    seltree::bond(n, n->next, 1);
    seltree::bond(n->next, n->next->next, 2);
    seltree::bond(n->next->next, n->next->next->next, 3);
    S_ML* ml = ob->firstMol;
    S_RETY* own = static_cast<S_RETY*>(calloc(1, sizeof(S_RETY)));
    own->description = msncpy("private", -1);
    std::strcpy(own->name, "unk");
    ml->ownTypes = own;
    ml->firstRes->next->rety = own;
    ml->sites = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    ml->sites->de = msncpy("helix", -1);
    ml->sites->from = 1;
    ml->sites->to = 2;
    ob->remark = msncpy("remark", -1);
    ob->symmetry = static_cast<S_SY*>(calloc(1, sizeof(S_SY)));
    ob->symmetry->bio = static_cast<S_BIOSY*>(calloc(1, sizeof(S_BIOSY)));
    ob->symmetry->bio->nUnits = 1;
    ob->symmetry->bio->units = static_cast<char**>(calloc(1, sizeof(char*)));
    ob->symmetry->bio->units[0] = msncpy("AB", -1);
    ob->symmetry->bio->values = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    set_atom_label(n, "first");
    ob->selMask |= 9;
    for (S_ML* m = ob->firstMol; m; m = m->next) {
      m->selMask |= 8 | 1;
      for (S_RE* r = m->firstRes; r; r = r->next) r->selMask |= 8;
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      a->selMask |= 8;
      a->dsw[0] = 0x20;
    }
    return ob;
  }
  // Every address reachable from the object.
  static std::set<const void*> addresses(S_OB* ob) {
    std::set<const void*> s{ob, ob->remark, ob->symmetry};
    if (ob->symmetry && ob->symmetry->bio) {
      s.insert(ob->symmetry->bio);
      s.insert(ob->symmetry->bio->units);
      s.insert(ob->symmetry->bio->units[0]);
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      s.insert(ml);
      for (S_SWFT* t = ml->sites; t; t = t->next) s.insert(t), s.insert(t->de);
      for (S_RETY* t = ml->ownTypes; t; t = t->next) s.insert(t), s.insert(t->description);
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        s.insert(re);
        s.insert(re->mm);
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          s.insert(a);
          s.insert(a->nb);
          if (a->extra) s.insert(a->extra);
        }
      }
    }
    s.erase(nullptr);
    return s;
  }
};

TEST_F(CopyTest, DeepCopySharesNothing) {
  S_OB* src = source();
  S_OB* copy = cpObject(src, nullptr, 1, "dup", 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(sh->lastObject, copy);
  std::set<const void*> a = addresses(src), b = addresses(copy);
  for (const void* p : b) EXPECT_EQ(a.count(p), 0u);
  // Bonds name the copies, in the same order, with their codes.
  S_AT* n = obFirstAtom(copy);
  EXPECT_EQ(n->nb[0], n->next);
  EXPECT_EQ(n->next->nb[0], n);
  EXPECT_EQ(n->next->nb[1], n->next->next);
  EXPECT_EQ(n->next->bondCodes, 0x21u);
  EXPECT_EQ(n->next->next->next->re, copy->firstMol->firstRes->next);
  // The private type was copied, the library's shared.
  S_RE* second = copy->firstMol->firstRes->next;
  EXPECT_EQ(second->rety, copy->firstMol->ownTypes);
  EXPECT_STREQ(second->rety->description, "private");
  EXPECT_EQ(copy->firstMol->firstRes->rety, src->firstMol->firstRes->rety);
  EXPECT_STREQ(atom_exlabel(n), "first");
  EXPECT_STREQ(copy->symmetry->bio->units[0], "AB");
  // Nothing of the copy map stays in a Cartesian source.
  for (S_AT* at = obFirstAtom(src); at; at = at->next) EXPECT_EQ(at->vk, nullptr);
  EXPECT_EQ(copy->firstMol->ob, copy);
  EXPECT_EQ(copy->nMol, 2);
  // Deleting the source leaves the copy whole.
  dtObject(src, 0);
  int atoms = 0;
  for (S_AT* at = obFirstAtom(copy); at; at = at->next) atoms++;
  EXPECT_EQ(atoms, 6);
}

TEST_F(CopyTest, MasksAndDisplayFollowTheFlags) {
  S_OB* src = source();
  struct Case {
    unsigned long long flags;
    uint32_t mask;
    uint32_t display;
  } cases[] = {{0, 1, 0}, {KF_selection, 9, 0}, {KF_graphic, 1, 0x20}};
  int k = 0;
  for (const Case& c : cases) {
    std::string name = "c" + std::to_string(k++);
    S_OB* copy = cpObject(src, nullptr, 1, name.c_str(), 0, c.flags);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->selMask, c.mask) << name;
    for (S_ML* ml = copy->firstMol; ml; ml = ml->next) {
      EXPECT_EQ(ml->selMask, c.mask) << name;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        EXPECT_EQ(re->selMask, c.mask & ~1u) << name;  // residues had only slot 3
    }
    for (S_AT* a = obFirstAtom(copy); a; a = a->next) {
      EXPECT_EQ(a->selMask, c.mask) << name;
      EXPECT_EQ(a->dsw[0], c.display) << name;
    }
  }
}

TEST_F(CopyTest, NameChecks) {
  S_OB* src = source();
  S_OB* other = seltree::addObject("other", 1, {Mol{"x", {Res{"ala", 1, {"n"}}}}});
  std::string err = testshell::errorsOf([&] { EXPECT_EQ(cpObject(src, nullptr, 1, "src", 0, 0), nullptr); });
  EXPECT_NE(err.find("[2994] cannot copy object src onto itself"), std::string::npos) << err;
  err = testshell::errorsOf([&] { EXPECT_EQ(cpObject(src, nullptr, 1, "other", 0, 0), nullptr); });
  EXPECT_NE(err.find("[2995] object other already exists"), std::string::npos) << err;
  EXPECT_EQ(sh->lastObject, other);
  // With delete the namesake goes; being current, its place as current is
  // the copy's.
  sh->cuob = other;
  S_OB* copy = cpObject(src, nullptr, 1, "other", 0, KF_delete);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(sh->cuob, copy);
  EXPECT_EQ(sh->firstObject, src);
  EXPECT_EQ(src->next, copy);
}

TEST_F(CopyTest, PartialCopiesAndDroppedBonds) {
  S_OB* src = source();
  S_AT* o = seltree::atomAt(src, 5);
  seltree::bond(seltree::atomAt(src, 3), seltree::atomAt(src, 4), 5);
  seltree::bond(seltree::atomAt(src, 4), o, 4);  // a bond into molecule b
  // Mask 2 selects no molecule: an object without molecules.
  S_OB* none = cpObject(src, nullptr, 2, "none", 0, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->firstMol, nullptr);
  // Only the first molecule: the bond to b is dropped with its code.
  S_OB* first = cpObject(src, src->firstMol, 0, "first", 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->nMol, 1);
  S_AT* last = seltree::atomAt(first, 4);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->next, nullptr);
  EXPECT_EQ(last->nb[0], last->prev);
  EXPECT_EQ(last->nb[1], nullptr);
  EXPECT_EQ(last->bondCodes, 0x5u);
}

TEST_F(CopyTest, LabelAtomBeforeTheFirstAtomIsFoundByWalkingBack) {
  S_OB* src = source();
  S_RE* second = src->firstMol->firstRes->next;
  second->labelAtom = second->firstAtom->prev;  // an atom of the residue before
  src->firstMol->firstRes->labelAtom = nullptr;
  S_OB* copy = cpObject(src, nullptr, 1, "lab", 0, 0);
  ASSERT_NE(copy, nullptr);
  S_RE* c2 = copy->firstMol->firstRes->next;
  EXPECT_EQ(c2->labelAtom, c2->firstAtom->prev);
  EXPECT_EQ(copy->firstMol->firstRes->labelAtom, nullptr);
}

TEST_F(CopyTest, CartesianCopyOfAnInternalObject) {
  S_OB* ic = seltree::addObject("ic", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  ic->firstMol->firstRes->firstAtom->vk->tMask = 0x11;
  S_OB* copy = cpObject(ic, nullptr, 1, "flat", 1, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type, 1);
  for (S_AT* a = obFirstAtom(copy); a; a = a->next) EXPECT_EQ(a->vk, nullptr);
  // The source keeps its own records.
  for (S_AT* a = obFirstAtom(ic); a; a = a->next) EXPECT_NE(a->vk, nullptr);
  EXPECT_EQ(ic->firstMol->firstRes->firstAtom->vk->tMask, 0x11u);
}

// An internal-coordinate copy ends with the rebuild of the residue-ordered
// atom list, which the model builder owns: until it lands the copy fails
// and is deleted again.
// An internal-coordinate copy gets its topology rebuilt and joins the chain.
TEST_F(CopyTest, InternalCopyIsRebuilt) {
  S_OB* ic = seltree::addObject("ic", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  ic->firstMol->selMask = 1;
  S_OB* copy = nullptr;
  std::string err = testshell::errorsOf([&] { copy = cpObject(ic, nullptr, 1, "ic2", 0, 0); });
  ASSERT_NE(copy, nullptr) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(sh->lastObject, copy);
  EXPECT_EQ(ic->next, copy);
  EXPECT_STREQ(copy->name, "ic2");
  ASSERT_NE(copy->firstMol, nullptr);
  EXPECT_NE(copy->firstMol, ic->firstMol);
  EXPECT_EQ(copy->firstMol->ob, copy);
}

TEST_F(CopyTest, DetachedCopyStaysOutOfTheChain) {
  S_OB* src = source();
  S_OB* local = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  ASSERT_TRUE(cpObjectDataTo(local, src, nullptr, 1, "loc", 0, KF_local));
  EXPECT_EQ(sh->lastObject, src);
  EXPECT_EQ(src->next, nullptr);
  EXPECT_EQ(local->firstMol->ob, local);
  dtObject(local, KF_local);
  EXPECT_EQ(local->firstMol, nullptr);
  free(local);
}

TEST_F(CopyTest, OverwriteTakesThePlaceAndTheName) {
  S_OB* a = seltree::addObject("a", 1, {Mol{"x", {Res{"ala", 1, {"n"}}}}});
  S_OB* b = seltree::addObject("b", 1, {Mol{"x", {Res{"ala", 1, {"n"}}}}});
  S_OB* c = seltree::addObject("c", 1, {Mol{"x", {Res{"ala", 1, {"n"}}}}});
  S_OB* d = seltree::addObject("d", 1, {Mol{"x", {Res{"ala", 1, {"n"}}}}});
  EXPECT_EQ(overwriteObject(d, a, KF_name), 1);
  EXPECT_EQ(sh->firstObject, d);
  EXPECT_EQ(d->next, b);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(sh->lastObject, c);
  EXPECT_STREQ(d->name, "a");
  EXPECT_EQ(d->number, 1);
  EXPECT_EQ(ptobna("a"), d);
  EXPECT_EQ(ptobna("d"), nullptr);
  EXPECT_EQ(ptmlna("x", b), b->firstMol);
  EXPECT_EQ(ptmlna("y", b), nullptr);
}

}  // namespace objcopy_test
