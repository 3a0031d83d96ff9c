// Connect mode on two copies of ubiquitin and two graphics objects: the
// exclusive and toggle forms of Connect, Connect Object, and leaving
// connect mode.
#include "graphics/render/connect.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/labeltoggle.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace connect_test {

// Connect mode's mark in a selMask. The fixture's connected() wants it on the object and on its
// first molecule.
const uint32_t kConnected = slotBit(2);

class ConnectTest : public dsfixture::Ubiquitin {
protected:
  // Every test needs two objects in the shell's list, so setup stops with a fatal assertion if the
  // read leaves first without a next.
  void SetUp() override {
    Ubiquitin::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    const char* src = std::getenv("VKB_SOURCE_DIR");
    run(("read pdb \"" + std::string(src) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    first = sh->firstObject;
    ASSERT_NE(first, nullptr);
    second = first->next;
    ASSERT_NE(second, nullptr) << reported;
    grob[0] = exprvalues::newVariable<S_VAGROB>("g1", WD_GROB);
    grob[1] = exprvalues::newVariable<S_VAGROB>("g2", WD_GROB);
    // The mode flag is a global that outlives a single test, so each test starts with it at 0.
    vxConnect = 0;
  }
  void TearDown() override {
    // Marks and modes are cleared while the objects still exist, before the base fixture tears
    // down.
    maskRestore();
    Ubiquitin::TearDown();
  }
  // A mark on only one of the two levels reads as not connected.
  bool connected(S_OB* ob) { return (ob->selMask & kConnected) && (ob->firstMol->selMask & kConnected); }
  // Connect (action 13) on an atom of ob, or on a graphics object.
  int click(S_OB* ob, S_VAGROB* g, int toggle) {
    // Both picks are written on every click, the unused one as null, so the pick of an earlier
    // click cannot linger.
    sh->ext->pickedAtom = ob ? obFirstAtom(ob) : nullptr;
    sh->ext->pickedGrob = g;
    return vkRightClick(13, toggle, 0);
  }
  S_OB *first = nullptr, *second = nullptr;
  S_VAGROB* grob[2] = {};
};

TEST_F(ConnectTest, ExclusiveConnectMovesTheMarkAndToggleKeepsBoth) {
  const struct {
    int toggle;
    bool firstStays;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    // The toggle case needs a clean start, whatever the case before left connected.
    maskRestore();
    EXPECT_EQ(click(first, nullptr, 0), 1);
    EXPECT_TRUE(connected(first));
    EXPECT_EQ(vxConnect, 1);
    EXPECT_EQ(click(second, nullptr, c.toggle), 1);
    EXPECT_TRUE(connected(second)) << c.toggle;
    EXPECT_EQ(connected(first), c.firstStays) << c.toggle;
    // Toggling the only connected molecule off ends connect mode.
    if (!c.firstStays) {
      // After an exclusive click only second is marked, so this toggle removes the last mark. In
      // the other case first would still hold the mode.
      EXPECT_EQ(click(second, nullptr, 1), 1);
      EXPECT_FALSE(connected(second));
      EXPECT_EQ(vxConnect, 0);
    }
  }
}

TEST_F(ConnectTest, AGraphicsObjectConnectedExclusivelyDisconnectsTheRest) {
  click(first, nullptr, 0);
  // Marked directly, without a click, so that a molecule and a graphics object are both connected
  // before the exclusive click.
  grob[1]->flags |= GROB_CONNECTED;
  EXPECT_EQ(click(nullptr, grob[0], 0), 1);
  EXPECT_TRUE(grob[0]->flags & GROB_CONNECTED);
  EXPECT_FALSE(grob[1]->flags & GROB_CONNECTED);
  EXPECT_TRUE(grob[1]->display[0] & 0x400);  // its lists are stale
  EXPECT_FALSE(first->selMask & kConnected);
  EXPECT_EQ(vxConnect, 1);
  EXPECT_EQ(click(nullptr, grob[1], 1), 1);  // toggle: both
  EXPECT_TRUE(grob[0]->flags & GROB_CONNECTED);
  EXPECT_TRUE(grob[1]->flags & GROB_CONNECTED);
}

TEST_F(ConnectTest, ConnectObjectTakesTheWholeObjectAndNothingLeavesTheMode) {
  click(second, nullptr, 0);
  grob[0]->flags |= GROB_CONNECTED;
  // One atom stands for its whole object here.
  EXPECT_EQ(vkConnectObject(obFirstAtom(first), nullptr), 1);
  EXPECT_TRUE(connected(first));
  EXPECT_FALSE(connected(second));
  EXPECT_FALSE(grob[0]->flags & GROB_CONNECTED);
  EXPECT_EQ(vxConnect, 1);
  // The call above cleared this mark, so it is set again to show that connecting a graphics object
  // clears it too.
  grob[0]->flags |= GROB_CONNECTED;
  EXPECT_EQ(vkConnectObject(nullptr, grob[1]), 1);
  EXPECT_TRUE(grob[1]->flags & GROB_CONNECTED);
  EXPECT_FALSE(grob[0]->flags & GROB_CONNECTED);
  EXPECT_EQ(vkConnectObject(nullptr, nullptr), 1);
  EXPECT_EQ(vxConnect, 0);
  EXPECT_FALSE(connected(first));
  EXPECT_FALSE(grob[1]->flags & GROB_CONNECTED);
}

TEST_F(ConnectTest, LeavingConnectModeClearsEveryMarkAndTheModes) {
  click(first, nullptr, 0);
  grob[0]->flags |= GROB_CONNECTED;
  grob[0]->display[0] |= GROB_EDITED;
  grob[0]->display[2] |= GROB_EDITED;  // the editing mark of a shown plane goes too
  sh->ext->gfPlanesOn = 0x5;
  vxGrobEdit = vxAltConnect = 1;
  sh->rocking = 1;
  sh->ext->boxOn = 1;
  run("GRAPHICS.mode = \"Connect Object\"\nGRAPHICS.resLabelDrag = true\n");
  // Reading the choice back as 19 proves the command took effect, so the 0 expected after
  // maskRestore is a real change.
  ASSERT_EQ(settingChoice("GRAPHICS.mode", 0), 19) << reported;
  EXPECT_EQ(maskRestore(), 1);
  EXPECT_EQ(vxConnect + vxGrobEdit + vxAltConnect, 0);
  EXPECT_FALSE(connected(first));
  EXPECT_EQ(grob[0]->flags & GROB_CONNECTED, 0u);
  EXPECT_EQ((grob[0]->display[0] | grob[0]->display[2]) & GROB_EDITED, 0u);
  EXPECT_TRUE(grob[0]->display[0] & 0x400);
  EXPECT_EQ(sh->rocking, 0);
  EXPECT_EQ(sh->ext->boxOn, 0);
  EXPECT_EQ(settingChoice("GRAPHICS.mode", -1), 0);
  EXPECT_FALSE(settingOn("GRAPHICS.resLabelDrag"));
}

}  // namespace connect_test
