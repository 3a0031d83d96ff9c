// Tests of the object loops, the atom and residue lists and the checks of
// commands: explicit lists against masks, stopping and interruption, list
// bounds, virtual atoms left out, and the messages of the checks.
#include "engine/objects/objloops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/objects/seltree.h"
#include "tests/engine/testshell.h"

namespace objloops_test {

using seltree::Mol;
using seltree::Res;

class LoopTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    x = seltree::addObject("x", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"gly", 2, {"n", "ca"}}}},
                                    Mol{"b", {Res{"hoh", 3, {"o"}, 11}}}});
    y = seltree::addObject("y", 3, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  }
  // Marks every node of every object in slot 5.
  void markAll() {
    for (S_OB* o = sh->firstObject; o; o = o->next) {
      o->selMask |= bit;
      for (S_ML* m = o->firstMol; m; m = m->next) {
        m->selMask |= bit;
        for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
          r->selMask |= bit;
          for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) a->selMask |= bit;
        }
      }
    }
  }
  S_OB *x = nullptr, *y = nullptr;
  const uint32_t bit = 1u << 5;
};

struct Walk {
  int calls = 0;
  int stopAt = -1;       // return false on this call
  int interruptAt = -1;  // set the interrupt flag on this call
  std::string names;
};

bool visit(S_AT* a, void* c) {
  Walk* w = static_cast<Walk*>(c);
  w->calls++;
  w->names += std::string(a->name) + " ";
  if (w->calls == w->interruptAt) sh->userInterrupt = 1;
  return w->calls != w->stopAt;
}

bool visitResidue(S_RE*, void* c) {
  Walk* w = static_cast<Walk*>(c);
  w->calls++;
  if (w->calls == w->interruptAt) sh->userInterrupt = 1;
  return w->calls != w->stopAt;
}

TEST_F(LoopTest, WalkersByMaskAndByList) {
  markAll();
  seltree::atomAt(x, 1)->selMask &= ~bit;  // ca of ala 1 not marked
  Walk all;
  EXPECT_EQ(thruAtoms(5, visit, &all), 1);
  EXPECT_EQ(all.names, "n c n ca o n ca ");
  Walk stop;
  stop.stopAt = 3;
  EXPECT_EQ(thruAtoms(5, visit, &stop), 0);
  EXPECT_EQ(stop.calls, 3);
  // An interrupt is noticed after the residue and cleared.
  Walk cut;
  cut.interruptAt = 1;
  EXPECT_EQ(thruResidues(5, visitResidue, &cut), 1);
  EXPECT_EQ(cut.calls, 1);
  EXPECT_EQ(sh->userInterrupt, 0);
  // An explicit list of the walker's level is walked as it stands.
  S_AT* list[] = {seltree::atomAt(y, 1), seltree::atomAt(x, 0), nullptr};
  sh->lisl[6].at = list;
  sh->slotLevel[6] = LEVEL_ATOM;
  Walk listed;
  EXPECT_EQ(thruAtoms(6, visit, &listed), 1);
  EXPECT_EQ(listed.names, "ca n ");
  sh->lisl[6].at = nullptr;
  sh->slotLevel[6] = 0;
}

TEST_F(LoopTest, AtomAndResidueLists) {
  markAll();
  int n = -1;
  S_AT** all = mkatli(bit, nullptr, nullptr, 0, 100, 0, &n);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(all[7], seltree::atomAt(y, 1));
  // Bounded by the most places; of one molecule only.
  S_AT** two = mkatli(bit, nullptr, x->firstMol, 0, 2, 0, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(two[1], seltree::atomAt(x, 1));
  S_AT** heap = mkatli(bit, y, nullptr, 0, 100, 1ULL << 19, &n);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(n, 2);
  free(heap);
  // Nothing selected: null and a count of 0.
  EXPECT_EQ(mkatli(1u << 9, nullptr, nullptr, 0, 100, 0, &n), nullptr);
  EXPECT_EQ(n, 0);
  S_RE** res = mkreli(bit, 0, &n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(res[3]->ml->ob, y);
  EXPECT_NE(mkreliob(bit, x, 0, &n), nullptr);
  EXPECT_EQ(n, 3);
}

TEST_F(LoopTest, ChecksOfCommands) {
  std::string e = testshell::errorsOf([&] {
    EXPECT_EQ(vknoob(), 0);
    EXPECT_EQ(vknoVEK(x), 0);
    EXPECT_EQ(vknoVEK(y), 1);
    EXPECT_EQ(vknorsty(), 1);
  });
  EXPECT_NE(e.find("[2765] Current object is NOT a true VEK-object, it needs conversion"), std::string::npos);
  EXPECT_NE(e.find("[2766] multidimensional variable restraint types not found. Command skipped"),
            std::string::npos);
  EXPECT_EQ(e.find("[2764]"), std::string::npos);
}

class EmptyShellTest : public testshell::ShellTest {};

TEST_F(EmptyShellTest, NoObject) {
  std::string e = testshell::errorsOf([] {
    EXPECT_EQ(vknoob(), 1);
    EXPECT_EQ(vknoVEK(nullptr), 1);
  });
  EXPECT_NE(e.find("[2764] object not found. Command skipped"), std::string::npos) << e;
  int n = -1;
  EXPECT_EQ(mkreli(~0u, 0, &n), nullptr);
  EXPECT_EQ(n, 0);
}

}  // namespace objloops_test
