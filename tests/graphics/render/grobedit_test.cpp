// The graphics-object keys: colour steps with wrap-around at both ends of
// the palette, the background when nothing is edited, and the display
// style cycle with and without triangles. Selecting objects for editing:
// the modes through the select and unselect commands and directly, the
// marks in the plane words, vxGrobEdit and the box around the edited
// objects.
#include "graphics/render/grobedit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/connect.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace grobedit_test {

class GrobEditTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(nkr, 2);
    g = exprvalues::newVariable<S_VAGROB>("g", WD_GROB);
    g->display[0] |= GROB_EDITED;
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
    g->display[0] = GROB_WIRE | GROB_SOLID | GROB_EDITED;
    g->krwire = static_cast<unsigned char>(c.wire);
    g->krsolid = static_cast<unsigned char>(c.solid);
    EXPECT_TRUE(grobEditStuff(c.key, c.ctrl, c.alt));
    EXPECT_EQ(g->krwire, c.wantWire) << char(c.key) << c.ctrl << c.alt;
    EXPECT_EQ(g->krsolid, c.wantSolid) << char(c.key) << c.ctrl << c.alt;
  }
  // A colour only changes where the object shows that part.
  g->display[0] = GROB_SOLID | GROB_EDITED;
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
  g->display[0] = 0x21 | 0x10000 | GROB_EDITED;
  EXPECT_TRUE(grobEditStuff('x', 1, 0));
  EXPECT_EQ(g->display[0] & ~0x400u, 0x800u | 0x10000u | GROB_EDITED);
  EXPECT_EQ(g->display[2], g->display[0]);
  g->display[0] &= ~GROB_EDITED;  // not selected for editing: left alone
  grobEditStuff('x', 1, 0);
  EXPECT_EQ(g->display[0] & 0x4929, 0x800u);
}

// Three graphics objects ga, gb, gc of two points each, none edited.
class SelectGrobTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    if (HasFatalFailure()) return;
    const char* names[3] = {"ga", "gb", "gc"};
    for (int i = 0; i < 3; i++) {
      g[i] = exprvalues::newVariable<S_VAGROB>(names[i], WD_GROB);
      g[i]->points = points[i].data();
      g[i]->npoints = 2;
    }
    vxGrobEdit = 0;
  }
  void TearDown() override {
    for (S_VAGROB* o : g)
      if (o) o->points = nullptr, o->npoints = 0;
    vxGrobEdit = 0;
    Ubiquitin::TearDown();
  }
  // "1" for each object whose display word 0 carries the editing mark.
  std::string marks() {
    std::string m;
    for (S_VAGROB* o : g) m += (o->display[0] & GROB_EDITED) ? '1' : '0';
    return m;
  }
  void setMarks(const char* m) {
    for (int i = 0; i < 3; i++) {
      for (unsigned& w : g[i]->display) w &= ~GROB_EDITED;
      if (m[i] == '1') g[i]->display[0] |= GROB_EDITED;
    }
  }
  S_VAGROB* g[3] = {};
  std::vector<float> points[3] = {{0, 0, 0, 1, 1, 1}, {-4, 2, 0, -3, 3, 1}, {5, -6, 2, 6, -5, 8}};
};

TEST_F(SelectGrobTest, CommandsMarkReplaceAddRemoveAndToggle) {
  const struct {
    const char* command;
    const char* marks;
    int editing;
  } steps[] = {
      {"select edit ga\n", "100", 1},           {"select edit add gc\n", "101", 1},
      {"select edit gb\n", "010", 1},           {"select edit append ga\n", "110", 1},
      {"select edit auxiliary ga\n", "010", 1}, {"select edit auxiliary ga\n", "110", 1},
      {"select edit off gb\n", "100", 1},       {"unselect ga\n", "000", 0},
      {"unselect ga\n", "000", 0},
  };
  for (const auto& c : steps) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(marks(), c.marks) << c.command;
    EXPECT_EQ(vxGrobEdit, c.editing) << c.command;
  }
  // The preference form takes its mode from GRAPHICS.selectionMode.
  run("GRAPHICS.selectionMode = \"add\"\nselect edit preference gb\nselect edit preference gc\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(marks(), "011");
  run("GRAPHICS.selectionMode = \"toggle\"\nselect edit preference gb\n");
  EXPECT_EQ(marks(), "001");
}

TEST_F(SelectGrobTest, ModesGivenDirectly) {
  const struct {
    const char* before;
    int object;  // -1: none given
    int mode;
    const char* after;
    int editing;
  } cases[] = {
      {"011", 0, 0, "100", 1},  {"011", -1, 0, "000", 0}, {"100", 1, 1, "110", 1},  {"000", -1, 1, "000", 0},
      {"110", 0, 2, "010", 1},  {"111", -1, 2, "000", 0}, {"101", 1, 3, "111", 1},  {"111", 1, 3, "101", 1},
      {"100", 0, 3, "000", 0},  {"010", -1, 3, "010", 1},
      // Any other mode changes no mark but brings vxGrobEdit up to date.
      {"010", -1, -1, "010", 1}, {"000", 2, 4, "000", 0},
  };
  for (const auto& c : cases) {
    setMarks(c.before);
    vxGrobEdit = 1 - c.editing;
    EXPECT_EQ(selectGrob(c.object < 0 ? nullptr : g[c.object], c.mode), 1);
    EXPECT_EQ(marks(), c.after) << c.before << " " << c.object << " " << c.mode;
    EXPECT_EQ(vxGrobEdit, c.editing) << c.before << " " << c.object << " " << c.mode;
  }
  // Mode 5 is the preference's mode: new, add, remove, toggle.
  const struct {
    const char* choice;
    const char* after;
  } prefs[] = {{"new", "010"}, {"add", "110"}, {"remove", "100"}, {"toggle", "110"}};
  for (const auto& c : prefs) {
    setMarks("100");
    run((std::string("GRAPHICS.selectionMode = \"") + c.choice + "\"\n").c_str());
    ASSERT_EQ(reported, "") << c.choice;
    selectGrob(g[1], 5);
    EXPECT_EQ(marks(), c.after) << c.choice;
  }
}

TEST_F(SelectGrobTest, TheMarkFollowsThePlanesAndTheBoxTheMarkedObjects) {
  sh->ext->gfPlane = 2;
  sh->ext->gfPlanesOn = 0x7;
  selectGrob(g[0], 0);
  selectGrob(g[2], 1);
  EXPECT_TRUE(g[0]->display[2] & GROB_EDITED);  // the current plane's word too
  EXPECT_FALSE(g[0]->display[1] & GROB_EDITED);
  const double* box = sh->ext->gbox;
  const double around[6] = {0, -6, 0, 6, 1, 8};  // ga and gc, not gb
  for (int k = 0; k < 6; k++) EXPECT_DOUBLE_EQ(box[k], around[k]) << k;
  EXPECT_TRUE(sh->ext->boxOn);
  // Removing clears the mark in every shown plane; a plane not shown keeps
  // its own.
  g[0]->display[4] |= GROB_EDITED;
  selectGrob(g[0], 2);
  EXPECT_EQ((g[0]->display[0] | g[0]->display[1] | g[0]->display[2]) & GROB_EDITED, 0u);
  EXPECT_TRUE(g[0]->display[4] & GROB_EDITED);
  for (int k = 0; k < 6; k++) EXPECT_DOUBLE_EQ(box[k], points[2][k]) << k;  // gc alone
  // With none marked the box is empty.
  selectGrob(nullptr, 2);
  EXPECT_GT(box[0], box[3]);
}

TEST_F(SelectGrobTest, WithoutGraphicsObjectsOnlyEditingEnds) {
  for (S_VAGROB*& o : g) o->points = nullptr, o->npoints = 0, o = nullptr;
  run("delete ga gb gc\n");
  ASSERT_EQ(sh->nGrobs, 0) << reported;
  vxGrobEdit = 1;
  sh->ext->boxOn = 0;
  EXPECT_EQ(selectGrob(nullptr, 2), 1);
  EXPECT_EQ(vxGrobEdit, 0);
  EXPECT_EQ(sh->ext->boxOn, 0);  // no box is rebuilt
}

TEST_F(SelectGrobTest, TracedUnderDebug) {
  setLogical("l_bug", 1);
  selectGrob(g[1], 0);
  selectGrob(g[1], 3);
  selectGrob(nullptr, 2);  // nothing traced without an object
  setLogical("l_bug", 0);
  EXPECT_EQ(testshell::drain(out), " Info> grob  gb   selected for editing\n Info> grob  gb  UN selected for editing\n");
}

}  // namespace grobedit_test
