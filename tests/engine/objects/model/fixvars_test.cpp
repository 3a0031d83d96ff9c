// Fixed and free variables: the fix and unfix commands through the command
// loop, the guard on the current object, the fixing of the placing
// variables, equal-variable groups and the free-variable list.
#include "engine/objects/model/fixvars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/objects/model/eqvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace fixvars_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

// "tab" per atom for the free torsion, angle and bond, "-" for fixed.
std::string freeSet(S_OB* ob) {
  std::string out;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) {
    if (!out.empty()) out += " ";
    out += std::string(varFree(a, 0) ? "t" : "-") + (varFree(a, 1) ? "a" : "-") + (varFree(a, 2) ? "b" : "-");
  }
  return out;
}

class FixTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    for (S_OB* ob = sh ? sh->firstObject : nullptr; ob; ob = ob->next) freeEqGroups(ob);
    ScriptTest::TearDown();
  }
  // An internal-coordinate object of two residues with named variables,
  // every variable free.
  S_OB* icObject(const char* name) {
    S_OB* ob = seltree::addObject(name, 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"ala", 2, {"n", "ca"}}}}});
    const char* names[4][3] = {{"phi", "a1", "b1"}, {"chi", "a2", "b2"}, {"psi", "a3", "b3"}, {"omg", "a4", "b4"}};
    for (int i = 0; i < 4; i++) {
      S_VK* vk = seltree::atomAt(ob, i)->vk;
      std::strcpy(vk->tName, names[i][0]);
      std::strcpy(vk->aName, names[i][1]);
      std::strcpy(vk->bName, names[i][2]);
      vk->tKind = 3;
      vk->tMask = vk->aMask = vk->bMask = 1;
    }
    return ob;
  }
};

TEST_F(FixTest, GuardsComeFirst) {
  const Script none[] = {
      // The index repair and the version conversion take the whole command,
      // objects or not.
      {"fix index\n", "", "[2507] file name is missing"},
      {"fix version\n", "", "wrong version."},
      {"fix\n", "", "[2764] object not found. Command skipped"},
      {"unfix\n", "", "[2764] object not found. Command skipped"},
  };
  CHECK_SCRIPTS(none);
  seltree::addObject("x", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  const Script cartesian[] = {
      {"fix\n", "", "[2765] Current object is NOT a true VEK-object, it needs conversion"},
      {"unfix only\n", "", "[2765] Current object is NOT a true VEK-object, it needs conversion"},
  };
  CHECK_SCRIPTS(cartesian);
  S_OB* k = icObject("k");
  const Script ic[] = {
      {"unfix\n", "", "[1349] wrong unfix command"},
      {"unfix only\n", "", "[1349] wrong unfix command"},
      // No variable selected anywhere: fix does nothing and succeeds.
      {"fix V_k.a/9/*\n", "", nullptr},
      {"unfix V_k.a/9/*\n", "",
       " Warning> [145] no variables selected in the current object.\n\tHint: Use V_.. instead of v_..)\n"},
  };
  CHECK_SCRIPTS(ic);
  EXPECT_EQ(freeSet(k), "tab tab tab tab");
  setLogical("l_warn", 0);
  run("unfix V_k.a/9/*\n");
  EXPECT_EQ(reported, "");
}

TEST_F(FixTest, OnlyTheCurrentObjectsVariablesChange) {
  S_OB* other = icObject("other");
  S_OB* k = icObject("k");
  ASSERT_EQ(sh->cuob, k);
  run("fix V_other.a/1/*\n");
  EXPECT_NE(reported.find("[1351] this operation can be performed only on the current object. First use: "
                          "set object a_other."),
            std::string::npos)
      << reported;
  EXPECT_EQ(freeSet(other), "tab tab tab tab");
  // The atom form is not ready.
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkCurrent(cm_aselection, 0), 0);
  EXPECT_NE((testing::internal::GetCapturedStderr() + testshell::drain(err)).find("[1350] not ready yet"),
            std::string::npos);
  // Any other code, and a shell with one object, may go on.
  EXPECT_EQ(vkCurrent(cm_object, 5), 1);
}

// The free set changes, then the variable tree is rebuilt without a
// message.
TEST_F(FixTest, FixAndUnfixChangeTheFreeSet) {
  S_OB* k = icObject("k");
  struct Case {
    const char* text;
    const char* freeSet;
  } cases[] = {
      {"fix V_//phi\n", "-ab tab tab tab"},
      {"fix V_//chi\n", "-ab -ab tab tab"},
      {"unfix V_//phi\n", "tab -ab tab tab"},
      {"fix\n", "--- --- --- ---"},  // slot 0 minus itself
      {"unfix V_//psi\n", "--- --- t-- ---"},
      {"unfix V_/2/*\n", "--- --- tab tab"},
      {"unfix only V_//phi\n", "t-- --- --- ---"},
      {"fix only V_/1/*\n", "--- --- tab tab"},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_EQ(freeSet(k), c.freeSet) << c.text;
    EXPECT_EQ(reported.find("[2796]"), std::string::npos) << c.text;
  }
}

// With vkge and vkcoat the commands succeed without a message, and the
// atoms are placed from their variables again.
TEST_F(FixTest, FixAndUnfixRebuildTheVariableTree) {
  S_OB* k = icObject("k");
  for (S_AT* a = k->firstMol->firstRes->firstAtom; a; a = a->next) {
    a->vk->angle = 1.9;
    a->vk->bond = 1.25;
  }
  const Script scripts[] = {
      {"fix V_//phi\n", "", ""},
      {"unfix V_//phi\n", "", ""},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(freeSet(k), "tab tab tab tab");
  // Every atom has a free variable: one body each behind the fixed frame.
  EXPECT_EQ(sh->nrb, 5);
  for (S_AT* a = k->firstMol->firstRes->firstAtom; a; a = a->next) {
    S_AT* p = a->vk->parent;
    double d = std::sqrt((a->x - p->x) * (a->x - p->x) + (a->y - p->y) * (a->y - p->y) + (a->z - p->z) * (a->z - p->z));
    EXPECT_NEAR(d, 1.25, 1e-6) << a->name;
  }
}

// ---- fix6Virtuals

class VirtualsTest : public FixTest {
protected:
  void SetUp() override {
    FixTest::SetUp();
    if (HasFatalFailure()) return;
    // v1 v2 (codes 302, 303) then three real atoms hanging on them.
    ob = seltree::addObject("v", 0, {Mol{"a", {Res{"vt", 1, {"v1", "v2", "x1", "x2", "x3"}}}}});
    for (int i = 0; i < 5; i++) {
      a[i] = seltree::atomAt(ob, i);
      a[i]->vk->tMask = a[i]->vk->aMask = a[i]->vk->bMask = 1;
      a[i]->vk->tKind = 1;
      a[i]->vk->tNum = a[i]->vk->aNum = 7;
      std::strcpy(a[i]->vk->tName, "tor");
      std::strcpy(a[i]->vk->aName, "ang");
      std::strcpy(a[i]->vk->bName, "bnd");
    }
    a[0]->code = &sh->atomCodes[302];
    a[1]->code = &sh->atomCodes[303];
    for (int i = 0; i < 3; i++) {
      sh->originAtoms[i].vk->parent = i ? &sh->originAtoms[i - 1] : nullptr;
    }
    sh->originAtoms[0].vk->parent = &sh->originAtoms[0];
  }
  S_OB* ob = nullptr;
  S_AT* a[5] = {};
};

TEST_F(VirtualsTest, PlacingVariablesAreFixedAndMarked) {
  std::strcpy(a[0]->vk->bName, "bvt2");
  std::strcpy(a[1]->vk->bName, "bvta");
  std::strcpy(a[1]->vk->aName, "avt3");
  std::strcpy(a[4]->vk->bName, "bvt3");
  ASSERT_EQ(fix6Virtuals(ob), 1);
  // x1: its B (v1) is not 303; its C is v2. x2: B is v2 (303): angle and
  // torsion fixed. x3: A is v2 and B (x1) has fewer than three bonds:
  // torsion fixed.
  EXPECT_EQ(freeSet(ob), "ta- t-- tab --b -a-");
  EXPECT_STREQ(a[3]->vk->aName, "Ang");
  EXPECT_STREQ(a[3]->vk->tName, "Tor");
  EXPECT_EQ(a[3]->vk->aNum, 0);
  EXPECT_EQ(a[3]->vk->tNum, 0);
  EXPECT_STREQ(a[4]->vk->tName, "Tor");
  EXPECT_EQ(a[4]->vk->tNum, 0);
  EXPECT_EQ(a[4]->vk->aNum, 7);
  EXPECT_STREQ(a[2]->vk->tName, "tor");
}

TEST_F(VirtualsTest, CellObjectsKeepTheHangingVariablesFree) {
  S_AT* members[] = {a[2], a[3], nullptr};
  ASSERT_TRUE(addEqGroup(ob, EQ_CELL, 2, members));
  // x1 gets three bonds: x3's torsion is then no placing variable.
  S_AT* n1[] = {a[1], a[3], a[4]};
  for (int i = 0; i < 3; i++) a[2]->nb[i] = n1[i];
  ASSERT_EQ(fix6Virtuals(ob), 1);
  EXPECT_EQ(freeSet(ob), "tab tab tab tab tab");
  EXPECT_STREQ(a[3]->vk->tName, "Tor");  // marked even when left free
  EXPECT_STREQ(a[4]->vk->tName, "tor");
}

TEST_F(VirtualsTest, AnAtomWithoutParentIsAbsurd) {
  a[3]->vk->parent = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(fix6Virtuals(ob), 0);
  EXPECT_NE((testing::internal::GetCapturedStderr() + testshell::drain(err))
                .find("[1352] vek-absurd in fix6Virtuals: no lower atom for a_v.a/^A1/x2"),
            std::string::npos);
}

// ---- unfixMsVtVa

// The six placing variables are freed and only those that were fixed are
// counted; variables of other atoms and other variable slots stay.
TEST_F(VirtualsTest, PlacingVariablesOfARootedMoleculeAreFreed) {
  const struct {
    uint32_t mask;     // every variable's mask before
    const char* set;   // the free set after
    int freed;
  } cases[] = {
      {0, "tab ta- t-- --- ---", 6},
      {1, "tab tab tab tab tab", 0},
      // In a variable selection but fixed: freed, the selection bit stays.
      {4, "tab ta- t-- --- ---", 6},
  };
  for (const auto& c : cases) {
    for (S_AT* at : a) at->vk->tMask = at->vk->aMask = at->vk->bMask = c.mask;
    EXPECT_EQ(unfixMsVtVa(ob->firstMol), c.freed) << c.mask;
    EXPECT_EQ(freeSet(ob), c.set) << c.mask;
    EXPECT_EQ(a[0]->vk->tMask & 4, c.mask & 4) << c.mask;
  }
  // Partly free already: the count is what changed.
  for (S_AT* at : a) at->vk->tMask = at->vk->aMask = at->vk->bMask = 0;
  a[0]->vk->bMask = a[1]->vk->tMask = 1;
  EXPECT_EQ(unfixMsVtVa(ob->firstMol), 4);
}

TEST_F(VirtualsTest, BranchesAndBrokenTopologyFreeNothingFurther) {
  for (S_AT* at : a) at->vk->tMask = at->vk->aMask = at->vk->bMask = 0;
  S_OB* other = seltree::addObject("w", 0, {Mol{"b", {Res{"ala", 1, {"n"}}}}});
  const struct {
    const char* name;
    std::function<void()> edit;
    int result;
    const char* message;
    const char* set;
  } cases[] = {
      {"branch", [&] { a[0]->code = &sh->atomCodes[60], a[0]->vk->parent = seltree::atomAt(other, 0); }, 0,
       " a_v.a is a branch of a_w.b and does not have virtual variables", "--- --- --- --- ---"},
      {"second", [&] { a[1]->vk->parent = &sh->originAtoms[2]; }, -1, "[1186] wrong VEK-topology in a_v.a//vt1",
       "tab --- --- --- ---"},
      {"third", [&] { a[2]->vk->parent = a[0]; }, -1, "[1187] wrong VEK-topology in a_v.a//vt2",
       "tab ta- --- --- ---"},
  };
  for (const auto& c : cases) {
    S_AT* parents[5];
    for (int i = 0; i < 5; i++) parents[i] = a[i]->vk->parent;
    c.edit();
    testing::internal::CaptureStderr();
    EXPECT_EQ(unfixMsVtVa(ob->firstMol), c.result) << c.name;
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(e.find(c.message), std::string::npos) << c.name << ": " << e;
    EXPECT_EQ(freeSet(ob), c.set) << c.name;
    for (int i = 0; i < 5; i++) a[i]->vk->parent = parents[i];
    a[0]->code = &sh->atomCodes[302];
    for (S_AT* at : a) at->vk->tMask = at->vk->aMask = at->vk->bMask = 0;
  }
}

// ---- groups and the free-variable list

TEST_F(FixTest, EqFixSpreadsAFixedMember) {
  S_OB* k = icObject("k");
  S_AT* t[] = {seltree::atomAt(k, 0), seltree::atomAt(k, 1), seltree::atomAt(k, 2), nullptr};
  S_AT* b[] = {seltree::atomAt(k, 1), seltree::atomAt(k, 3), nullptr};
  ASSERT_TRUE(addEqGroup(k, EQ_PLAIN, 0, t));
  ASSERT_TRUE(addEqGroup(k, EQ_PLAIN, 2, b));
  eqFix();
  EXPECT_EQ(freeSet(k), "tab tab tab tab");  // all free: nothing changes
  setVarFree(t[1], 0, false);
  eqFix();
  EXPECT_EQ(freeSet(k), "-ab -ab -ab tab");
}

TEST_F(FixTest, CellLinksFixAndFreeTheirVariables) {
  S_OB* ob = seltree::addObject("c", 0, {Mol{"a", {Res{"cel", 1, {"m0", "m1", "m2", "m3", "n1", "n2"}}}}});
  S_AT* m[] = {seltree::atomAt(ob, 0), seltree::atomAt(ob, 1), seltree::atomAt(ob, 2), seltree::atomAt(ob, 3),
               nullptr};
  S_EQGR* g = addEqGroup(ob, EQ_CELL, 2, m);
  ASSERT_TRUE(g);
  for (S_AT* a = seltree::atomAt(ob, 0); a; a = a->next) a->vk->tMask = a->vk->aMask = a->vk->bMask = 1;
  fixXrayLinked(g);
  // Member i: torsion from 1, angle from 2, bond from 3; every member's
  // next atom loses torsion and angle, the one after its torsion.
  EXPECT_EQ(freeSet(ob), "tab --b --b --- --b -ab");
  freeXrayLinked(g);
  EXPECT_EQ(freeSet(ob), "tab tab tab tab tab tab");
}

// A variable-tree table laid over an object: entry 0 the fixed frame,
// then one entry per atom given.
class FeVaTest : public FixTest {
protected:
  void SetUp() override {
    FixTest::SetUp();
    if (HasFatalFailure()) return;
    k = icObject("k");
    std::memset(static_cast<void*>(table), 0, sizeof table);
    table[0].first = &sh->originAtoms[0];
    for (int i = 0; i < 4; i++) {
      table[i + 1].first = seltree::atomAt(k, i);
      seltree::atomAt(k, i)->vk->varEntry = &table[i + 1];
      seltree::atomAt(k, i)->vk->phaseBase = seltree::atomAt(k, i);
    }
    sh->rbli = table;
    sh->nrb = 5;
  }
  void TearDown() override {
    sh->rbli = nullptr;
    sh->nrb = 0;
    FixTest::TearDown();
  }
  S_AT* at(int i) { return seltree::atomAt(k, i); }
  S_OB* k = nullptr;
  S_RB table[6];
};

TEST_F(FeVaTest, TheListNamesEachFreeVariableAndItsPlace) {
  setVarFree(at(1), 1, false);
  setVarFree(at(3), 0, false);
  ASSERT_EQ(mkFeVa(k), 1);
  ASSERT_EQ(sh->nvafe, 10);
  const struct {
    int atom, kind;
  } want[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(sh->vafe[i].value, varValue(at(want[i].atom), want[i].kind)) << i;
    EXPECT_EQ(sh->vafe[i].place, &table[want[i].atom + 1].place[want[i].kind]) << i;
  }
  // The window ends the walk: the last entry hidden.
  sh->nrb = 4;
  ASSERT_EQ(mkFeVa(k), 1);
  EXPECT_EQ(sh->nvafe, 8);
}

TEST_F(FeVaTest, DependentMembersStayOutOfTheListAndComeBack) {
  S_AT* t[] = {at(0), at(2), at(3), nullptr};
  ASSERT_TRUE(addEqGroup(k, EQ_PLAIN, 0, t));
  ASSERT_EQ(mkFeVa(k), 1);
  EXPECT_EQ(sh->nvafe, 10);
  EXPECT_EQ(sh->vafe[0].value, &at(0)->vk->torsion);
  for (int i = 1; i < sh->nvafe; i++) EXPECT_NE(sh->vafe[i].value, &at(2)->vk->torsion);
  EXPECT_EQ(freeSet(k), "tab tab tab tab");
  // A fixed leader makes no dependents.
  setVarFree(at(0), 0, false);
  ASSERT_EQ(mkFeVa(k), 1);
  EXPECT_EQ(sh->nvafe, 11);
}

TEST_F(FeVaTest, APhaseTorsionStandsInForItsEntry) {
  // Atoms 1 and 2 share entry 2: atom 1 leads it with nothing free, its
  // phase base atom 2 carries the free torsion.
  for (int kind = 0; kind < 3; kind++) {
    setVarFree(at(1), kind, false);
    setVarFree(at(2), kind, kind == 0);
  }
  at(1)->vk->phaseBase = at(2);
  at(2)->vk->varEntry = &table[2];
  table[3].first = at(3);
  at(3)->vk->varEntry = &table[3];
  table[4].first = nullptr;
  ASSERT_EQ(mkFeVa(k), 1);
  ASSERT_EQ(sh->nvafe, 7);
  EXPECT_EQ(sh->vafe[3].value, &at(2)->vk->torsion);
  EXPECT_EQ(sh->vafe[3].place, &table[2].place[0]);
  // A free variable no entry moves: the counts disagree.
  setVarFree(at(2), 1, true);
  testing::internal::CaptureStderr();
  ASSERT_EQ(mkFeVa(k), 0);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[1766] unconvertable pdb ( 7 != 8 ). Hint: remove some het molecules or covalent "
                   "modifies (one of a_H) and retry"),
            std::string::npos)
      << e;
  EXPECT_EQ(freeSet(k), "tab --- ta- tab");
}

TEST_F(FeVaTest, AMalformedTableNeverOverrunsTheList) {
  // The entries name atoms that do not name their entry back: the list
  // finds more variables than were counted, and stops at the count.
  S_AT* t[] = {at(2), at(3), nullptr};
  ASSERT_TRUE(addEqGroup(k, EQ_PLAIN, 1, t));
  at(0)->vk->varEntry = nullptr;
  at(1)->vk->varEntry = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkFeVa(k), 0);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[1766] unconvertable pdb ( 11 != 5 )"), std::string::npos) << e;
  EXPECT_EQ(sh->nvafe, 5);
  // The dependent member fixed for the list is free again.
  EXPECT_EQ(freeSet(k), "tab tab tab tab");
}

TEST_F(FeVaTest, AFailedAllocationLeavesNoList) {
  ASSERT_EQ(mkFeVa(k), 1);
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkFeVa(k), 0);
  vkAllocFailAfter(0);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("S_FEVA"), std::string::npos) << e;
  EXPECT_EQ(sh->vafe, nullptr);
  EXPECT_EQ(sh->nvafe, 0);
  EXPECT_EQ(sh->noMemory, 1);
}

}  // namespace fixvars_test
