// Tests of the deletion of atoms, residues and molecules out of objects that
// stay: the repairs of residues, the atom chain, sites, bonds between
// molecules, molecule-start torsions, the current object and the ligand
// setting.
#include "engine/objects/model/objdelete.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"
#include "base/values/kivstring.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/commands/bondtype.h"  // mkDtBond
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // thruAtoms
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "seltree.h"

namespace objdelete_test {

using seltree::Mol;
using seltree::Res;

class DeleteTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  // Names of the atoms along the object's atom chain.
  static std::string chain(S_OB* ob) {
    std::string s;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) s += std::string(s.empty() ? "" : " ") + a->name;
    return s;
  }
  // The same names walked back from the chain's tail, or "broken" where a
  // link back does not match the link forward.
  static std::string chainBackwards(S_OB* ob) {
    S_AT* tail = obFirstAtom(ob);
    if (tail && tail->prev) return "broken";
    while (tail && tail->next) {
      if (tail->next->prev != tail) return "broken";
      tail = tail->next;
    }
    std::string s;
    for (S_AT* a = tail; a; a = a->prev) s = std::string(a->name) + (s.empty() ? "" : " ") + s;
    return s;
  }
  static S_SWFT* addSite(S_ML* ml, int first, int last, int nPos, char kind, int third = 0,
                         int fourth = 0) {
    S_SWFT* s = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    s->from = first;
    s->to = last;
    s->pos3 = third;
    s->pos4 = fourth;
    setSitePoints(s, nPos);
    s->kind = kind;
    s->de = msncpy("site", -1);
    S_SWFT** t = &ml->sites;
    while (*t) t = &(*t)->next;
    *t = s;
    return s;
  }
};

// A chain of ten amino acids after an N-terminal group of class 5.
std::vector<Res> chainOfTen() {
  std::vector<Res> r;
  r.push_back({"ace", 0, {"c"}, 5, 'X'});
  for (int i = 1; i <= 10; i++) r.push_back({"ala", i, {"n", "ca"}, 0, 'A'});
  return r;
}

TEST_F(DeleteTest, SitesFollowTheDeletedResidue) {
  struct Case {
    int first, last, nPos;
    char kind;
    int third, fourth;
    bool kept;
    int eFirst, eLast, eNPos, eThird;
  } cases[] = {
      {3, 7, 0, 'b', 0, 0, true, 3, 6, 0, 0},     // range over 5
      {5, 5, 0, 'b', 0, 0, false, 0, 0, 0, 0},    // the residue alone
      {5, 10, 0, 's', 0, 0, true, 9, 9, 0, 0},    // "ste" kind: two points
      {4, 4, 0, 'b', 0, 0, true, 4, 4, 0, 0},     // before: unchanged
      {8, 8, 1, 'b', 0, 0, true, 7, 7, 0, 0},     // one point after
      {2, 5, 3, 'b', 9, 0, true, 2, 8, 2, 0},     // list of three: 5 goes
      {5, 6, 5, 'b', 0, 0, true, 5, 5, 5, 0},     // range form 5 to 7
      {5, 5, 6, 'b', 0, 0, false, 0, 0, 0, 0},    // range of one, emptied
      {1, 9, 4, 'e', 5, 7, true, 1, 8, 3, 6},     // four points
  };
  for (const Case& c : cases) {
    S_OB* ob = seltree::addObject("p", 1, {Mol{"a", chainOfTen()}});
    S_ML* ml = ob->firstMol;
    addSite(ml, c.first, c.last, c.nPos, c.kind, c.third, c.fourth);
    S_RE* fifth = seltree::residueOf(ob, 5);
    dtResidue(fifth, 0);
    if (!c.kept) {
      EXPECT_EQ(ml->sites, nullptr) << c.first << ".." << c.last << " n=" << c.nPos;
    } else {
      ASSERT_NE(ml->sites, nullptr) << c.first << ".." << c.last << " n=" << c.nPos;
      EXPECT_EQ(ml->sites->from, c.eFirst) << c.first << ".." << c.last << " n=" << c.nPos;
      EXPECT_EQ(ml->sites->to, c.eLast) << c.first << ".." << c.last << " n=" << c.nPos;
      EXPECT_EQ(sitePoints(ml->sites), c.eNPos) << c.first << ".." << c.last << " n=" << c.nPos;
      EXPECT_EQ(ml->sites->pos3, c.eThird) << c.first << ".." << c.last << " n=" << c.nPos;
    }
    EXPECT_EQ(ml->nRes, 10);
    dtObject(ob, KF_simple);
  }
}

TEST_F(DeleteTest, ResiduesOfOtherClassesDoNotShiftSites) {
  // Deleting the N-terminal group keeps positions; the unknown class too.
  S_OB* ob = seltree::addObject("p", 1, {Mol{"a", chainOfTen()}});
  addSite(ob->firstMol, 3, 7, 0, 'b');
  dtResidue(ob->firstMol->firstRes, 0);
  EXPECT_EQ(ob->firstMol->sites->from, 3);
  EXPECT_EQ(ob->firstMol->sites->to, 7);
  EXPECT_EQ(chain(ob).substr(0, 4), "n ca");
}

TEST_F(DeleteTest, EmptyResiduesGoInOneWalkWithTheirSites) {
  S_OB* ob = seltree::addObject("p", 1, {Mol{"a", chainOfTen()}});
  S_ML* ml = ob->firstMol;
  addSite(ml, 3, 7, 0, 'b');
  addSite(ml, 9, 9, 0, 'b');
  // Residues 4 and 9 lose their atoms.
  for (int number : {4, 9}) {
    S_RE* re = seltree::residueOf(ob, number);
    while (residueAtoms(re)) dtAtom(re->firstAtom);
  }
  EXPECT_EQ(dtEmptyResidues(ml, 0), 2);
  EXPECT_EQ(ml->nRes, 9);
  ASSERT_NE(ml->sites, nullptr);
  EXPECT_EQ(ml->sites->from, 3);
  EXPECT_EQ(ml->sites->to, 6);
  EXPECT_EQ(ml->sites->next, nullptr);  // the site on 9 went with it
  EXPECT_EQ(seltree::residueOf(ob, 4), nullptr);
  EXPECT_EQ(seltree::residueOf(ob, 9), nullptr);
  int atoms = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) atoms++;
  EXPECT_EQ(atoms, 17);
}

// A Cartesian residue's atoms leave the chain as one run: the links on both
// sides of it, read forwards and backwards, close over the gap.
TEST_F(DeleteTest, CartesianResidueLeavesTheChainWholeInBothDirections) {
  struct Case {
    int number;  // residue deleted
    const char* left;
  } cases[] = {{1, "n ca n"}, {2, "n ca c n"}, {3, "n ca c n ca"}};
  for (const Case& c : cases) {
    S_OB* ob = seltree::addObject("c", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"gly", 2, {"n", "ca"}}}},
                                          Mol{"b", {Res{"ser", 3, {"n"}}}}});
    S_RE* re = seltree::residueOf(ob, c.number);
    ASSERT_NE(re, nullptr) << c.number;
    re->labelAtom = re->firstAtom->next ? re->firstAtom->next : re->firstAtom;
    dtResidue(re, 0);
    EXPECT_EQ(chain(ob), c.left) << c.number;
    EXPECT_EQ(chainBackwards(ob), c.left) << c.number;
    dtObject(ob, KF_simple);
  }
}

TEST_F(DeleteTest, AtomDeletionRepairsFirstAndLabelAtoms) {
  S_OB* ob = seltree::addObject("c", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"gly", 2, {"n", "ca"}}}}});
  S_RE* re = ob->firstMol->firstRes;
  S_AT* n = re->firstAtom;
  S_AT* ca = n->next;
  re->labelAtom = n;
  dtAtom(n);
  EXPECT_EQ(re->firstAtom, ca);
  EXPECT_EQ(re->labelAtom, ca);
  EXPECT_EQ(ca->prev, nullptr);
  EXPECT_EQ(chain(ob), "ca c n ca");
  re->labelAtom = ca->next;
  dtAtom(ca->next);  // the label atom, not the first
  EXPECT_EQ(re->labelAtom, ca);
  EXPECT_EQ(ca->next, re->next->firstAtom);
  EXPECT_NE(ob->firstMol->flags & NODE_CHANGED, 0u);
}

TEST_F(DeleteTest, InternalCoordinateAtomLeavesTheTreeOrderAndItsGroup) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c", "o"}}}}});
  S_AT* n = seltree::atomAt(ob, 0);
  S_AT* ca = n->next;
  S_AT* c = ca->next;
  S_AT* o = c->next;
  c->vk->auxLink = ca;
  o->vk->auxLink = ca;
  ca->vk->c2 = static_cast<S_AT**>(calloc(2, sizeof(S_AT*)));
  dtAtom(ca);
  EXPECT_EQ(n->vk->chainNext, c);
  EXPECT_EQ(c->vk->chainPrev, n);
  EXPECT_EQ(n->next, c);
  EXPECT_EQ(c->vk->auxLink, c);  // the group hangs on the following atom
  EXPECT_EQ(o->vk->auxLink, c);
}

TEST_F(DeleteTest, FirstMoleculeOfInternalObjectRebasesMoleculeStarts) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}},
                                        Mol{"b", {Res{"ala", 2, {"n", "ca"}}}},
                                        Mol{"c", {Res{"ala", 3, {"n", "ca"}}}}});
  S_AT* a1 = seltree::atomAt(ob, 0);
  S_AT* b1 = seltree::atomAt(ob, 2);
  S_AT* c1 = seltree::atomAt(ob, 4);
  S_AT* origin = &sh->originAtoms[2];
  a1->vk->torsion = 1.0;
  a1->vk->tKind = 1;
  a1->vk->phaseBase = a1;
  for (S_AT* s : {b1, c1}) {
    s->vk->parent = origin;
    s->vk->phaseBase = a1;
    s->vk->tKind = 0;
    std::strcpy(s->vk->tName, "fn");
  }
  b1->vk->torsion = 0.5;   // relative to a1: absolute 1.5
  c1->vk->torsion = 0.25;  // relative to a1: absolute 1.25
  double abs1 = 1.0 + 0.25;
  dt1Molecule(ob->firstMol, 0);
  EXPECT_EQ(ob->firstMol->name, std::string("b"));
  EXPECT_DOUBLE_EQ(b1->vk->torsion, 1.5);
  EXPECT_EQ(b1->vk->tKind, 1);
  EXPECT_EQ(b1->vk->phaseBase, b1);
  EXPECT_EQ(b1->vk->tName[0], 't');
  EXPECT_EQ(c1->vk->phaseBase, b1);
  EXPECT_EQ(c1->vk->tName[0], 'f');
  // Relative to the new first atom the third start keeps its absolute value.
  EXPECT_DOUBLE_EQ(b1->vk->torsion + c1->vk->torsion, abs1);
  EXPECT_EQ(ob->nMol, 2);
}

TEST_F(DeleteTest, BondsBetweenMoleculesOfAnInternalObject) {
  int type = 0;
  static_cast<S_VALO*>(fnimnaValue("l_warn", &type))->value = 1;
  S_AT* origin = &sh->originAtoms[2];
  // The deleted molecule hangs on the kept one: only the bond goes.
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}, Mol{"b", {Res{"ala", 2, {"n", "ca"}}}}});
  S_AT* aca = seltree::atomAt(ob, 1);
  S_AT* bn = seltree::atomAt(ob, 2);
  seltree::bond(aca, bn);  // bn's tree parent is aca
  S_ML* b = ob->firstMol->next;
  std::string err = testshell::errorsOf([&] { dt1Molecule(b, 0); });
  EXPECT_NE(err.find(" Warning> [357] deleting intermolecular bond n <--> ca\n"), std::string::npos) << err;
  EXPECT_EQ(aca->nb[0], nullptr);
  dtObject(ob, KF_simple);
  // The kept molecule hangs on the deleted one: it goes to the origin.
  ob = seltree::addObject("w", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}, Mol{"b", {Res{"ala", 2, {"n", "ca"}}}}});
  aca = seltree::atomAt(ob, 1);
  bn = seltree::atomAt(ob, 2);
  seltree::bond(aca, bn);
  err = testshell::errorsOf([&] { dt1Molecule(ob->firstMol, 0); });
  EXPECT_NE(err.find(" Warning> [356] reattaching molecule b to the origin\n"), std::string::npos) << err;
  // Two virtual atoms under the origin now carry b, where a's atoms were,
  // and come just before it in the chain.
  S_AT* vt2 = bn->vk->parent;
  ASSERT_NE(vt2, nullptr);
  EXPECT_STREQ(vt2->name, "vt2");
  S_AT* vt1 = vt2->vk->parent;
  ASSERT_NE(vt1, nullptr);
  EXPECT_STREQ(vt1->name, "vt1");
  EXPECT_EQ(vt1->vk->parent, origin);
  EXPECT_EQ(obFirstAtom(ob), vt1);
  EXPECT_EQ(vt1->next, vt2);
  EXPECT_EQ(vt2->next, bn);
  EXPECT_EQ(bn->prev, vt2);
  EXPECT_EQ(vt1->prev, nullptr);
  // The rebuild bonds b to its new tree parent.
  EXPECT_EQ(bn->nb[0], vt2);
  EXPECT_EQ(ob->firstMol->name, std::string("b"));
}

TEST_F(DeleteTest, CartesianMoleculeLosesItsBondsToOthers) {
  S_OB* ob = seltree::addObject("c", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}},
                                        Mol{"b", {Res{"ala", 2, {"n", "ca"}}}},
                                        Mol{"c", {Res{"hoh", 3, {"o"}}}}});
  S_AT* aca = seltree::atomAt(ob, 1);
  S_AT* bn = seltree::atomAt(ob, 2);
  S_AT* bca = seltree::atomAt(ob, 3);
  S_AT* o = seltree::atomAt(ob, 4);
  seltree::bond(bn, bca, 1);
  seltree::bond(aca, bn, 2);
  seltree::bond(bca, o, 3);
  dt1Molecule(ob->firstMol->next, 0);
  EXPECT_EQ(aca->nb[0], nullptr);
  EXPECT_EQ(aca->bondCodes, 0u);
  EXPECT_EQ(o->nb[0], nullptr);
  EXPECT_EQ(chain(ob), "n ca o");
  EXPECT_EQ(ob->firstMol->next->name, std::string("c"));
  // The only molecule left of a one-molecule object goes plainly.
  S_OB* one = seltree::addObject("one", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  dt1Molecule(one->firstMol, 0);
  EXPECT_EQ(one->firstMol, nullptr);
  EXPECT_EQ(one->nMol, 0);
}

// A molecule that goes whole takes its residues in one pass: the slot
// lists that named its atoms go (a walk of the slot afterwards meets only
// atoms that are left), its extras are freed and the chain is whole in
// both directions, whichever molecule it was; then the whole object.
TEST_F(DeleteTest, WholeMoleculeDropsSlotListsAndKeepsTheChainWhole) {
  struct Case {
    int molecule;  // index of the molecule deleted
    const char* left;
  } cases[] = {{0, "b1 b2 b3 c1"}, {1, "a1 a2 c1"}, {2, "a1 a2 b1 b2 b3"}};
  auto walked = [](int slot) {
    std::string names;
    thruAtoms(
        slot,
        [](S_AT* a, void* out) {
          *static_cast<std::string*>(out) += std::string(" ") + a->name;
          return true;
        },
        &names);
    return names;
  };
  for (const Case& c : cases) {
    S_OB* other = seltree::addObject("o", 1, {Mol{"z", {Res{"gly", 9, {"z1"}}}}});
    S_OB* ob = seltree::addObject(
        "c", 1,
        {Mol{"a", {Res{"ala", 1, {"a1", "a2"}}}}, Mol{"b", {Res{"gly", 2, {"b1"}}, Res{"ser", 3, {"b2", "b3"}}}},
         Mol{"c", {Res{"hoh", 4, {"c1"}}}}});
    for (S_OB* o : {other, ob}) {
      o->selMask |= 1u;
      for (S_ML* ml = o->firstMol; ml; ml = ml->next) {
        ml->selMask |= 1u;
        for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask |= 1u;
      }
    }
    S_ML* gone = ob->firstMol;
    for (int k = 0; k < c.molecule; k++) gone = gone->next;
    for (S_RE* re = gone->firstRes; re; re = re->next) {
      set_res_tag(re, "res");
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) set_atom_label(a, "label");
    }
    S_AT** list = static_cast<S_AT**>(calloc(4, sizeof(S_AT*)));
    list[0] = seltree::atomAt(ob, 0);
    list[1] = seltree::atomAt(ob, 3);
    list[2] = seltree::atomAt(ob, 5);
    sh->lisl[0].at = list;
    sh->slotLevel[0] = LEVEL_ATOM;
    dt1Molecule(gone, 0);
    EXPECT_EQ(sh->lisl[0].at, nullptr) << c.molecule;
    EXPECT_EQ(walked(0), std::string(" z1 ") + c.left) << c.molecule;
    EXPECT_EQ(chain(ob), c.left) << c.molecule;
    EXPECT_EQ(chainBackwards(ob), c.left) << c.molecule;
    // The object goes whole while a list names its atoms.
    sh->lisl[0].at = static_cast<S_AT**>(calloc(2, sizeof(S_AT*)));
    sh->lisl[0].at[0] = obFirstAtom(ob);
    dtObject(ob, 0);
    EXPECT_EQ(sh->lisl[0].at, nullptr) << c.molecule;
    EXPECT_EQ(walked(0), " z1") << c.molecule;
    EXPECT_EQ(chain(other), "z1") << c.molecule;
    sh->slotLevel[0] = 0;
    dtObject(other, 0);
  }
}

TEST_F(DeleteTest, BondDeletionKeepsTheOtherCodes) {
  S_OB* ob = seltree::addObject("c", 1, {Mol{"a", {Res{"ala", 1, {"c", "a", "b", "d"}}}}});
  S_AT* c = seltree::atomAt(ob, 0);
  S_AT* a = c->next;
  S_AT* b = a->next;
  S_AT* d = b->next;
  seltree::bond(c, a, 1);
  seltree::bond(c, b, 2);
  seltree::bond(c, d, 3);
  EXPECT_EQ(mkDtBond(c, b, 1, nullptr, 0x100), 1);
  EXPECT_EQ(c->nb[0], a);
  EXPECT_EQ(c->nb[1], d);
  EXPECT_EQ(c->nb[2], nullptr);
  EXPECT_EQ(c->bondCodes, 0x31u);
  EXPECT_EQ(b->nb[0], nullptr);
  EXPECT_EQ(mkDtBond(c, b, 1, nullptr, 0x100), 0);  // no such bond any more
}

TEST_F(DeleteTest, DeletingTheLigandMoleculeRewritesTheSetting) {
  S_OB* ob = seltree::addObject("cx", 1, {Mol{"p", {Res{"ala", 1, {"n"}}}},
                                         Mol{"l1", {Res{"lig", 2, {"c1"}}}},
                                         Mol{"l2", {Res{"lig", 3, {"c2"}}}}});
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue("LIGAND.selection", &type));
  ASSERT_EQ(type, WD_STRING);
  if (s->vu != sh->emptyText) free(s->vu);
  s->vu = msncpy("a_cx.l1,l2", -1);
  ob->firstMol->next->flags |= NODE_LIGAND;
  ob->firstMol->next->next->flags |= NODE_LIGAND;
  dt1Molecule(ob->firstMol->next, 0);
  EXPECT_STREQ(s->vu, "a_cx.l2");
  dtObject(ob, 0);
  EXPECT_STREQ(s->vu, "");
}

// What a deleted molecule and object own goes with them: the sanitizer
// build's leak checker sees an extra, a pool or a stored stack left behind.
TEST_F(DeleteTest, DeletionFreesExtrasPoolsAndStoredStacks) {
  S_OB* ob = seltree::addObject("x", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}, Mol{"b", {Res{"ala", 2, {"n"}}}}});
  S_ML* second = ob->firstMol->next;
  set_mol_tag(second, "tagged");
  set_res_tag(second->firstRes, "res");
  set_atom_label(second->firstRes->firstAtom, "label");
  second->linkG = calloc(1, 32);
  dt1Molecule(second, 0);
  EXPECT_EQ(ob->firstMol->next, nullptr);
  S_AK stack{};
  stack.count = 1;
  stack.nAtoms = 2;
  stack.blocks = confStride(2, 0);
  stack.data = calloc(static_cast<size_t>(stack.blocks), CF_BLOCK);
  ASSERT_TRUE(storeStackInOb(ob, &stack));
  free(stack.data);
  ASSERT_NE(ob->storedStack, nullptr);
  ob->preview = new KivString("preview");
  dtObject(ob, 0);
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(DeleteTest, StackedObjectLosesItsStackWhenAtomsChange) {
  S_OB* ob = seltree::addObject("s", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  ob->storedStack = static_cast<S_COMPRESSED_AK*>(calloc(1, sizeof(void*) * 3));
  unsigned long before = vxAtomsChangeCount;
  EXPECT_EQ(atomsChanged(nullptr, ob, 0), 1);
  EXPECT_NE(ob->storedStack, nullptr);
  atomsChanged(nullptr, ob, KF_stack);
  EXPECT_EQ(ob->storedStack, nullptr);
  EXPECT_EQ(vxAtomsChangeCount, before + 2);
}

TEST_F(DeleteTest, VariableRestraintsGoOnlyFromInternalObjects) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  ob->rs = static_cast<S_RS*>(calloc(2, sizeof(S_RS)));
  ob->rs[0].on = static_cast<S_ON*>(calloc(1, sizeof(S_ON)));
  dtAllVrestraint(ob);
  EXPECT_EQ(ob->rs, nullptr);
  S_OB* cart = seltree::addObject("c", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  cart->rs = static_cast<S_RS*>(calloc(1, sizeof(S_RS)));
  dtAllVrestraint(cart);
  EXPECT_NE(cart->rs, nullptr);  // freed with the object
}

}  // namespace objdelete_test
