// Tests of the undo ring: console scripts with their listing, the halving
// of a full history, the queries, the states of the background, selection
// and display kinds restored by undo and redo, and one ring per shell.
#include "engine/shell/interp/undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/interp/treeobject.h"
#include "tests/engine/testscript.h"

namespace undo_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

class UndoTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
    }
    ScriptTest::TearDown();
  }
  S_VAGROB* grob(const char* name) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1);
    return index >= 0 ? &sh->vagrob[index] : nullptr;
  }
  static void expectAt(const S_AT* a, double x, double y, double z) {
    EXPECT_NEAR(a->x, x, 1e-9) << a->name;
    EXPECT_NEAR(a->y, y, 1e-9) << a->name;
    EXPECT_NEAR(a->z, z, 1e-9) << a->name;
  }
  void setMnundo(long long n) {
    int type = 0;
    S_VAII* v = static_cast<S_VAII*>(fnimnaValue("mnundo", &type));
    ASSERT_EQ(type, WD_INTEGER);
    v->value = n;
  }
  // Object t: molecule m with residues 1 (a, b) and 2 (c).
  S_OB* tree() {
    return seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"a", "b"}}, Res{"gly", 2, {"c"}}}}});
  }
  // The as_graph bits of the atoms along the chain, as a text of 0 and 1.
  static std::string graphBits(S_OB* ob) {
    std::string s;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) s += (at->selMask >> 2) & 1 ? '1' : '0';
    return s;
  }
  static void markGraph(S_OB* ob, const char* bits) {
    ob->selMask |= 4;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->selMask |= 4;
      for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask |= 4;
    }
    int i = 0;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next, i++)
      at->selMask = bits[i] == '1' ? at->selMask | 4 : at->selMask & ~4u;
  }
};

// Each script runs on the ring the scripts before it left.
TEST_F(UndoTest, ConsoleStepsAndListing) {
  const Script scripts[] = {
      {"undo list\n", "\nlist  : \n", nullptr},
      {"redo\nundo\nundo list\n", "\nlist  : \n", nullptr},
      {"undo background\nundo list\n", "\nlist  :   0  background -1|\n", nullptr},
      // Undoing the newest entry saves the present state into its redo slot.
      {"undo\nundo list\n", "\nlist  :   0* background 50|\n", nullptr},
      {"undo\nundo list\n", "\nlist  :   0* background 50|\n", nullptr},
      // Redoing the newest entry frees its redo copy.
      {"redo\nundo list\n", "\nlist  :   0  background -1|\n", nullptr},
      {"redo\nundo list\n", "\nlist  :   0  background -1|\n", nullptr},
      // A refused kind leaves the counters; the older entry has been
      // linked to its redo copy by then.
      {"undo conf\nundo list\n", "\nlist  :   0  background 50|\n", "can not push conf to the undo stack"},
      {"undo object\n", "", "can not push object to the undo stack"},
      // A new kind after another links the older entry to the redo copy
      // of the state the older action left.
      {"undo select\nundo list\n", "\nlist  :   0  background 50|  1  select -1|\n", nullptr},
      // Pushing after an undo drops the undone entries.
      {"undo\nundo view\nundo list\n", "\nlist  :   0  background 50|  1  view -1|\n", nullptr},
      {"undo clear\nundo list\n", "\nlist  : \n", nullptr},
      // Connected moves and colours take their places without complaint.
      {"undo connect\nundo color\nundo list\n", "\nlist  :   0  connect 54|  1  color -1|\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(UndoTest, QueriesAndRefusedPushes) {
  EXPECT_EQ(Undo(cm_command, 1), cm_none);
  EXPECT_EQ(Undo(cm_reverse, 1), cm_none);
  EXPECT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(Undo(cm_redo, 1), 1);
  EXPECT_EQ(Undo(cm_background, 1), 1);
  EXPECT_EQ(Undo(cm_view, 1), 1);
  EXPECT_EQ(Undo(cm_command, 1), cm_view);
  EXPECT_EQ(Undo(cm_reverse, 1), cm_none);  // nothing undone
  EXPECT_EQ(Undo(cm_conf, 1), 1);
  testshell::drain(err);
  EXPECT_EQ(Undo(cm_full, 1), 2);
  EXPECT_EQ(Undo(cm_number, 1), 2);
  EXPECT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(Undo(cm_number, 1), 1);
  EXPECT_EQ(Undo(cm_command, 1), cm_background);
  EXPECT_EQ(Undo(cm_reverse, 1), cm_view);  // the redo copy of the view
  EXPECT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(Undo(cm_reverse, 1), cm_background);
}

TEST_F(UndoTest, FullHistoryIsHalved) {
  for (int i = 1; i <= 47; i++) ASSERT_EQ(Undo(i % 2 ? cm_background : cm_view, 1), 1);
  EXPECT_EQ(Undo(cm_number, 1), 47);
  ASSERT_EQ(Undo(cm_view, 1), 1);
  EXPECT_EQ(Undo(cm_number, 1), 23);
  EXPECT_EQ(Undo(cm_full, 1), 23);
  // The link of the newest background entry followed it down by 25.
  const S_UNDO_RING* r = undoRing();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->un[21].kind, cm_background);
  EXPECT_EQ(r->un[21].link, 50);
  EXPECT_EQ(r->un[50].link, 21);
  for (int i = 23; i < 50; i++) EXPECT_EQ(r->un[i].kind, 0) << i;
}

TEST_F(UndoTest, NewSizeOrSwitchedOffEmptiesTheHistory) {
  ASSERT_EQ(Undo(cm_background, 1), 1);
  ASSERT_EQ(Undo(cm_view, 1), 1);
  setMnundo(20);
  EXPECT_EQ(Undo(cm_full, 1), 0);
  EXPECT_EQ(undoRing()->mnundo, 20);
  for (int i = 0; i < 18; i++) ASSERT_EQ(Undo(cm_background, 1), 1);
  EXPECT_EQ(Undo(cm_number, 1), 8);  // halved by 10 at 18
  setLogical("l_undo", 0);
  EXPECT_EQ(Undo(cm_background, 1), cm_none);
  setLogical("l_undo", 1);
  EXPECT_EQ(Undo(cm_full, 1), 0);
}

TEST_F(UndoTest, BackgroundComesBackAndForth) {
  sh->ext->backgroundIndex = 3;
  ASSERT_EQ(Undo(cm_background, 1), 1);
  sh->ext->backgroundIndex = 7;
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(sh->ext->backgroundIndex, 3);
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  EXPECT_EQ(sh->ext->backgroundIndex, 7);
}

// Push select, push display, undo twice, redo once: the selection comes
// back from the redo copy made when display was pushed.
TEST_F(UndoTest, SelectionAndDisplayWords) {
  S_OB* ob = tree();
  markGraph(ob, "100");
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) at->dsw[0] = 1;
  ASSERT_EQ(Undo(cm_select, 1), 1);
  markGraph(ob, "011");
  ASSERT_EQ(Undo(cm_display, 1), 1);
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) at->dsw[0] = 2;
  ob->firstMol->firstRes->dsw[0] = 5;
  markGraph(ob, "111");

  ASSERT_EQ(Undo(cm_undo, 1), 1);  // display words of the push
  EXPECT_EQ(graphBits(ob), "111");
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) EXPECT_EQ(at->dsw[0], 1u);
  EXPECT_EQ(ob->firstMol->firstRes->dsw[0], 0u);
  ASSERT_EQ(Undo(cm_undo, 1), 1);  // the selection of the first push
  EXPECT_EQ(graphBits(ob), "100");
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  EXPECT_EQ(graphBits(ob), "011");
  ASSERT_EQ(Undo(cm_redo, 1), 1);  // the newest state again
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) EXPECT_EQ(at->dsw[0], 2u);
  EXPECT_EQ(ob->firstMol->firstRes->dsw[0], 5u);
}

// Colour entries keep every atom's colour bytes and every residue's
// colours; a display entry keeps the words of the planes in use with the
// colours, the current plane and the origin flag.
TEST_F(UndoTest, ColoursAndPlanesComeBack) {
  S_OB* ob = tree();
  S_RE* first = ob->firstMol->firstRes;
  auto paint = [&](unsigned char base) {
    unsigned char k = base;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      at->wireColor = k++;
      at->atomSiteColor = k++;
    }
    first->ribbonColor = k++;
    first->next->baseColor = k++;
  };
  paint(10);
  ASSERT_EQ(Undo(cm_color, 1), 1);
  EXPECT_EQ(undoRing()->un[0].size, 3 * 10 + 2 * 4);
  paint(100);
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  S_AT* a = obFirstAtom(ob);
  EXPECT_EQ(a->wireColor, 10);
  EXPECT_EQ(a->atomSiteColor, 11);
  EXPECT_EQ(a->next->next->atomSiteColor, 15);
  EXPECT_EQ(first->ribbonColor, 16);
  EXPECT_EQ(first->next->baseColor, 17);
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  EXPECT_EQ(a->wireColor, 100);
  EXPECT_EQ(first->next->baseColor, 107);

  // Display: words 0 to 2 with three planes in use, plane 2 current.
  ASSERT_EQ(Undo(cm_clear, 1), 1);
  sh->ext->gfPlanesTop = 3;
  sh->ext->gfPlane = 2;
  sh->ext->oriDraw = 1;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) at->dsw[0] = 1, at->dsw[1] = 2, at->dsw[2] = 4, at->dsw[3] = 8;
  first->dsw[0] = first->dsw[2] = 0x20000;
  ASSERT_EQ(Undo(cm_display, 1), 1);
  EXPECT_EQ(undoRing()->un[0].planes, 3);
  EXPECT_EQ(undoRing()->un[0].size, 5 * 3 * 4 + 3 * 10 + 2 * 4);
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) memset(at->dsw, 0, sizeof at->dsw), at->wireColor = 1;
  first->dsw[0] = first->dsw[2] = 0;
  sh->ext->gfPlane = 1;
  sh->ext->gfPlanesTop = 2;
  sh->ext->oriDraw = 0;
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    EXPECT_EQ(at->dsw[0], 1u);
    EXPECT_EQ(at->dsw[2], 4u);
    EXPECT_EQ(at->dsw[3], 0u);  // beyond the planes in use
  }
  EXPECT_EQ(a->wireColor, 100);
  EXPECT_EQ(first->dsw[2], 0x20000u);
  EXPECT_EQ(ob->firstMol->dsw[0] & 0x20000u, 0x20000u);  // the summary follows
  EXPECT_EQ(sh->ext->gfPlane, 2);
  EXPECT_EQ(sh->ext->gfPlanesTop, 3);
  EXPECT_EQ(sh->ext->oriDraw, 1);
  sh->ext->oriDraw = 0;
}

// A connected move is saved after it happened: undo moves the molecules
// it names back by the inverse motion, redo forward again; both leave
// nothing connected.
TEST_F(UndoTest, ConnectedMoveGoesBackAndForth) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"a"}}}}, Mol{"n", {Res{"gly", 2, {"b"}}}}});
  S_ML* m = ob->firstMol;
  S_AT* a = obFirstAtom(ob);
  S_AT* b = a->next;
  a->x = 1, a->y = 0, a->z = 0;
  b->x = 4, b->y = 5, b->z = 6;
  m->selMask |= 4u;
  // Row-major: a turn of 90 degrees about z and the shift (1, 2, 3).
  const double motion[16] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 0};
  memcpy(LastSuperMatrix, motion, sizeof motion);
  ASSERT_EQ(Undo(cm_connect, 1), 1);
  const S_UNDO& e = undoRing()->un[0];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data), e.size), mlst(m));
  EXPECT_EQ(e.frame[15], 1.0);
  m->selMask &= ~4u;
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  // The inverse motion R^t (x - t) moves the named molecule only.
  expectAt(a, -2, 0, -3);
  expectAt(b, 4, 5, 6);
  EXPECT_EQ(m->selMask & 4u, 0u);
  EXPECT_EQ(ob->selMask & 4u, 0u);
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  expectAt(a, 1, 0, 0);
  expectAt(b, 4, 5, 6);
  // Superimpose names every molecule of a connected object.
  ob->selMask |= 4u;
  ASSERT_EQ(Undo(cm_superimpose, 1), 1);
  const S_UNDO& s = undoRing()->un[undoRing()->iun - 1];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data), s.size),
            std::string(mlst(m)) + "," + mlst(m->next));
  ob->selMask &= ~4u;
}

// A selection walk descends only into marked nodes: an unmarked residue's
// atoms are neither saved nor touched on restore.
TEST_F(UndoTest, SelectionSkipsUnmarkedBranches) {
  S_OB* ob = tree();
  markGraph(ob, "110");
  S_RE* second = ob->firstMol->firstRes->next;
  second->selMask &= ~4u;
  ASSERT_EQ(Undo(cm_select, 1), 1);
  EXPECT_EQ(undoRing()->un[0].count, 1 + 1 + 2 + 2);
  markGraph(ob, "001");
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(graphBits(ob), "110");
  EXPECT_EQ(second->selMask & 4u, 0u);
}

// Two shells (two viewers of one page) keep separate rings.
TEST_F(UndoTest, OneRingPerShell) {
  sh->ext->backgroundIndex = 3;
  ASSERT_EQ(Undo(cm_background, 1), 1);
  sh->ext->backgroundIndex = 4;
  S_VKSHELL_* first = sh;
  sh = nullptr;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  S_VKSHELL_* second = sh;
  EXPECT_EQ(Undo(cm_full, 1), 0);
  second->ext->backgroundIndex = 9;
  ASSERT_EQ(Undo(cm_background, 1), 1);
  ASSERT_EQ(Undo(cm_view, 1), 1);
  EXPECT_EQ(Undo(cm_full, 1), 2);
  sh = first;
  EXPECT_EQ(Undo(cm_full, 1), 1);
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(first->ext->backgroundIndex, 3);
  EXPECT_EQ(second->ext->backgroundIndex, 9);
  sh = second;
  EXPECT_EQ(deleteShell(), 1);
  sh = first;
}

// The atom kind keeps the two atom slots with their positions: undo puts
// them back, redo the moved ones; clearing the ring empties the slots.
TEST_F(UndoTest, AtomPositionsComeBack) {
  S_OB* ob = tree();
  S_AT* a = obFirstAtom(ob);
  S_AT* c = a->next->next;
  a->x = 1, a->y = 2, a->z = 3;
  c->x = -1, c->y = -2, c->z = -3;
  sh->ext->undoAtoms[0] = a;
  sh->ext->undoAtoms[1] = c;
  const Script push[] = {{"undo atom\nundo list\n", "\nlist  :   0  atom -1|\n", nullptr}};
  CHECK_SCRIPTS(push);
  a->x = 10, c->z = 30;
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  expectAt(a, 1, 2, 3);
  expectAt(c, -1, -2, -3);
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  expectAt(a, 10, 2, 3);
  expectAt(c, -1, -2, 30);
  // One slot empty: only the other atom is saved and restored.
  sh->ext->undoAtoms[1] = nullptr;
  ASSERT_EQ(Undo(cm_atom, 1), 1);
  a->y = 20;
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  expectAt(a, 10, 2, 3);
  ASSERT_EQ(Undo(cm_clear, 1), 1);
  for (S_AT* slot : sh->ext->undoAtoms) EXPECT_EQ(slot, nullptr);
  // With the ring off a clear still empties them.
  sh->ext->undoAtoms[0] = a;
  setLogical("l_undo", 0);
  EXPECT_EQ(Undo(cm_clear, 1), cm_none);
  setLogical("l_undo", 1);
  EXPECT_EQ(sh->ext->undoAtoms[0], nullptr);
}

// Deleting atoms, one or many at a time, empties the history, the redo
// copies and the atom slots, since saved states name atoms by their order;
// an undo then changes nothing. Each deletion runs twice, the second time
// with a redo copy too, on a ring that was emptied once.
TEST_F(UndoTest, DeletingAtomsEmptiesTheRing) {
  const struct {
    const char* what;
    std::function<void(S_OB*)> remove;
  } cases[] = {
      {"object", [](S_OB* ob) { dtObject(ob, KF_simple); }},
      {"molecule", [](S_OB* ob) { dtMolecule(ob->firstMol, 0); }},
      {"molecule out of its object", [](S_OB* ob) { dt1Molecule(ob->firstMol, 0); }},
      {"residue", [](S_OB* ob) { dtResidue(ob->firstMol->firstRes, 0); }},
      {"atom", [](S_OB* ob) { dtAtom(obFirstAtom(ob)); }},
      {"atoms by the command", [this](S_OB*) { run("delete a_t.m/1/*\n"); }},
      {"object by the command", [this](S_OB*) { run("delete a_t.\n"); }},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 2; round++) {
      S_OB* ob = tree();
      sh->ext->backgroundIndex = 3;
      ASSERT_EQ(Undo(cm_background, 1), 1);
      sh->ext->backgroundIndex = 4;
      ASSERT_EQ(Undo(cm_view, 1), 1);
      // The second time with the view's state in its redo slot.
      if (round) {
        ASSERT_EQ(Undo(cm_undo, 1), 1);
      }
      sh->ext->undoAtoms[0] = sh->ext->pickedAtom = obFirstAtom(ob);
      ASSERT_EQ(Undo(cm_full, 1), 2);
      long atoms = vxAtomsChangeCount;
      c.remove(ob);
      EXPECT_GT(vxAtomsChangeCount, atoms) << c.what;
      EXPECT_EQ(Undo(cm_full, 1), 0) << c.what << " " << round;
      const S_UNDO_RING* r = undoRing();
      ASSERT_NE(r, nullptr);
      for (int i = 0; i < r->mnundo + UNDO_REDO_SLOTS; i++) {
        EXPECT_EQ(r->un[i].kind, 0) << c.what << " " << round << " entry " << i;
        EXPECT_EQ(r->un[i].data, nullptr) << c.what << " " << round << " entry " << i;
        EXPECT_EQ(r->un[i].link, -1) << c.what << " " << round << " entry " << i;
      }
      for (S_AT* slot : sh->ext->undoAtoms) EXPECT_EQ(slot, nullptr) << c.what;
      EXPECT_EQ(sh->ext->pickedAtom, nullptr) << c.what;
      ASSERT_EQ(Undo(cm_undo, 1), 1);
      EXPECT_EQ(sh->ext->backgroundIndex, 4) << c.what << " " << round;
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    }
  }
}

// In an internal-coordinate object the variable kind restores the
// torsions of free variables and rebuilds the coordinates; the atom kind
// puts a moved atom back through its variables and leaves the free flags
// as they were.
TEST_F(UndoTest, VariablesAndAtomsOfATreeObject) {
  S_OB* ob = treeobject::tree("v", {Mol{"A", {Res{"lig", 1, {"a1", "a2", "a3", "a4"}, 1}}}},
                              {{"a1", nullptr, 1.0, 0.2, 0.3},
                               {"a2", "a1", 2.0, 1.0, 0.1},
                               {"a3", "a2", 3.1, 0.9, 1.0},
                               {"a4", "a3", 3.5, 2.0, 1.4}});
  S_AT* a3 = treeobject::atom(ob, "a3");
  S_AT* a4 = treeobject::atom(ob, "a4");
  vkcoat();
  const double x4 = a4->x, y4 = a4->y, z4 = a4->z, t4 = a4->vk->torsion, t3 = a3->vk->torsion;
  a3->vk->tMask = 0;  // fixed: its value stays
  sh->ext->undoAtoms[2] = a4;
  sh->ext->undoAtoms[3] = a3;
  ASSERT_EQ(Undo(cm_variable, 1), 1);
  EXPECT_DOUBLE_EQ(undoRing()->un[0].values[0], t4);
  a4->vk->torsion = t4 + 1;
  a3->vk->torsion = t3 + 0.5;
  vkcoat();
  ASSERT_GT(std::fabs(a4->x - x4) + std::fabs(a4->y - y4) + std::fabs(a4->z - z4), 0.1);
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_DOUBLE_EQ(a4->vk->torsion, t4);
  EXPECT_DOUBLE_EQ(a3->vk->torsion, t3 + 0.5);
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  EXPECT_DOUBLE_EQ(a4->vk->torsion, t4 + 1);

  // The atom kind: a4 goes back to where it was pushed.
  a3->vk->torsion = t3;
  a4->vk->torsion = t4;
  a3->vk->tMask = 1;
  vkcoat();
  ASSERT_EQ(Undo(cm_clear, 1), 1);
  sh->ext->undoAtoms[0] = a4;
  ASSERT_EQ(Undo(cm_atom, 1), 1);
  a4->vk->torsion = t4 - 0.7;
  a4->vk->bond += 0.3;
  vkcoat();
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_NEAR(a4->x, x4, 1e-6);
  EXPECT_NEAR(a4->y, y4, 1e-6);
  EXPECT_NEAR(a4->z, z4, 1e-6);
  EXPECT_NEAR(a4->vk->torsion, t4, 1e-6);
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    EXPECT_EQ(at->vk->tMask, 1u) << at->name;
    EXPECT_EQ(at->vk->bMask, 1u) << at->name;
  }
}

TEST(PopAtom, PlainCoordinatesAndBadRequests) {
  S_OB_ ob{};
  ob.type = 1;
  S_ML_ ml{};
  ml.ob = &ob;
  S_RE_ re{};
  re.ml = &ml;
  S_AT_ a{};
  a.re = &re;
  const double v[3] = {4, 5, 6};
  int count = -1;
  // A variable value has no place in plain coordinates.
  EXPECT_EQ(PopAtom(&a, v, 5, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(PopAtom(&a, v, 4, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(a.z, 6);
  EXPECT_EQ(PopAtom(&a, v, 7, &count), 0);
  EXPECT_EQ(PopAtom(nullptr, v, 4, &count), 0);
}

// Display entries hold the words of the graphics objects after those of
// atoms and residues; connect entries name the connected graphics
// objects, which are marked for the move and let go afterwards.
TEST_F(UndoTest, GraphicsObjectsInDisplayAndConnect) {
  S_OB* ob = tree();
  S_VAGROB* g1 = grob("g1");
  S_VAGROB* g2 = grob("g2");
  ASSERT_TRUE(g1 && g2);
  const int nGrobs = sh->nGrobs;
  g1->display[0] = GROB_WIRE;
  g2->display[0] = GROB_SOLID;
  obFirstAtom(ob)->dsw[0] = 1;
  ASSERT_EQ(Undo(cm_display, 1), 1);
  const S_UNDO& e = undoRing()->un[0];
  EXPECT_EQ(e.grobs, nGrobs);
  EXPECT_EQ(e.size, (3 + 2 + nGrobs) * e.planes * 4 + 3 * 10 + 2 * 4);
  g1->display[0] = 0;
  g2->display[0] = GROB_DOTS;
  obFirstAtom(ob)->dsw[0] = 0;
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  EXPECT_EQ(g1->display[0], static_cast<unsigned>(GROB_WIRE));
  EXPECT_EQ(g2->display[0], static_cast<unsigned>(GROB_SOLID));
  EXPECT_EQ(obFirstAtom(ob)->dsw[0], 1u);
  ASSERT_EQ(Undo(cm_redo, 1), 1);
  EXPECT_EQ(g2->display[0], static_cast<unsigned>(GROB_DOTS));

  ASSERT_EQ(Undo(cm_clear, 1), 1);
  // Both graphics objects hold the point (1, 2, 3); the saved motion is
  // the shift (1, 1, 1).
  for (S_VAGROB* g : {g1, g2}) {
    g->points = static_cast<float*>(calloc(3, sizeof(float)));
    g->points[0] = 1, g->points[1] = 2, g->points[2] = 3;
    g->npoints = 1;
  }
  const double shift[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1};
  memcpy(LastSuperMatrix, shift, sizeof shift);
  S_AT* first = obFirstAtom(ob);
  first->x = first->y = first->z = 0;
  ob->firstMol->selMask |= 4u;
  g2->flags |= GROB_CONNECTED;
  ASSERT_EQ(Undo(cm_connect, 1), 1);
  const S_UNDO& c = undoRing()->un[0];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data), c.size), std::string(mlst(ob->firstMol)) + ",g2");
  ob->firstMol->selMask &= ~4u;
  g2->flags &= ~static_cast<unsigned>(GROB_CONNECTED);
  ASSERT_EQ(Undo(cm_undo, 1), 1);
  // Undo shifts the named molecule and graphics object back by (1, 1, 1).
  expectAt(first, -1, -1, -1);
  EXPECT_FLOAT_EQ(g2->points[0], 0);
  EXPECT_FLOAT_EQ(g2->points[2], 2);
  EXPECT_FLOAT_EQ(g1->points[0], 1);
  EXPECT_FLOAT_EQ(g1->points[2], 3);
  EXPECT_EQ(g2->flags & GROB_CONNECTED, 0u);
  EXPECT_EQ(g1->flags & GROB_CONNECTED, 0u);
}

}  // namespace undo_test
