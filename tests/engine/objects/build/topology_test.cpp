// Topology rebuild: the 1-3 and 1-4 partner lists of chains, rings and
// virtual atoms with their residue blocks, and vkzzob's order, options and
// failure.
#include "engine/objects/build/topology.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/objnames.h"
#include "engine/objects/model/fixvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace topology_test {

using seltree::Mol;
using seltree::Res;

class TopologyTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    ScriptTest::TearDown();
  }
  // One residue of n atoms a0 ... with the bonds given as index pairs.
  S_OB* molecule(int n, const std::vector<std::pair<int, int>>& bonds) {
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
    ob = seltree::addObject("t", 0, {Mol{"m", {Res{"ala", 1, std::vector<const char*>(names, names + n)}}}});
    at.clear();
    for (int i = 0; i < n; i++) at.push_back(seltree::atomAt(ob, i));
    for (auto b : bonds) seltree::bond(at[static_cast<size_t>(b.first)], at[static_cast<size_t>(b.second)]);
    return ob;
  }
  // A partner list as atom names.
  std::string names(S_AT** list) {
    std::string s;
    for (; list && *list; list++) s += std::string(s.empty() ? "" : " ") + (*list)->name;
    return s;
  }
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  S_OB* ob = nullptr;
  std::vector<S_AT*> at;
};

TEST_F(TopologyTest, PartnerListsOfChainsAndRings) {
  struct Case {
    const char* label;
    int n;
    std::vector<std::pair<int, int>> bonds;
    std::vector<std::pair<const char*, const char*>> lists;  // ex13, ex14 per atom
  } cases[] = {
      {"a-b-c-d", 4, {{0, 1}, {1, 2}, {2, 3}}, {{"a2", "a3"}, {"a3", ""}, {"a0", ""}, {"a1", "a0"}}},
      {"three-ring", 3, {{0, 1}, {1, 2}, {2, 0}}, {{"", ""}, {"", ""}, {"", ""}}},
      {"six-ring",
       6,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}},
       {{"a2 a4", "a3"}, {"a5 a3", "a4"}, {"a0 a4", "a5"}, {"a1 a5", "a0"}, {"a2 a0", "a1"}, {"a3 a1", "a2"}}},
      {"branch", 5, {{0, 1}, {1, 2}, {1, 3}, {3, 4}}, {{"a2 a3", "a4"}, {"a4", ""}, {"a0 a3", "a4"},
                                                      {"a0 a2", ""}, {"a1", "a0 a2"}}},
  };
  for (const Case& c : cases) {
    molecule(c.n, c.bonds);
    ASSERT_EQ(mkhali(ob), 1) << c.label;
    for (size_t i = 0; i < at.size(); i++) {
      EXPECT_EQ(names(at[i]->vk->ex13), c.lists[i].first) << c.label << " " << i;
      EXPECT_EQ(names(at[i]->vk->ex14), c.lists[i].second) << c.label << " " << i;
      EXPECT_EQ(at[i]->altLoc, ' ') << c.label;  // no mark is left
    }
    dtObject(ob, 0);
  }
}

TEST_F(TopologyTest, VirtualAtomsStayOutOfTheLists) {
  molecule(4, {{0, 1}, {1, 2}, {2, 3}});
  at[0]->code = &sh->atomCodes[302];
  ASSERT_EQ(mkhali(ob), 1);
  EXPECT_EQ(names(at[0]->vk->ex13), "");
  EXPECT_EQ(names(at[0]->vk->ex14), "");
  EXPECT_NE(at[0]->vk->ex13, nullptr);
  EXPECT_EQ(names(at[2]->vk->ex13), "");  // a0 two bonds away, but virtual
  EXPECT_EQ(names(at[3]->vk->ex14), "");
  EXPECT_EQ(names(at[1]->vk->ex13), "a3");
}

TEST_F(TopologyTest, TheListsLiveInOneBlockOfTheResidue) {
  molecule(4, {{0, 1}, {1, 2}, {2, 3}});
  S_RE* re = ob->firstMol->firstRes;
  at[1]->altLoc = 'B';
  ASSERT_EQ(mkhali(ob), 1);
  EXPECT_STREQ(re->tamm, "abic");
  EXPECT_EQ(at[1]->altLoc, 'B');  // the walk's marks give way to the atom's own
  S_AT** block = static_cast<S_AT**>(re->mm[3]);
  EXPECT_EQ(at[0]->vk->ex13, block);
  // All ex13 lists first, then all ex14 lists.
  EXPECT_LT(at[3]->vk->ex13, at[0]->vk->ex14);
  // A second build replaces the block in its slot.
  ASSERT_EQ(mkhali(ob), 1);
  EXPECT_STREQ(re->tamm, "abic");
  EXPECT_EQ(names(at[3]->vk->ex14), "a0");
}

TEST_F(TopologyTest, ALeadingBondToVt0IsDropped) {
  molecule(4, {{3, 0}, {0, 1}, {1, 2}});
  std::strcpy(at[3]->name, "vt0");
  at[3]->code = &sh->atomCodes[301];
  at[0]->bondCodes = 0x21;  // vt0 single, a1 double
  testing::internal::CaptureStderr();
  ASSERT_EQ(mkhali(ob), 1);
  EXPECT_NE((messages() + testshell::drain(out)).find(" WARNING> fixed bond to vt0 for a_t.m/^A1/a0\n"),
            std::string::npos);
  EXPECT_EQ(at[0]->nb[0], at[1]);
  EXPECT_EQ(at[0]->nb[1], nullptr);
  EXPECT_EQ(at[0]->bondCodes, 0x2u);  // the code moved with its bond
}

TEST_F(TopologyTest, RebuildMakesTheObjectCurrentWithItsTree) {
  molecule(3, {{0, 1}, {1, 2}});
  for (S_AT* a : at) {
    a->vk->angle = 1.9;
    a->vk->bond = 1.5;
    a->vk->tMask = a->vk->aMask = a->vk->bMask = 1;
    a->vk->tKind = 1;
    a->vk->phaseBase = a;
  }
  S_OB* other = seltree::addObject("o", 0, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  ASSERT_EQ(sh->cuob, other);
  setLogical("l_bug", 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(vkzzob(ob, ZZ_KEEP_CURRENT), 1);
  std::string e = messages() + testshell::drain(out);
  EXPECT_NE(e.find(" Last atom a_t.m/^A1/a2, toty: 0\n"), std::string::npos) << e;
  EXPECT_EQ(sh->cuob, other);  // put back, with its own body table
  EXPECT_EQ(sh->rbob, other);
  EXPECT_EQ(sh->nrb, 1);
  EXPECT_EQ(names(at[0]->vk->ex13), "a2");
  EXPECT_DOUBLE_EQ(at[0]->vk->cang, std::cos(1.9));
  setLogical("l_bug", 0);
  ASSERT_EQ(vkzzob(ob, 0), 1);
  EXPECT_EQ(sh->cuob, ob);
  EXPECT_NEAR(std::hypot(at[1]->x - at[0]->x, at[1]->y - at[0]->y, at[1]->z - at[0]->z), 1.5, 1e-9);
}

// A failure of the bond lists (here: an object kind they refuse) ends the
// rebuild before anything else changed.
TEST_F(TopologyTest, AFailedBondListEndsTheRebuild) {
  molecule(3, {{0, 1}, {1, 2}});
  S_OB* other = seltree::addObject("o", 0, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  ob->type = 9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkzzob(ob, ZZ_BONDS_CHANGED), 0);
  ob->type = 0;
  EXPECT_NE(messages().find("[818] in mkboli()"), std::string::npos);
  EXPECT_EQ(sh->cuob, other);
  EXPECT_EQ(at[0]->vk->ex13, nullptr);
}

}  // namespace topology_test
