// Tests of the centring parts that need no display: the display plane's
// word 0 from the shown planes, the box of the shown atoms in model
// coordinates, and what counts as an empty screen.
#include <gtest/gtest.h>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/display/center.h"
#include "graphics/display/dsstate.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace center_test {

using seltree::Mol;
using seltree::Res;

class CenterShellTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellOutputTest::TearDown();
  }
  static S_OB* object(const char* name) {
    S_OB* ob = seltree::addObject(name, 1, {Mol{"m", {Res{"ala", 1, {"a", "b"}}, Res{"gly", 2, {"c"}}}}});
    // Slot 0: every atom read with coordinates, and its ancestors.
    ob->selMask |= 1;
    ob->firstMol->selMask |= 1;
    for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) re->selMask |= 1;
    int i = 0;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next, i++) {
      at->x = i;
      at->selMask |= 1;
      at->dsw[1] = DS_WIRE;
      at->dsw[2] = DS_BALL;
      at->dsw[3] = DS_STICK;
    }
    return ob;
  }
};

TEST_F(CenterShellTest, DisplayPlaneOrsTheShownPlanes) {
  S_OB* a = object("a");
  S_OB* b = object("b");
  sh->ext->gfPlanesOn = 0x1 | 0x2 | 0x4;  // planes 1 and 2 shown
  sh->ext->gfPlane = 3;
  sh->ext->gfPlanesUsed = 0;
  a->firstMol->firstRes->dsw[2] = DS_RIBBON;
  EXPECT_EQ(vkDsPlaneNusl(0, 1), 1);
  for (S_OB* ob : {a, b})
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) EXPECT_EQ(at->dsw[0], DS_WIRE | DS_BALL) << ob->name;
  EXPECT_EQ(a->firstMol->firstRes->dsw[0], DS_RIBBON);
  EXPECT_EQ(sh->ext->gfPlanesUsed, 1u << 3);
  // With a selection given only the current object changes.
  sh->cuob = a;
  sh->ext->gfPlanesOn = 0x8;
  EXPECT_EQ(vkDsPlaneNusl(0, 0), 1);
  EXPECT_EQ(obFirstAtom(a)->dsw[0], DS_STICK);
  EXPECT_EQ(obFirstAtom(b)->dsw[0], DS_WIRE | DS_BALL);
}

TEST_F(CenterShellTest, ShownAtomsMakeTheBoxAndTheScreen) {
  EXPECT_TRUE(isEmptyScreen());
  S_OB* a = object("a");
  EXPECT_TRUE(isEmptyScreen());  // planes only: nothing in word 0
  clgfsz(0);
  EXPECT_TRUE(gfBoxEmpty());
  S_AT* second = obFirstAtom(a)->next;
  second->dsw[0] = DS_CPK;
  EXPECT_FALSE(isEmptyScreen());
  clgfsz(0);
  EXPECT_FALSE(gfBoxEmpty());
  EXPECT_FLOAT_EQ(sh->ext->bbox[0], 1);
  EXPECT_FLOAT_EQ(sh->ext->bbox[3], 1);
  // A residue shown only by its label is measured by its representative
  // atom; a slot of -1 measures nothing.
  second->dsw[0] = 0;
  S_RE* re = a->firstMol->firstRes->next;
  re->dsw[0] = DS_RES_LABEL;
  re->labelAtom = re->firstAtom;
  EXPECT_FALSE(isEmptyScreen());
  clgfsz(0);
  EXPECT_FLOAT_EQ(sh->ext->bbox[0], 2);
  EXPECT_FLOAT_EQ(sh->ext->bbox[3], 2);
  clgfsz(-1);
  EXPECT_TRUE(gfBoxEmpty());
}

}  // namespace center_test
