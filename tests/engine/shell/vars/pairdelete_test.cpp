// Deleting pairs of pair-distance sets through the delete command: by
// numbers (all checked before any is removed) and by selection mark (a
// one-item variable that loses every pair goes itself).
#include "engine/shell/vars/pairdelete.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objdelete.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "tests/engine/shell/vars/pairsets.h"
#include "tests/engine/testscript.h"

namespace pairdelete_test {

// Fixture with one object whose atoms the pair sets refer to; info messages are on because the
// tests compare the removal counts they report.
class PairDeleteTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    ob = pairsets::object();
  }
  // Deletes objects from the head of the list until none is left, before the base class tears
  // down. The check of sh covers a SetUp that failed early.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // True only if the name is known and stands for a parray, so a namesake of another type does not
  // count.
  static bool exists(const char* name) {
    int type = 0;
    return fnimnaValue(name, &type) != nullptr && type == WD_PARRAY;
  }
  S_OB* ob = nullptr;
};

TEST_F(PairDeleteTest, ByNumbers) {
  // Numbers are 1-based positions in the set: {3 1} takes out 1-3 and 0-1 and leaves 1-2 2-3. In
  // {1 5} the 1 is valid, yet nothing is removed because 5 is not.
  const struct {
    const char* command;
    const char* printed;
    const char* reported;
    const char* left;
  } cases[] = {
      {"delete variable dd {2}\n", " Info> 1 distance pair removed from dd.\n", "", "0-1 1-3 2-3"},
      {"delete variable dd {3 1}\n", " Info> 2 distance pairs removed from dd.\n", "", "1-2 2-3"},
      {"delete variable dd {2 2}\n", "", " Error>  bad indices (index 2 out of range or repeated).\n\n",
       "0-1 1-2 1-3 2-3"},
      {"delete variable dd {1 5}\n", "", " Error>  bad indices (index 5 out of range or repeated).\n\n",
       "0-1 1-2 1-3 2-3"},
      {"delete variable dd {0}\n", "", " Error>  bad indices (index 0 out of range or repeated).\n\n",
       "0-1 1-2 1-3 2-3"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh set of four pairs. The command edits it in place, so s can
    // still be read until the variable is deleted at the end of the loop.
    VekPairDist* s = pairsets::set("dd", ob, ADIST_DISTANCE, {{0, 1}, {1, 2}, {1, 3}, {2, 3}});
    run(c.command);
    EXPECT_EQ(printed, c.printed) << c.command;
    EXPECT_EQ(reported, c.reported) << c.command;
    EXPECT_EQ(pairsets::pairs(s), c.left) << c.command;
    run("delete parray dd\n");
  }
}

TEST_F(PairDeleteTest, BySelectionMark) {
  // The first and third pairs are marked, so only 1-2 survives, and being unmarked it also
  // survives the last command of this test.
  VekPairDist* s = pairsets::set("dd", ob, ADIST_DISTANCE, {{0, 1}, {1, 2}, {2, 3}}, {APB_SELECTED, 0, APB_SELECTED});
  run("delete parray dd selection\n");
  EXPECT_EQ(printed, " Info> 2 atom pairs removed from dd.\n");
  EXPECT_EQ(pairsets::pairs(s), "1-2");
  EXPECT_TRUE(exists("dd"));
  // Every pair marked: the variable goes.
  pairsets::set("ee", ob, ADIST_HBOND, {{0, 1}, {2, 3}}, {APB_SELECTED, APB_SELECTED});
  run("delete parray ee selection\n");
  EXPECT_EQ(printed, " Info> 2 atom pairs removed from ee.\n");
  EXPECT_FALSE(exists("ee"));
  // None marked: nothing changes.
  run("delete parray dd selection\n");
  EXPECT_EQ(printed, " Info> 0 atom pairs removed from dd.\n");
  EXPECT_EQ(pairsets::pairs(s), "1-2");
}

// Calls of the delete command's forms that it never makes itself.
TEST_F(PairDeleteTest, RefusedCalls) {
  VekPairDist* s = pairsets::set("dd", ob, ADIST_DISTANCE, {{0, 1}, {1, 2}});
  // The set was stored in the newest parray, hence the last entry.
  S_VAPTAY* p = &sh->vaptay[sh->nParrays - 1];
  const int two[] = {2};
  // A count without a list of numbers is refused, and so is a negative count; the set must stay
  // whole after both.
  EXPECT_EQ(vkDeletePairDist(p, 0, 1, nullptr, 0), 0);
  EXPECT_EQ(vkDeletePairDist(p, 0, -1, two, 0), 0);
  EXPECT_EQ(pairsets::pairs(s), "0-1 1-2");
  testing::internal::CaptureStderr();
  // The item index is 0-based but reported 1-based: index 1 in a parray of one item is named as 2
  // out of [1:1].
  EXPECT_EQ(vkDeletePairDist(p, 1, 1, two, 0), 0);
  // The message is looked for in both the captured standard error and the shell's own error
  // stream.
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find(" pair distance group index 2 out of range [1:1]."), std::string::npos) << e;
  // A parray of another kind holds no pair sets and is refused.
  S_VAPTAY* other = exprvalues::parray("qq", PT_SLIDE, {});
  EXPECT_EQ(vkDeletePairDist(other, 0, 1, two, 0), 0);
}

}  // namespace pairdelete_test
