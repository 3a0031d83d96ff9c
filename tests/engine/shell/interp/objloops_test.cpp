// Tests of the object loops, the atom and residue lists and the checks of
// commands: explicit lists against masks, stopping and interruption, list
// bounds, virtual atoms left out, and the messages of the checks, the check
// of loaded libraries among them.
#include "engine/shell/interp/objloops.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/forcefield/energy/partexts.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace objloops_test {

using seltree::Mol;
using seltree::Res;
using testshell::drain;

class ObjectLoopTest : public testshell::ShellTest {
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

TEST_F(ObjectLoopTest, WalkersByMaskAndByList) {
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

TEST_F(ObjectLoopTest, AtomAndResidueLists) {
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

TEST_F(ObjectLoopTest, ChecksOfCommands) {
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

TEST_F(ObjectLoopTest, BoundingBoxOfTheSelectedAtoms) {
  markAll();
  double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  int n = 0;
  // Atom x lies at residue number + 1.5 * index, y and z at 0.
  seltree::atomAt(y, 1)->y = -2;
  seltree::atomAt(y, 1)->z = 3;
  EXPECT_EQ(calcBoundingBox(5, &x0, &y0, &z0, &x1, &y1, &z1, 0.5, &n), 1);
  EXPECT_EQ(n, 8);
  EXPECT_DOUBLE_EQ(x0, 0.5);
  EXPECT_DOUBLE_EQ(x1, 4.5);
  EXPECT_DOUBLE_EQ(y0, -2.5);
  EXPECT_DOUBLE_EQ(y1, 0.5);
  EXPECT_DOUBLE_EQ(z0, -0.5);
  EXPECT_DOUBLE_EQ(z1, 3.5);
  // One atom at the origin with margin 1: -1 to 1 on every axis.
  for (S_OB* o = sh->firstObject; o; o = o->next) o->selMask &= ~bit;
  y->selMask |= bit;
  seltree::atomAt(y, 1)->selMask &= ~bit;
  S_AT* a = seltree::atomAt(y, 0);
  a->x = a->y = a->z = 0;
  EXPECT_EQ(calcBoundingBox(5, &x0, &y0, &z0, &x1, &y1, &z1, 1, &n), 1);
  EXPECT_EQ(n, 1);
  for (double v : {x0, y0, z0}) EXPECT_DOUBLE_EQ(v, -1);
  for (double v : {x1, y1, z1}) EXPECT_DOUBLE_EQ(v, 1);
}

TEST_F(ObjectLoopTest, DistancesAndCoincidentAtoms) {
  const double a[3] = {1, 2, 3}, b[3] = {1, 2, 5}, c[3] = {0, 9, 9};
  EXPECT_DOUBLE_EQ(disq(a, b), 4);
  EXPECT_EQ(ceco(a, a), 0);
  EXPECT_EQ(ceco(a, b), 1);
  EXPECT_EQ(ceco(b, a), -1);
  EXPECT_EQ(ceco(a, c), -1);  // the first coordinate decides
  S_AT *p = seltree::atomAt(x, 0), *q = seltree::atomAt(x, 1);
  EXPECT_DOUBLE_EQ(fuatdisq(p, q), 2.25);
  EXPECT_DOUBLE_EQ(fuatdi(p, q), 1.5);
  EXPECT_EQ(nZeroDist(x), 0);
  // Three atoms on one point make two neighbouring pairs in sorted order.
  for (int k : {0, 2, 4}) {
    S_AT* t = seltree::atomAt(x, k);
    t->x = 7;
    t->y = t->z = 1;
  }
  EXPECT_EQ(nZeroDist(x), 2);
  EXPECT_EQ(nZeroDist(nullptr), 1);
  EXPECT_EQ(n_bo(p), 0);
  seltree::bond(p, q);
  seltree::bond(p, seltree::atomAt(x, 2));
  EXPECT_EQ(n_bo(p), 2);
  EXPECT_EQ(n_bo(nullptr), 0);
}

TEST_F(ObjectLoopTest, PreviousLinksAndPermutation) {
  for (S_AT* a = seltree::atomAt(y, 0); a; a = a->next) a->prev = nullptr;
  EXPECT_EQ(rrpvat(y), seltree::atomAt(y, 1));
  EXPECT_EQ(seltree::atomAt(y, 1)->prev, seltree::atomAt(y, 0));
  S_AT* a = seltree::atomAt(y, 1);
  a->x = 1, a->y = 2, a->z = 3;
  y->symmetry = NEW0(S_SY);
  const float cell[6] = {10, 20, 30, 1, 2, 3};
  std::memcpy(y->symmetry->cell, cell, sizeof cell);
  EXPECT_EQ(xyzPermutation(y, 0), 1);
  EXPECT_EQ(a->x, 2);
  EXPECT_EQ(a->y, 3);
  EXPECT_EQ(a->z, 1);
  const float turned[6] = {20, 30, 10, 2, 3, 1};
  for (int k = 0; k < 6; k++) EXPECT_EQ(y->symmetry->cell[k], turned[k]) << k;
  // With only the cell stays.
  EXPECT_EQ(xyzPermutation(y, 1ULL << 22), 1);
  EXPECT_EQ(a->x, 3);
  for (int k = 0; k < 6; k++) EXPECT_EQ(y->symmetry->cell[k], turned[k]) << k;
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(xyzPermutation(x, 0), 0); });
  EXPECT_NE(e.find("can not perform permutation in an VEK object, strip it"), std::string::npos) << e;
  EXPECT_EQ(xyzPermutation(nullptr, 0), 0);
}

TEST_F(ObjectLoopTest, GraphSelectionBitOfAnObject) {
  ASSERT_GT(sh->nAtomSelections, 2);
  uint32_t graph = 1u << sh->vaslat[2].slot;
  x->selMask |= graph;
  fixAscendAsgraph(x);
  EXPECT_FALSE(x->selMask & graph);
  x->firstMol->next->selMask |= graph;
  fixAscendAsgraph(x);
  EXPECT_TRUE(x->selMask & graph);
}

TEST(ObjectLoops, ClassesOfBackboneTorsions) {
  const double none = FLT_MAX;
  struct Case {
    int mode;
    double phi, psi;
    char c;
  };
  const Case cases[] = {
      {'f', -60, -45, 'A'}, {'f', -60, none, 'M'}, {0, -60, -45, 'M'}, {0, -120, 0, 'M'},
      {0, 0, 0, 'P'},       {0, 130, 0, 'T'},      {0, -121, 0, 'T'},  {2, -120, 150, 'B'},
      {2, 170, 170, 'B'},   {2, -100, -170, 'B'},  {'f', 60, 40, 'L'}, {'f', -80, 70, 'd'},
      {'f', -150, 20, 'g'}, {'f', -101, -81, 'A'}, {'f', -24, 0, 'g'}, {'f', 120, -120, '_'},
      {2, -120, 130, 'd'},
  };
  for (const Case& c : cases) {
    double psi = c.psi == none ? none : c.psi * M_PI / 180;
    EXPECT_EQ(torsionChar(c.mode, c.phi * M_PI / 180, psi), c.c) << c.mode << " " << c.phi << " " << c.psi;
  }
}

TEST(ObjectLoops, DisplaySizeFactors) {
  struct Case {
    int mode;
    float b, o;
    double dim;
  };
  const Case cases[] = {
      {1, 0, 1, std::sqrt(5000.0)}, {1, 50, 1, 1},    {1, 200, 1, 0.5},  {2, 20, 0.01f, 0.03},
      {2, 20, 1.5f, 1},             {2, 20, 0.5f, 0.5}, {3, 20, 0.5f, 0.53}, {3, 20, 1, 1},
      {3, 200, 1, 0.5},             {3, 1, 1, 1},     {3, 0, 0.99f, 1},  {7, 0, 0, 1},
  };
  for (const Case& c : cases) {
    S_AT a{};
    a.bfac = c.b;
    a.occ = c.o;
    EXPECT_NEAR(atomDim(&a, c.mode), c.dim, 1e-6) << c.mode << " " << c.b << " " << c.o;
  }
  EXPECT_EQ(atomDim(nullptr, 1), 0);
}

TEST(ObjectLoops, ParityOfThreeIndices) {
  struct Case {
    int a, b, c, e, odd;
  };
  // (c - b)(b - a)(a - c) <= 0, then one flip per index below e.
  const Case cases[] = {{1, 2, 3, 0, 1}, {3, 2, 1, 0, 0}, {1, 2, 3, 2, 0}, {1, 2, 3, 4, 0}, {2, 2, 3, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(permIsOdd(c.a, c.b, c.c, c.e), c.odd) << c.a << c.b << c.c << c.e;
}

class TetherTest : public testshell::ShellTest {};

TEST_F(TetherTest, TethersBetweenResiduesOfTwoObjects) {
  // p: an N-terminal group whose nitrogen carries the first CA of alanine.
  S_OB* p = seltree::addObject("p", 0, {Mol{"a", {Res{"nh3+", 1, {"n"}, 5, 'n'},
                                                  Res{"ala", 2, {"ca", "c", "o", "cb", "hb1"}, 0, 'A'}}}});
  S_OB* q = seltree::addObject("q", 3, {Mol{"a", {Res{"gly", 2, {"n", "ca", "c", "o"}, 0, 'G'},
                                                  Res{"ser", 3, {"n", "ca", "c", "o", "cb", "hb1"}, 0, 'S'},
                                                  Res{"ala", 4, {"n", "ca", "c", "o", "cb", "hb1"}, 0, 'A'}}}});
  S_RE* ala = seltree::residueOf(p, 2);
  S_AT* n = seltree::atomAt(p, 0);
  // Dissimilar residues: the terminal nitrogen and the backbone atoms.
  EXPECT_EQ(setTzTwoRe(ala, seltree::residueOf(q, 2)), 4);
  EXPECT_EQ(n->vk->tetherTo, seltree::atomAt(q, 0));
  EXPECT_EQ(seltree::atomAt(p, 1)->vk->tetherTo, seltree::atomAt(q, 1));
  EXPECT_EQ(seltree::atomAt(p, 4)->vk->tetherTo, nullptr);  // cb
  // Alike residues: every atom with a partner of its name and location;
  // the nitrogen already tethered is left alone.
  seltree::atomAt(q, 15)->altLoc = 'B';  // hb1 of ala 4
  EXPECT_EQ(setTzTwoRe(ala, seltree::residueOf(q, 4)), 4);
  EXPECT_EQ(n->vk->tetherTo, seltree::atomAt(q, 0));
  EXPECT_EQ(seltree::atomAt(p, 4)->vk->tetherTo, seltree::atomAt(q, 14));
  EXPECT_EQ(seltree::atomAt(p, 5)->vk->tetherTo, nullptr);
  clearTzRes(ala);
  for (S_AT* a = seltree::atomAt(p, 1); a; a = a->next) EXPECT_EQ(a->vk->tetherTo, nullptr);
  // Residues of one object get none.
  EXPECT_EQ(setTzTwoRe(ala, seltree::residueOf(p, 1)), 0);
}

TEST_F(TetherTest, SimilarCodesAndIncompleteResidues) {
  S_OB* p = seltree::addObject("p", 0, {Mol{"a", {Res{"asp", 1, {"n", "ca", "cb", "cg"}, 0, 'D'}}}});
  S_OB* q = seltree::addObject("q", 3, {Mol{"a", {Res{"asn", 1, {"n", "ca", "cb", "cg"}, 0, 'N'},
                                                  Res{"glu", 2, {"n", "ca", "cb", "cg"}, 0, 'E'}}}});
  EXPECT_EQ(setTzTwoRe(seltree::residueOf(p, 1), seltree::residueOf(q, 1)), 4);
  clearTzRes(seltree::residueOf(p, 1));
  EXPECT_EQ(setTzTwoRe(seltree::residueOf(p, 1), seltree::residueOf(q, 2)), 2);
  // A lone nitrogen followed by a residue that is not numbered next.
  S_OB* r = seltree::addObject("r", 3, {Mol{"a", {Res{"n", 1, {"n"}}, Res{"ala", 3, {"n", "ca"}},
                                                  Res{"gly", 4, {"ca"}}}}});
  EXPECT_EQ(skip_incomplete_residue(seltree::residueOf(r, 1)), 1);
  seltree::residueOf(r, 3)->number = 2;
  EXPECT_EQ(skip_incomplete_residue(seltree::residueOf(r, 1)), 0);
  EXPECT_EQ(skip_incomplete_residue(seltree::residueOf(r, 2)), 0);  // not a lone nitrogen
  EXPECT_EQ(skip_incomplete_residue(seltree::residueOf(r, 4)), 0);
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

// A started shell with no libraries loaded.
class LibraryTest : public testshell::ShellOutputTest {};

TEST_F(LibraryTest, CheckOfLoadedLibraries) {
  std::string e = testshell::errorsOf([] { EXPECT_EQ(vknolb(0, 0), 1); });
  EXPECT_NE(e.find(" Error> [2763] libraries not loaded ( "), std::string::npos) << e;
  EXPECT_EQ(drain(out), ".cod .vwt .tot .bbt .bst .res ). Command skipped\n");
  // Only the missing kinds are listed.
  sh->natcd = sh->ntoty = sh->nretys = 1;
  testshell::errorsOf([] { EXPECT_EQ(vknolb(0, 0), 1); });
  EXPECT_EQ(drain(out), ".vwt .bbt .bst ). Command skipped\n");
  // Allowed to load: the chain runs quietly and fails (here at its first
  // reader), which the check reports.
  parTextOverride(PT_VEKCMP, "# no matrix\n");
  e = testshell::errorsOf([] { EXPECT_EQ(vknolb(1, 0), 1); });
  parTextOverride(PT_VEKCMP, nullptr);
  EXPECT_NE(e.find("$VEKHOME undefined or wrong"), std::string::npos) << e;
  EXPECT_EQ(drain(err).find(" Info>"), std::string::npos);
  sh->nvwty = sh->nbbty = sh->nbsty = 1;
  e = testshell::errorsOf([] { EXPECT_EQ(vknolb(0, 0), 0); });
  EXPECT_EQ(e + drain(out), "");
  // The MMFF check looks at the MMFF counts only.
  testshell::errorsOf([] { EXPECT_EQ(vknolb(0, 1), 1); });
  drain(out);
  sh->nbstyMmff = sh->nbbtyMmff = sh->ntotyMmff = 5;
  EXPECT_EQ(vknolb(0, 1), 0);
}

}  // namespace objloops_test
