// The graphics-object keys: colour steps with wrap-around at both ends of
// the palette, the background when nothing is edited, and the display
// style cycle with and without triangles.
#include "graphics/grobedit.h"

#include <gtest/gtest.h>

#include "engine/forcefield/colortable.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/connect.h"
#include "tests/engine/shell/exprvalues.h"
#include "tests/graphics/dsfixture.h"

namespace grobedit_test {

class GrobEditTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(nkr, 2);
    g = exprvalues::newVariable<S_VAGROB>("g", WD_GROB);
    g->flags |= GROB_EDITING;
    vxGrobEdit = 1;
  }
  void TearDown() override {
    vxGrobEdit = 0;
    Ubiquitin::TearDown();
  }
  S_VAGROB* g = nullptr;
};

TEST_F(GrobEditTest, ColourKeysWrapAtBothEndsOfThePalette) {
  const int n = nkr;
  const struct {
    int key, ctrl, alt, wire, solid, wantWire, wantSolid;
  } cases[] = {
      {'q', 0, 1, 0, 3, n - 1, 3},      {'e', 0, 1, n - 1, 3, 0, 3},  {'e', 1, 0, 2, n - 1, 2, 0},
      {'q', 1, 0, 2, 0, 2, n - 1},      {'e', 1, 1, 4, 4, 5, 5},      {'q', 0, 0, 4, 4, 4, 4},
  };
  for (const auto& c : cases) {
    g->display[0] = GROB_WIRE | GROB_SOLID;
    g->krwire = static_cast<unsigned char>(c.wire);
    g->krsolid = static_cast<unsigned char>(c.solid);
    EXPECT_TRUE(grobEditStuff(c.key, c.ctrl, c.alt));
    EXPECT_EQ(g->krwire, c.wantWire) << char(c.key) << c.ctrl << c.alt;
    EXPECT_EQ(g->krsolid, c.wantSolid) << char(c.key) << c.ctrl << c.alt;
  }
  // A colour only changes where the object shows that part.
  g->display[0] = GROB_SOLID;
  g->krwire = 1;
  grobEditStuff('e', 1, 1);
  EXPECT_EQ(g->krwire, 1);
  EXPECT_FALSE(grobEditStuff('w', 1, 0));
}

TEST_F(GrobEditTest, WithoutEditingCtrlStepsTheBackground) {
  vxGrobEdit = 0;
  sh->ext->backgroundIndex = 0;
  grobEditStuff('q', 1, 0);
  EXPECT_EQ(sh->ext->backgroundIndex, nkr - 1);
  grobEditStuff('e', 1, 0);
  EXPECT_EQ(sh->ext->backgroundIndex, 0);
  grobEditStuff('e', 0, 0);  // no Ctrl: nothing
  EXPECT_EQ(sh->ext->backgroundIndex, 0);
}

TEST_F(GrobEditTest, CtrlXStepsTheDisplayStyle) {
  const struct {
    unsigned from;
    bool triangles;
    unsigned to;
  } cases[] = {{0x1, true, 0x20},    {0x20, true, 0x4020}, {0x4020, true, 0x4021}, {0x4021, true, 0x21},
               {0x21, true, 0x800},  {0x800, true, 0x1},   {0x808, true, 0x1},     {0x1, false, 0x800},
               {0x800, false, 0x1},  {0x21, false, 0x1}};
  for (const auto& c : cases) EXPECT_EQ(nextGrobStyle(c.from, c.triangles), c.to) << std::hex << c.from;
  // Through the key: other bits stay, the current plane gets the same word.
  sh->ext->gfPlane = 2;
  g->ntr = 1;
  g->display[0] = 0x21 | 0x10000;
  EXPECT_TRUE(grobEditStuff('x', 1, 0));
  EXPECT_EQ(g->display[0] & ~0x400u, 0x800u | 0x10000u);
  EXPECT_EQ(g->display[2], g->display[0]);
  g->flags &= ~GROB_EDITING;  // not selected for editing: left alone
  grobEditStuff('x', 1, 0);
  EXPECT_EQ(g->display[0] & 0x4929, 0x800u);
}

}  // namespace grobedit_test
