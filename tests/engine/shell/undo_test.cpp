// Tests of the undo ring: console scripts with their listing, the halving
// of a full history, the queries, the states of the background, selection
// and display kinds restored by undo and redo, and one ring per shell.
#include "engine/shell/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vocabulary.h"
#include "tests/engine/objects/seltree.h"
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
    ScriptTest::TearDown();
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

}  // namespace undo_test
