// Walks, counts and slot algebra on a small tree of two objects: the
// ancestor rules of the walks, the level rules of inversion, comparison and
// successors, propagation both ways, the one-walk raisings against the
// steps they stand for, the walk by residue runs, and the variable-slot
// operations that touch only the current object.
#include "engine/objects/model/selslots.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/objects/model/specialsel.h"

#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace selslots_test {

using seltree::atomAt;
using testshell::drain;
using seltree::marked;
using seltree::Mol;
using seltree::Res;

const int S = 5, T = 6;  // slots used by the tests

class SlotTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // x: molecule a (residues 1: n ca, 2: ca), molecule b (residue 3: o)
    // y: molecule a (residue 1: n ca), kind 0
    x = seltree::addObject("x", 3, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"gly", 2, {"ca"}}}},
                                    Mol{"b", {Res{"hoh", 3, {"o"}, 11}}}});
    y = seltree::addObject("y", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
    sh->cuob = x;
  }
  // Marks the atoms (chain indexes of object ob) in slot s and recomputes
  // the ancestors at atom level.
  void atoms(S_OB* ob, std::initializer_list<int> ks, int s = S) {
    for (int k : ks) atomAt(ob, k)->selMask |= 1u << s;
    sh->slotLevel[s] = LEVEL_ATOM;
    a_ascend(s);
  }
  // What an operation reported.
  template <class F>
  std::string reportOf(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr() + drain(err);
  }
  S_OB* x = nullptr;
  S_OB* y = nullptr;
};

TEST_F(SlotTest, NextAtomReadsOnlyObjectAndAtomBits) {
  zcslat(S);
  atomAt(x, 1)->selMask |= 1u << S;  // object bit still clear
  atomAt(y, 0)->selMask |= 1u << S;
  EXPECT_EQ(fnNextAtom(nullptr, S), nullptr);
  y->selMask |= 1u << S;
  EXPECT_EQ(fnNextAtom(nullptr, S), atomAt(y, 0));
  x->selMask |= 1u << S;  // the residue and molecule bits stay clear
  EXPECT_EQ(fnNextAtom(nullptr, S), atomAt(x, 1));
  EXPECT_EQ(fnNextAtom(atomAt(x, 1), S), atomAt(y, 0));
  EXPECT_EQ(fnNextAtom(atomAt(y, 0), S), nullptr);
  EXPECT_EQ(fnFirstOb(S), x);
  EXPECT_EQ(fnFirstMol(S), x->firstMol);
  // Counting atoms reads the same two bits.
  EXPECT_EQ(n_slat(LEVEL_ATOM, S), 2);
  EXPECT_EQ(n_slat(LEVEL_RESIDUE, S), 0);
  EXPECT_EQ(n_slat(0, S), 0);
}

TEST_F(SlotTest, SingleAtomNeedsExactlyOneUnderMarkedAncestors) {
  zcslat(S);
  atoms(x, {2});
  EXPECT_EQ(singleAtom(S), atomAt(x, 2));
  atoms(y, {1});
  EXPECT_EQ(singleAtom(S), nullptr);
  zcslat(S);
  EXPECT_EQ(singleAtom(S), nullptr);
}

TEST_F(SlotTest, NextResidueGoesOnThroughMoleculesAndObjects) {
  zcslat(S);
  atoms(x, {2, 3});
  atoms(y, {0});
  S_RE* r = fnNextRes(nullptr, S);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->number, 2);
  r = fnNextRes(r, S);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->number, 3);
  r = fnNextRes(r, S);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ml->ob, y);
  EXPECT_EQ(fnNextRes(r, S), nullptr);
}

TEST_F(SlotTest, CopyToItselfKeepsMarks) {
  zcslat(S);
  atoms(x, {0});
  a_copy(S, S);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "a/1/n");
  a_copy(T, S);
  EXPECT_EQ(sh->slotLevel[T], LEVEL_ATOM);
  EXPECT_EQ(marked(T, LEVEL_ATOM), "a/1/n");
  EXPECT_EQ(areEqualSel(S, T), 1);
}

TEST_F(SlotTest, AtomInversionKeepsResiduesWithUnmarkedAtoms) {
  zcslat(S);
  atoms(x, {0});  // residue 1 of x has n marked, ca not
  invSlat(S);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "a/1/ca a/2/ca b/3/o a/1/n a/1/ca");
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "a/1 a/2 b/3 a/1");
  // All of residue 1 inverted away: the residue goes with it.
  zcslat(S);
  atoms(x, {0, 1});
  invSlat(S);
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "a/2 b/3 a/1");
}

TEST_F(SlotTest, InversionAtUpperLevelsCoversAllObjects) {
  zcslat(S);
  x->firstMol->selMask |= 1u << S;
  x->selMask |= 1u << S;
  sh->slotLevel[S] = LEVEL_MOLECULE;
  a_propagate(LEVEL_MOLECULE, S);
  invSlat(S);
  EXPECT_EQ(marked(S, LEVEL_MOLECULE), "x.b y.a");
  EXPECT_EQ(marked(S, LEVEL_ATOM), "b/3/o a/1/n a/1/ca");
  sh->slotLevel[S] = LEVEL_OBJECT;
  invSlat(S);  // objects: x was marked (b), y was marked: both flip off
  EXPECT_EQ(marked(S, LEVEL_OBJECT), "");
  EXPECT_EQ(marked(S, LEVEL_ATOM), "");
}

TEST_F(SlotTest, ComparisonFollowsTheLevel) {
  zcslat(S);
  zcslat(T);
  atoms(x, {0}, S);
  atoms(x, {1}, T);
  EXPECT_EQ(areEqualSel(S, T), 0);
  // At residue level both mark residue 1 only.
  sh->slotLevel[S] = sh->slotLevel[T] = LEVEL_RESIDUE;
  EXPECT_EQ(areEqualSel(S, T), 1);
  sh->slotLevel[T] = LEVEL_MOLECULE;
  EXPECT_EQ(areEqualSel(S, T), 0);
  sh->slotLevel[S] = sh->slotLevel[T] = 0;
  EXPECT_NE(reportOf([] { EXPECT_EQ(areEqualSel(S, T), 0); }).find("[3177] vek-absurd in selection comparisons"),
            std::string::npos);
  EXPECT_EQ(areEqualSel(S, S), 1);
}

TEST_F(SlotTest, SuccessorCrossesIntoTheNextMarkedObject) {
  zcslat(S);
  atoms(x, {3});  // the last atom of x
  atoms(y, {0});
  a_next(T, S);
  EXPECT_EQ(sh->slotLevel[T], LEVEL_ATOM);
  EXPECT_EQ(atomAt(y, 1)->selMask & (1u << T), 1u << T);
  EXPECT_EQ(atomAt(x, 3)->selMask & (1u << T), 0u);
  // Residue level: the residue after the first marked one.
  zcslat(S);
  atoms(x, {0});
  sh->slotLevel[S] = LEVEL_RESIDUE;
  a_next(T, S);
  a_ascend(T);
  a_propagate(LEVEL_RESIDUE, T);
  EXPECT_EQ(marked(T, LEVEL_ATOM), "a/2/ca");
}

TEST_F(SlotTest, PropagationAndAscentKeepLevelsConsistent) {
  zcslat(S);
  x->firstMol->firstRes->next->selMask |= 1u << S;  // residue 2 only
  sh->slotLevel[S] = LEVEL_RESIDUE;
  a_propagate(LEVEL_RESIDUE, S);
  a_ascend(S);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "a/2/ca");
  EXPECT_EQ(marked(S, LEVEL_MOLECULE), "x.a");
  // Propagating within an enclosing slot changes only its atoms.
  zcslat(T);
  atoms(x, {0, 2}, T);
  slcuob(S);  // the whole of x in S, level 1
  x->selMask &= ~(1u << S);
  a_propagate_in(LEVEL_OBJECT, S, T);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "");
  x->selMask |= 1u << S;
  a_ascend_ob(x);
  EXPECT_NE(x->firstMol->selMask & (1u << S), 0u);
}

TEST_F(SlotTest, AscentRefusesAnUnknownLevel) {
  EXPECT_NE(reportOf([] { a_ascend_lv(0, S); }).find("[3176] vek-absurd in a_ascend"), std::string::npos);
  sh->slotLevel[S] = 7;
  EXPECT_NE(reportOf([] { invSlat(S); }).find("[3175] vek-absurd in invSlat"), std::string::npos);
  sh->slotLevel[S] = 9;
  EXPECT_NE(reportOf([] { a_next(T, S); }).find("[3159] vek-absurd in a_next"), std::string::npos);
}

TEST_F(SlotTest, WholeObjectFills) {
  slalob(S);
  EXPECT_EQ(n_slat(LEVEL_ATOM, S), 6);
  EXPECT_EQ(sh->slotLevel[S], LEVEL_OBJECT);
  sh->cuob = y;
  slalat(S);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "a/1/n a/1/ca");
  slcuob(T);
  EXPECT_EQ(areEqualSel(S, T), 1);
}

TEST_F(SlotTest, CountsByLevel) {
  zcslat(S);
  atoms(x, {1});
  struct Case {
    int level;
    int marked, under;
  } cases[] = {{LEVEL_OBJECT, 1, 2}, {LEVEL_MOLECULE, 1, 2}, {LEVEL_RESIDUE, 1, 2}, {LEVEL_ATOM, 1, 2}, {5, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(n_slat(c.level, S), c.marked) << c.level;
    EXPECT_EQ(n_slat_up(c.level, S), c.under) << c.level;
  }
  struct Tree {
    const void* node;
    int level, count, expected;
  } trees[] = {{x, 1, 2, 2}, {x, 1, 3, 3}, {x, 1, -1, 4}, {x->firstMol, 2, 4, 3}, {x->firstMol, 2, 1, 1},
               {x->firstMol->firstRes, 3, 4, 2}, {nullptr, 1, 4, 0}, {x, 0, 4, 0}, {x, 1, 5, 0}};
  for (const Tree& t : trees) EXPECT_EQ(n_atreml(t.node, t.level, t.count), t.expected) << t.level << " " << t.count;
  // Heavy atoms: code 60 is heavy; make one atom a hydrogen.
  atomAt(x, 1)->code = &sh->atomCodes[1];
  EXPECT_EQ(n_reat(S), 0);
  atomAt(x, 1)->code = &sh->atomCodes[60];
  EXPECT_EQ(n_reat(S), 1);
  // Ligand atoms count only with LIGAND.selection set.
  x->firstMol->flags |= NODE_LIGAND;
  EXPECT_EQ(n_slat_lig(S, 0), 0);
  run("LIGAND.selection = \"a_x.a\"");
  EXPECT_EQ(n_slat_lig(S, 0), 1);
  EXPECT_EQ(n_slat_lig(S, 0x2000000), 0);  // it has no bonded atom
}

TEST_F(SlotTest, BondedAndDisplayedAtoms) {
  S_AT* n = atomAt(x, 0);
  seltree::bond(n, atomAt(x, 1));
  seltree::bond(n, atomAt(x, 2));
  atomAt(x, 2)->code = sh->firstVirtualCode;
  EXPECT_EQ(n_neib(n), 1);
  atomAt(x, 2)->dsw[0] = 4;
  atomAt(y, 1)->dsw[0] = 6;
  EXPECT_EQ(n_dsat(2), 1);
  EXPECT_EQ(n_dsat(4), 2);
  EXPECT_EQ(fnNextAtla(nullptr, 4), atomAt(x, 2));
  EXPECT_EQ(fnNextAtla(atomAt(x, 2), 4), atomAt(y, 1));
  EXPECT_EQ(fnNextAtla(atomAt(y, 1), 4), nullptr);
  y->firstMol->firstRes->dsw[0] = 1u << 16;
  EXPECT_EQ(fnNextRela(nullptr), y->firstMol->firstRes);
  EXPECT_EQ(fnNextRela(y->firstMol->firstRes), nullptr);
}

// ---- variable slots

TEST_F(SlotTest, VariableSlotsOfTheCurrentObjectOnly) {
  S_OB* z = seltree::addObject("z", 0, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  sh->cuob = y;
  zcslva(S);
  zcslva(T);
  for (S_OB* ob : {y, z})
    for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) a->vk->tMask |= 1u << T;
  V_subtract(S, T);  // nothing marked in S: stays clear
  V_complement(S);   // y's variables only
  EXPECT_EQ(n_slva(S), 6);
  EXPECT_EQ(fsobvasl(S), y);
  V_subtract(S, T);  // y's torsions leave
  EXPECT_EQ(n_slva(S), 4);
  EXPECT_EQ(z->firstMol->firstRes->firstAtom->vk->aMask & (1u << S), 0u);
  V_or(S, T);
  EXPECT_EQ(n_slva(S), 7);  // z's torsion joins
  V_and(S, T);
  EXPECT_EQ(n_slva(S), 3);
  invSlva(S);
  EXPECT_EQ(n_slva(S), 6);
  V_copy(S, T);
  EXPECT_EQ(n_slva(S), 3);
  V_copycuob(S, 0);  // y has nothing in slot 0
  EXPECT_EQ(n_slva(S), 1);
}

TEST_F(SlotTest, VariableBitsFromAndToAtomSlots) {
  // Variable propagation reads the working atom slot 30 at its level.
  zcslat(VK_WORK_ASLOT);
  y->selMask |= 1u << VK_WORK_ASLOT;
  zcslva(S);
  V_propagate(LEVEL_OBJECT, S);
  EXPECT_EQ(n_slva(S), 6);
  V_propagate(LEVEL_RESIDUE, S);
  EXPECT_EQ(n_slva(S), 0);
  // Atom slot from variable slot: x is not of kind 0 and is cleared.
  atomAt(x, 0)->selMask |= 1u << T;
  atomAt(y, 1)->vk->bMask |= 1u << S;
  v2a_copy(T, S);
  EXPECT_EQ(sh->slotLevel[T], LEVEL_ATOM);
  EXPECT_EQ(marked(T, LEVEL_ATOM), "a/1/ca");
  // Variables from an atom slot: only free ones (bit 0) of marked objects.
  atomAt(y, 0)->vk->tMask |= 1u | (1u << T);
  atomAt(y, 0)->vk->aMask |= 1u << T;
  y->selMask |= 1u << T;
  a2v_copy(S, T);
  EXPECT_EQ(n_slva(S), 1);
}

// The one-walk raisings (Obj, Mol, Res and the property filter of Select)
// leave every node as the copy, ascent and propagation do one after the
// other: for sources at each level, consistent or not, and for objects
// whose residue runs do not tile the atom chain (a residue whose atoms
// the runs miss, inside or at the end, and a first residue without atoms:
// an empty chain).
TEST_F(SlotTest, OneWalkRaisingsMatchTheSteps) {
  const int D = 7, E = 8;  // one walk, steps
  // Every atom of both objects (x: n ca, ca, o; y: n ca), reachable or not
  // through the chains.
  std::vector<S_AT*> all;
  for (S_OB* ob : {x, y})
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) all.push_back(a);
  atomAt(x, 1)->bfac = 40;  // ala 1 ca and gly 2 ca pass b>30
  atomAt(x, 2)->bfac = 35;
  auto source = [&](int kind) {
    zcslat(S);
    const uint32_t b = 1u << S;
    auto mark = [&](std::initializer_list<int> ks) {
      for (int k : ks) all[k]->selMask |= b;
      sh->slotLevel[S] = LEVEL_ATOM;
      a_ascend(S);
    };
    switch (kind) {
      case 0: mark({1, 2, 3}); break;
      case 1:  // no ancestors: ala n (b 20) and gly ca (b 35)
        all[0]->selMask |= b, all[2]->selMask |= b;
        sh->slotLevel[S] = LEVEL_ATOM;
        break;
      case 2:
        x->firstMol->firstRes->next->selMask |= b;
        sh->slotLevel[S] = LEVEL_RESIDUE;
        a_propagate(LEVEL_RESIDUE, S);
        a_ascend(S);
        break;
      case 3: x->firstMol->next->selMask |= b, x->selMask |= b, sh->slotLevel[S] = LEVEL_MOLECULE; break;
      case 4: y->selMask |= b, sh->slotLevel[S] = LEVEL_OBJECT; break;
      case 5: mark({4, 5}); break;
      default: sh->slotLevel[S] = LEVEL_ATOM;  // empty
    }
  };
  auto same = [&](const char* what) {
    const uint32_t d = 1u << D, e = 1u << E;
    EXPECT_EQ(sh->slotLevel[D], sh->slotLevel[E]) << what;
    for (S_OB* ob : {x, y}) {
      EXPECT_EQ(!(ob->selMask & d), !(ob->selMask & e)) << what << " " << ob->name;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        EXPECT_EQ(!(ml->selMask & d), !(ml->selMask & e)) << what << " " << ml->name;
        for (S_RE* re = ml->firstRes; re; re = re->next)
          EXPECT_EQ(!(re->selMask & d), !(re->selMask & e)) << what << " " << re->number;
      }
    }
    for (size_t i = 0; i < all.size(); i++)
      EXPECT_EQ(!(all[i]->selMask & d), !(all[i]->selMask & e)) << what << " atom " << i;
  };
  struct Op {
    const char* name;
    void (*oneWalk)(int d);
    void (*steps)(int e);
  } ops[] = {
      {"Obj", [](int d) { a_copy_obj(d, S); },
       [](int e) {
         a_copy(e, S);
         a_ascend(e);
         sh->slotLevel[e] = LEVEL_OBJECT;
         a_propagate(LEVEL_OBJECT, e);
       }},
      {"Mol", [](int d) { a_copy_mol(d, S); },
       [](int e) {
         a_copy(e, S);
         a_ascend(e);
         sh->slotLevel[e] = LEVEL_MOLECULE;
         a_propagate(LEVEL_MOLECULE, e);
       }},
      {"Res", [](int d) { a_copy_res(d, S); },
       [](int e) {
         a_copy(e, S);
         sh->slotLevel[e] = LEVEL_RESIDUE;
         a_ascend_lv(LEVEL_RESIDUE, e);
         a_propagate(LEVEL_RESIDUE, e);
       }},
      {"b>30", [](int d) { slPropFrom(S, d, "b>30", FLT_MAX); },
       [](int e) {
         a_copy(e, S);
         slProp(e, "b>30", FLT_MAX);
       }},
  };
  S_RE* gly = x->firstMol->firstRes->next;
  S_RE* ala = x->firstMol->firstRes;
  S_RE* hoh = x->firstMol->next->firstRes;
  S_AT* glyAtoms = gly->firstAtom;
  S_AT* alaAtoms = ala->firstAtom;
  for (int tree = 0; tree < 4; tree++) {
    if (tree == 1) gly->firstAtom = nullptr;  // its ca is in no run
    if (tree == 2) gly->firstAtom = glyAtoms, ala->firstAtom = nullptr;  // x's chain is empty
    if (tree == 3) ala->firstAtom = alaAtoms, hoh->firstAtom = nullptr;  // the chain goes on past the runs
    for (int kind = 0; kind <= 6; kind++)
      for (const Op& op : ops) {
        source(kind);
        // Stale marks everywhere first, as a reused temporary slot has (the
        // steps read them on run atoms off the chain).
        slalob(D);
        slalob(E);
        for (S_AT* a : all) a->selMask |= (1u << D) | (1u << E);
        op.oneWalk(D);
        op.steps(E);
        same((std::string(op.name) + " tree " + std::to_string(tree) + " source " + std::to_string(kind)).c_str());
      }
  }
  hoh->firstAtom = all[3];
}

// The walk by residue runs visits the atom chain, each atom once and in
// chain order, also where the runs do not tile it (the trees of the test
// above); the atom count of a slot follows it.
TEST_F(SlotTest, ChainWalkByRunsVisitsTheChainInOrder) {
  S_RE* ala = x->firstMol->firstRes;
  S_RE* gly = ala->next;
  S_RE* hoh = x->firstMol->next->firstRes;
  S_AT* const alaAtoms = ala->firstAtom;
  S_AT* const glyAtoms = gly->firstAtom;
  S_AT* const hohAtoms = hoh->firstAtom;
  for (int tree = 0; tree < 4; tree++) {
    ala->firstAtom = tree == 2 ? nullptr : alaAtoms;  // x's chain is empty
    gly->firstAtom = tree == 1 ? nullptr : glyAtoms;  // a run starts past an atom in none
    hoh->firstAtom = tree == 3 ? nullptr : hohAtoms;  // the chain goes on past the runs
    zcslat(S);
    int chained = 0;
    for (S_OB* ob : {x, y}) {
      ob->selMask |= 1u << S;
      std::vector<S_AT*> chain, walked;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) chain.push_back(a);
      forChainAtoms(ob, [&walked](S_AT* a) { walked.push_back(a); });
      EXPECT_EQ(walked, chain) << ob->name << " tree " << tree;
      for (S_AT* a : chain) a->selMask |= 1u << S;
      chained += static_cast<int>(chain.size());
    }
    EXPECT_EQ(n_slat(LEVEL_ATOM, S), chained) << "tree " << tree;
  }
  ala->firstAtom = alaAtoms, gly->firstAtom = glyAtoms, hoh->firstAtom = hohAtoms;
}

}  // namespace selslots_test
