// Tests of load solution on two copies of ubiquitin (tests/data/pdb/1ubi.pdb),
// the second turned and shifted, with residue traces and solutions put into
// the store by hand: the refusals, ali_out of simple and composite
// solutions, the cross-over fragment and crossing pairs, the selections,
// the superposition of the second object, a fit that fails and molecules
// edited after the comparison.
#include "engine/sequence/analysis/loadsolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace loadsolution_test {

const int kTraceSlot = 20;

class LoadSolutionTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    prepare();
  }
  // Objects u1 and u2 read afresh, u2 turned and shifted, their residue
  // traces and an empty store that remembers their molecules.
  void prepare() {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    const std::string text = testshell::readFile(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
    ASSERT_FALSE(text.empty());
    testshell::writeFile(home + "/u1.pdb", text);
    testshell::writeFile(home + "/u2.pdb", text);
    run("read pdb \"u1.pdb\" mute\nread pdb \"u2.pdb\" mute\n");
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
    ml1 = sh->firstObject->firstMol;
    ml2 = sh->firstObject->next->firstMol;
    turnAndShift(sh->firstObject->next);
    trace(ml1);
    trace(ml2);
    st = resetSolutions();
    ASSERT_NE(st, nullptr);
    st->ml1 = ml1, st->ml2 = ml2;
  }
  // 30 degrees about z, then (5, -3, 2).
  static void turnAndShift(S_OB* ob) {
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          double x = a->x, y = a->y;
          a->x = c * x - s * y + 5, a->y = s * x + c * y - 3, a->z += 2;
        }
  }
  // The residue trace of every residue of the molecule.
  static void trace(S_ML* ml) {
    for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask |= slotBit(kTraceSlot);
    ASSERT_EQ(residueTrace(ml, kTraceSlot), 1);
  }
  // A head record appended to the store.
  int put(int start1, int start2, int length) {
    S_VESV s{};
    s.start1 = static_cast<int16_t>(start1), s.start2 = static_cast<int16_t>(start2);
    s.length = s.count = static_cast<int16_t>(length);
    s.rmsd = 9;
    st->sv[st->count] = s;
    return st->count++;
  }
  // A continuation from the top of the store chained after record after.
  void continueAfter(int after, int start1, int start2, int length) {
    int k = --st->k1;
    S_VESV s{};
    s.start1 = static_cast<int16_t>(start1), s.start2 = static_cast<int16_t>(start2);
    s.length = static_cast<int16_t>(length);
    while (st->sv[after].next) after = st->sv[after].next;
    st->sv[after].next = static_cast<int16_t>(k);
    st->sv[k] = s;
    st->sv[st->count - 1].count = static_cast<int16_t>(st->sv[st->count - 1].count + length);
  }
  static S_VAAL* aliOut() {
    int type = WD_UNKNOWN;
    void* v = fnimnaValue("ali_out", &type);
    return type == WD_ALIGNMENT ? static_cast<S_VAAL*>(v) : nullptr;
  }
  // The aligned columns of ali_out as (first, second) pairs.
  static std::vector<std::pair<int, int>> pairs(const S_VAAL* a) {
    std::vector<std::pair<int, int>> v;
    for (int c = 0; c < a->length; c++)
      if (a->al[0][c] >= 0 && a->al[1][c] >= 0) v.emplace_back(a->al[0][c], a->al[1][c]);
    return v;
  }
  // Residue numbers of the molecule marked in the slot, as "5-24 40-41".
  static std::string marked(const S_ML* ml, int slot) {
    std::string t;
    int from = -1, last = -2;
    auto flush = [&]() {
      if (from < 0) return;
      if (!t.empty()) t += ' ';
      t += std::to_string(from) + "-" + std::to_string(last);
    };
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      if (!(re->selMask & slotBit(slot))) continue;
      if (re->number != last + 1) flush(), from = re->number;
      last = re->number;
    }
    flush();
    return t;
  }
  static S_AT* labelOf(S_ML* ml, int number) {
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->number == number) return re->labelAtom;
    return nullptr;
  }
  // The largest distance of an atom of the second object from its twin
  // in the first (the objects are copies, atom for atom).
  static double largestGap() {
    double most = 0;
    S_AT* a = obFirstAtom(sh->firstObject);
    S_AT* b = obFirstAtom(sh->firstObject->next);
    for (; a && b; a = a->next, b = b->next) most = std::max(most, buildfixture::distance(a, b));
    return most;
  }
  static int outSlot(int k) { return sh->vaslat[k].slot; }
  S_ML* ml1 = nullptr;
  S_ML* ml2 = nullptr;
  S_VESTORE* st = nullptr;
};

TEST_F(LoadSolutionTest, RefusalsOfTheStoreAndTheNumber) {
  run("load solution\n");
  EXPECT_NE(reported.find("[1251] no solutions"), std::string::npos) << reported;
  put(4, 4, 20);
  put(30, 30, 10);
  struct Case {
    const char* command;
    std::vector<const char*> reported;
  } cases[] = {
      {"load solution 0\n",
       {"[1252] was this supposed to be a joke? ...use positive numbers", "[1258] Usage: load solution i_solution"}},
      {"load solution -4\n", {"[1252] was this supposed to be a joke?"}},
      {"load solution 3\n", {"[1253] there are only 2 solutions"}},
  };
  for (const Case& c : cases) {
    run(c.command);
    for (const char* r : c.reported) EXPECT_NE(reported.find(r), std::string::npos) << c.command << reported;
    EXPECT_EQ(aliOut(), nullptr) << c.command;
  }
  run("load solution 2\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(aliOut(), nullptr);
  EXPECT_EQ(pairs(aliOut()).front(), std::make_pair(30, 30));
}

TEST_F(LoadSolutionTest, SimpleSolutionsAlignSelectAndSuperimpose) {
  struct Case {
    int start1, start2, length;
    const char* as1;
    const char* as2;
  } cases[] = {
      {4, 4, 20, "5-24", "5-24"},
      {0, 10, 30, "1-30", "11-40"},
      {50, 3, 26, "51-76", "4-29"},
  };
  const int l1 = ml1->seq ? ml1->seq->length : 76;
  for (const Case& c : cases) {
    st->count = 0;
    put(c.start1, c.start2, c.length);
    run("load solution\n");
    EXPECT_EQ(reported, "") << c.start1;
    S_VAAL* a = aliOut();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->nseq, 2);
    EXPECT_EQ(a->se[0], ml1->seq);
    EXPECT_EQ(a->se[1], ml2->seq);
    ASSERT_EQ(ml1->seq->length, l1);
    EXPECT_EQ(a->length, ml1->seq->length + ml2->seq->length - c.length) << c.start1;
    std::vector<std::pair<int, int>> expected;
    for (int k = 0; k < c.length; k++) expected.emplace_back(c.start1 + k, c.start2 + k);
    EXPECT_EQ(pairs(a), expected) << c.start1;
    // Every position of each sequence appears once, in order.
    for (int row = 0; row < 2; row++) {
      int next = 0;
      for (int col = 0; col < a->length; col++)
        if (a->al[row][col] >= 0) {
          EXPECT_EQ(a->al[row][col], next++) << row << " " << col;
        }
      EXPECT_EQ(next, a->se[row]->length);
    }
    EXPECT_EQ(marked(ml1, outSlot(0)), c.as1);
    EXPECT_EQ(marked(ml2, outSlot(1)), c.as2);
    EXPECT_EQ(marked(ml2, outSlot(0)), "");
    EXPECT_NE(ml1->ob->selMask & slotBit(outSlot(0)), 0u);
    EXPECT_NE(ml2->ob->selMask & slotBit(outSlot(1)), 0u);
  }
}

TEST_F(LoadSolutionTest, TheSecondObjectLiesOnTheFirstAfterwards) {
  ASSERT_GT(largestGap(), 5);
  put(4, 4, 20);
  run("load solution 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_LT(largestGap(), 2e-3);
  S_AT* a = labelOf(ml1, 10);
  S_AT* b = labelOf(ml2, 10);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->x, a->x, 1e-3);
  EXPECT_NEAR(b->y, a->y, 1e-3);
  EXPECT_NEAR(b->z, a->z, 1e-3);
  EXPECT_LT(st->sv[0].rmsd, 1e-2);
  // A second load reads the traces again and finds nothing to move.
  const double x = b->x;
  run("load solution 1\n");
  EXPECT_NEAR(ml2->segments[10].p[0], a->x, 1e-3);
  EXPECT_NEAR(b->x, x, 1e-4);
  for (const S_VE* e = ml1->segments; e->code; e++) EXPECT_EQ(e->step, 1);
}

// A window begun by a slid window at the chain's end reaches into the end
// entry and the copy after it: it loads, pairs what lies within the
// sequences, and a second load after the move reads those copies again.
TEST_F(LoadSolutionTest, SolutionsReachingTheCopiesAfterTheEnd) {
  put(56, 56, 22);
  for (int round = 0; round < 2; round++) {
    run("load solution\n");
    EXPECT_EQ(reported, "") << round;
    EXPECT_EQ(marked(ml1, outSlot(0)), "57-76") << round;
    EXPECT_LT(largestGap(), 2e-3) << round;
    S_VAAL* a = aliOut();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(ml1->seq->length, 76);
    EXPECT_EQ(pairs(a).size(), 20u);
    EXPECT_EQ(ml2->segments[78].p[0], ml2->segments[76].p[0]);
  }
}

TEST_F(LoadSolutionTest, InformationLine) {
  setLogical("l_info", 1);
  put(4, 4, 20);
  run("load solution\n");
  // After the autoLink lines of ali_out.
  EXPECT_NE(printed.find("\n   1> 20 0.000 a_u1.a/5:24 "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> Selections stored in  as_out  and  as2_out, alignment in  ali_out\n"),
            std::string::npos)
      << printed;
}

TEST_F(LoadSolutionTest, CompositeFragmentsAndTheCrossOver) {
  // Two fragments in order, the second after a gap in both chains.
  int h = put(2, 2, 10);
  continueAfter(h, 20, 25, 10);
  run("load solution\n");
  EXPECT_EQ(reported, "");
  S_VAAL* a = aliOut();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pairs(a).size(), 20u);
  EXPECT_EQ(a->length, ml1->seq->length + ml2->seq->length - 20);
  EXPECT_EQ(marked(ml1, outSlot(0)), "3-12 20-30");
  EXPECT_EQ(marked(ml2, outSlot(1)), "3-12 25-35");

  // An insertion in the first chain: the second chain runs on without a
  // gap, which is no cross-over.
  st->count = 0, st->k1 = VESV_K1;
  h = put(2, 2, 10);
  continueAfter(h, 20, 12, 10);
  run("load solution\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(aliOut(), nullptr);
  EXPECT_EQ(pairs(aliOut()).size(), 20u);
  EXPECT_EQ(marked(ml2, outSlot(1)), "3-22");

  // The first fragment ends in the second chain after the next begins.
  st->count = 0, st->k1 = VESV_K1;
  h = put(2, 2, 10);
  continueAfter(h, 20, 8, 10);
  run("load solution\n");
  EXPECT_NE(reported.find(" Warning> [128] cross-over fragment 3:12/3:12 omitted from ali_out\n"), std::string::npos)
      << reported;
  a = aliOut();
  ASSERT_NE(a, nullptr);
  std::vector<std::pair<int, int>> expected;
  for (int k = 0; k < 10; k++) expected.emplace_back(20 + k, 8 + k);
  EXPECT_EQ(pairs(a), expected);
  EXPECT_EQ(a->length, ml1->seq->length + ml2->seq->length - 10);
  EXPECT_EQ(marked(ml1, outSlot(0)), "3-12 20-30");

  // Warnings off: the fragment is left out silently.
  setLogical("l_warn", 0);
  run("load solution\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(aliOut(), nullptr);
  EXPECT_EQ(pairs(aliOut()).size(), 10u);
}

TEST_F(LoadSolutionTest, CrossingPairsStillSelectAndMove) {
  // Sorted by start1 the middle fragment crosses over; the first and the
  // last pair in opposite orders.
  int h = put(0, 30, 5);
  continueAfter(h, 10, 40, 5);
  continueAfter(h, 20, 0, 5);
  S_AT* b = labelOf(ml2, 30);
  ASSERT_NE(b, nullptr);
  const double x = b->x, y = b->y;
  run("load solution\n");
  EXPECT_NE(reported.find("[128] cross-over fragment 11:15/41:45"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> [129] complex solution, no alignment produced\n"), std::string::npos)
      << reported;
  EXPECT_EQ(aliOut(), nullptr);
  EXPECT_EQ(marked(ml1, outSlot(0)), "1-5 10-15 20-25");
  EXPECT_EQ(marked(ml2, outSlot(1)), "1-5 31-35 40-45");
  EXPECT_GT(std::hypot(b->x - x, b->y - y), 1);
  EXPECT_NE(st->sv[0].rmsd, 9);
}

TEST_F(LoadSolutionTest, AFitThatFailsLeavesTheObject) {
  put(4, 4, 2);
  S_AT* b = labelOf(ml2, 5);
  ASSERT_NE(b, nullptr);
  const double x = b->x;
  run("load solution\n");
  EXPECT_NE(reported.find("[1131]"), std::string::npos) << reported;
  EXPECT_NE(printed.find("5;\n"), std::string::npos) << printed;
  EXPECT_EQ(b->x, x);
  EXPECT_EQ(st->sv[0].rmsd, 9);
  ASSERT_NE(aliOut(), nullptr);
  EXPECT_EQ(pairs(aliOut()).size(), 2u);
  EXPECT_EQ(marked(ml2, outSlot(1)), "5-6");
}

TEST_F(LoadSolutionTest, MoleculesEditedAfterTheComparison) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    const char* reported;
  } cases[] = {
      {"residue deleted in the first",
       [this] { run("delete a_u1.a/10\n"); },
       "[1254] 1st molecule has been modified after  align  command"},
      {"second object deleted",
       [this] { run("delete a_u2.\n"); },
       "[1255] 2nd molecule has been modified after  align  command"},
      {"label atom gone in the first",
       [this] { ml1->firstRes->next->next->labelAtom = nullptr; },
       "[1256] 1st molecule has been modified after  align  command"},
      {"residue of the second trace not in it",
       [this] { ml2->segments[7].re = ml1->firstRes; },
       "[1257] 2nd molecule has been modified after  align  command"},
      {"trace shorter than the solution", [this] { st->sv[0].start1 = 70; },
       "[1256] 1st molecule has been modified after  align  command"},
  };
  for (const Case& c : cases) {
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    put(4, 4, 20);
    c.edit();
    run("load solution\n");
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.name << ": " << reported;
    EXPECT_EQ(aliOut(), nullptr) << c.name;
  }
}

TEST_F(LoadSolutionTest, EntriesOutOfOrderAreSoughtAgainFromTheHead) {
  for (S_ML* ml : {ml1, ml2}) std::swap(ml->segments[5].re, ml->segments[6].re);
  put(4, 4, 20);
  run("load solution\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, ".:");
  EXPECT_EQ(ml1->segments[5].p[0], static_cast<float>(labelOf(ml1, 6)->x));
}

TEST_F(LoadSolutionTest, GivenMoleculesNeedNoMemory) {
  st->ml1 = st->ml2 = nullptr;
  put(4, 4, 20);
  run("load solution\n");
  EXPECT_NE(reported.find("[1254]"), std::string::npos) << reported;
  EXPECT_EQ(loadSolution(0, ml1, ml2), 1);
  EXPECT_LT(largestGap(), 2e-3);
  EXPECT_EQ(marked(ml1, outSlot(0)), "5-24");
}

}  // namespace loadsolution_test
