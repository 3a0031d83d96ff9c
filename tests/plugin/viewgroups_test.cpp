// View groups of viewers without a window: joining twice keeps one
// membership, leaving by name and leaving all, an unknown name making an
// empty group, a destroyed viewer leaving every group and every waiting
// list, and no view copied between viewers without a GL context.
#include <gtest/gtest.h>

#include <vector>

#include "base/values/kivmap.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/vkshell.h"
#include "plugin/instance.h"
#include "tests/plugin/fakebrowser.h"

namespace viewgroups_test {

// Reports success without fetching anything, so no test here depends on a real download.
NPError fakeGetURL(NPP, const char*, const char*) { return NPERR_NO_ERROR; }

// The group table is static and shared by all viewers in the process, so the fixture empties it on
// both sides of a test; a leftover name would upset the checks on count().
class Groups : public ::testing::Test, protected fakebrowser::Browser {
protected:
  void SetUp() override {
    install(fakeGetURL);
    VekPluginInterface::groups.clear();
  }
  void TearDown() override {
    // Viewers go first, while the groups they belong to are still in the table.
    destroyAll();
    VekPluginInterface::groups.clear();
  }
  static GVector<VekPluginInterface*> members(const char* name) {
    // The list comes back by value, so a test has to ask again after a change.
    return VekPluginInterface::groups[KivString(name)];
  }
};

TEST_F(Groups, JoiningTwiceKeepsOneMembership) {
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  a->addToGroup("g");
  a->addToGroup("g");
  b->addToGroup("g");
  GVector<VekPluginInterface*> m = members("g");
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m[0], a);
  EXPECT_EQ(m[1], b);
  a->removeFromGroup("g");
  m = members("g");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m[0], b);
}

TEST_F(Groups, AnUnknownNameMakesAnEmptyGroup) {
  VekPluginInstance* a = create();
  a->addToGroup("g");
  a->removeFromGroup("never");
  // Checked before members() looks the name up with [], so that lookup can't be what created the
  // entry.
  EXPECT_TRUE(VekPluginInterface::groups.contains(KivString("never")));
  EXPECT_EQ(members("never").size(), 0);
  EXPECT_EQ(members("g").size(), 1);
  EXPECT_EQ(VekPluginInterface::groups.count(), 2);
}

TEST_F(Groups, LeavingAllKeepsTheGroups) {
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  a->addToGroup("g");
  a->addToGroup("h");
  b->addToGroup("h");
  // Puts a on b's waiting list directly; leaving all groups must clear this entry too, though it
  // isn't a group membership.
  b->waitingViewers.append(a);
  a->removeFromAllGroups();
  EXPECT_EQ(members("g").size(), 0);
  ASSERT_EQ(members("h").size(), 1);
  EXPECT_EQ(members("h")[0], b);
  EXPECT_TRUE(b->waitingViewers.isEmpty());
  // The emptied "g" still counts beside "h", hence 2.
  EXPECT_EQ(VekPluginInterface::groups.count(), 2);
}

TEST_F(Groups, ADestroyedViewerLeavesEveryGroupAndWaitingList) {
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  VekPluginInstance* c = create();
  for (VekPluginInstance* v : {a, b, c}) v->addToGroup("g");
  b->addToGroup("h");
  a->waitingViewers.append(b);
  c->waitingViewers.append(b);
  // The index follows creation order, so 1 is b; a and c must keep their order in "g".
  destroy(1);
  GVector<VekPluginInterface*> m = members("g");
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m[0], a);
  EXPECT_EQ(m[1], c);
  EXPECT_EQ(members("h").size(), 0);
  EXPECT_TRUE(a->waitingViewers.isEmpty());
  EXPECT_TRUE(c->waitingViewers.isEmpty());
}

TEST_F(Groups, ViewersWithoutContextShareNoView) {
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  a->addToGroup("g");
  b->addToGroup("g");
  // sh is a global pointer, and a sync that shares nothing must leave it unchanged.
  S_VKSHELL_* before = sh;
  EXPECT_TRUE(a->getView().isEmpty());
  EXPECT_FALSE(a->syncViewInGroups());
  EXPECT_EQ(sh, before);
}

TEST_F(Groups, CreateDestroyCyclesWithGroups) {
  for (int round = 0; round < 4; ++round) {
    VekPluginInstance* a = create();
    VekPluginInstance* b = create();
    a->addToGroup("cycle");
    b->addToGroup("cycle");
    b->addToGroup("other");
    // Counting from the end picks this round's a, then b, whatever earlier rounds left in npps.
    destroy(npps.size() - 2);
    destroy(npps.size() - 1);
    EXPECT_EQ(members("cycle").size(), 0) << round;
    EXPECT_EQ(members("other").size(), 0) << round;
  }
}

}  // namespace viewgroups_test
