// Graphics objects through the display, undisplay and colour commands with
// the window kept closed (display off local) beside ubiquitin: display
// words of word 0 and the plane words, the flag word's representation to
// restore, colour bytes and vertex colours, the messages of bad
// arguments; krGrob with and without an atom slot, the skin deletion,
// the empty-screen test and the graphics objects' share of the box.
#include "graphics/display/dsgrob.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/center.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/connect.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace dsgrob_test {

using testscript::Script;

// g_sq: the unit square of 4 points and 2 triangles; g_pt: 3 points;
// g_ln: 3 points and 2 lines.
class GrobDisplayTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    if (HasFatalFailure()) return;
    sq = exprvalues::newVariable<S_VAGROB>("g_sq", WD_GROB);
    pt = exprvalues::newVariable<S_VAGROB>("g_pt", WD_GROB);
    ln = exprvalues::newVariable<S_VAGROB>("g_ln", WD_GROB);
    ASSERT_TRUE(sq && pt && ln);
    grobfixture::fill(sq, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    grobfixture::fill(pt, {0, 0, 0, 2, 0, 0, 0, 2, 0}, {});
    grobfixture::fill(ln, {0, 0, 0, 2, 0, 0, 0, 2, 0}, {}, {0, 1, 1, 2});
    red = vkfnkr("red");
    ASSERT_GT(red, 0);
  }
  // Re-fetches the records: making a variable may move the table.
  S_VAGROB* grob(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_GROB || index < 0) return nullptr;
    return &sh->vagrob[index];
  }
  void reset(S_VAGROB* g) {
    for (unsigned& w : g->display) w = 0;
    g->flags = 0;
    g->krsolid = g->krwire = g->krdot = g->krlabel = 0;
  }
  static void setReal(const char* name, double v) {
    int type = 0;
    auto* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_NE(r, nullptr) << name;
    r->value = v;
  }
  static std::vector<float> colours(const S_VAGROB* g) { return grobfixture::floats(g->kr, 3LL * g->npoints); }
  std::vector<float> rgbOf(int index, int n) const {
    std::vector<float> v;
    for (int i = 0; i < n; i++) v.insert(v.end(), {kr[index].r, kr[index].g, kr[index].b});
    return v;
  }
  S_VAGROB *sq = nullptr, *pt = nullptr, *ln = nullptr;
  int red = 0;
};

// The representation words, the defaults, the flags they set or clear and
// the current plane's word beside word 0.
TEST_F(GrobDisplayTest, DisplayWordsFlagsAndPlanes) {
  const struct {
    const char* text;
    const char* name;
    unsigned flagsBefore, word0, flagsAfter;
  } cases[] = {
      {"display g_sq solid\n", "g_sq", 0, GROB_SOLID, 0},
      {"display g_sq\n", "g_sq", 0, GROB_SOLID, 0},
      {"display g_sq smooth\n", "g_sq", 0, GROB_SOLID | GROB_SMOOTH, GROB_KEEP_SMOOTH},
      {"display g_sq reverse\n", "g_sq", 0, GROB_SOLID | GROB_REVERSED, GROB_KEEP_REVERSED},
      {"display g_sq transparent\n", "g_sq", 0, GROB_SOLID | GROB_TRANSPARENT, GROB_KEEP_BIT8},
      // solid alone makes it opaque and flat again
      {"display g_sq solid\n", "g_sq", GROB_KEEP_BIT8 | GROB_KEEP_SMOOTH, GROB_SOLID, 0},
      {"display g_sq wire dot\n", "g_sq", 0, GROB_WIRE | GROB_DOTS, 0},
      // the representation kept in the flag word comes back
      {"display g_sq\n", "g_sq", GROB_KEEP_SOLID | GROB_KEEP_SMOOTH | GROB_KEEP_WIRE,
       GROB_SOLID | GROB_SMOOTH | GROB_WIRE, GROB_KEEP_SMOOTH},
      {"display g_sq\n", "g_sq", GROB_KEEP_DOTS, GROB_DOTS, 0},
      {"display g_pt\n", "g_pt", 0, GROB_DOTS, 0},
      {"display g_ln\n", "g_ln", 0, GROB_WIRE, 0},
      {"display g_ln dot\n", "g_ln", 0, GROB_DOTS, 0},
  };
  for (const auto& c : cases) {
    for (const char* n : {"g_sq", "g_pt", "g_ln"}) reset(grob(n));
    S_VAGROB* g = grob(c.name);
    g->flags = c.flagsBefore;
    sh->ext->gfPlane = 1;
    run(c.text);
    EXPECT_EQ(reported, "") << c.text;
    g = grob(c.name);
    EXPECT_EQ(g->display[0], c.word0) << c.text;
    EXPECT_EQ(g->display[1], c.word0) << c.text;
    EXPECT_EQ(g->display[2], 0u) << c.text;
    EXPECT_EQ(g->flags & (GROB_KEEP_SMOOTH | GROB_KEEP_BIT8 | GROB_KEEP_REVERSED), c.flagsAfter) << c.text;
  }
  // Vertex normals make the default smooth, unless the triangles are
  // ordered triples.
  S_VAGROB* g = grob("g_sq");
  reset(g);
  g->norm = grobfixture::heapCopy(std::vector<float>(12, 1.0f));
  EXPECT_EQ(grobDefaultBits(g), GROB_SOLID | GROB_SMOOTH);
  g->flags = GROB_ORDERED_TRIPLES;
  EXPECT_EQ(grobDefaultBits(g), static_cast<unsigned>(GROB_SOLID));
  // Another current plane takes the bits beside word 0, plane 1 keeps its own.
  reset(g);
  g->display[1] = GROB_DOTS;
  sh->ext->gfPlane = 3;
  run("display g_sq wire\n");
  EXPECT_EQ(reported, "");
  g = grob("g_sq");
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_WIRE));
  EXPECT_EQ(g->display[3], static_cast<unsigned>(GROB_WIRE));
  EXPECT_EQ(g->display[1], static_cast<unsigned>(GROB_DOTS));
}

// Colour bytes: a given colour, else the byte kept, else the defaults; the
// label takes the solid colour when it has none; a colour given to an
// object without vertex colours makes them.
TEST_F(GrobDisplayTest, DisplayColours) {
  reset(sq);
  sq->krwire = 7;
  run("display g_sq solid wire dot\n");
  S_VAGROB* g = grob("g_sq");
  EXPECT_EQ(g->krsolid, 1);
  EXPECT_EQ(g->krlabel, 1);
  EXPECT_EQ(g->krwire, 7);
  EXPECT_EQ(g->krdot, 5);
  EXPECT_EQ(g->kr, nullptr);
  reset(g);
  run("display g_sq solid red\n");
  g = grob("g_sq");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(g->krsolid, red);
  EXPECT_EQ(colours(g), rgbOf(red, 4));
  // Without arguments (the word grob) no vertex colours are made.
  S_VAGROB* p = grob("g_pt");
  reset(p);
  run("display grob red\n");
  p = grob("g_pt");
  EXPECT_EQ(p->krdot, red);
  EXPECT_EQ(p->kr, nullptr);
}

// Hiding records what was shown, clears the shown planes only and lets
// display bring the representation back; transparent alone keeps the rest.
TEST_F(GrobDisplayTest, UndisplayKeepsTheRepresentationToRestore) {
  reset(sq);
  sh->ext->gfPlanesOn = 0x3;  // planes 0 and 1
  run("display g_sq smooth wire\n");
  S_VAGROB* g = grob("g_sq");
  g->display[4] = GROB_SOLID;  // a hidden plane keeps its word
  g->display[0] |= GROB_EDITED;
  run("undisplay g_sq\n");
  EXPECT_EQ(reported, "");
  g = grob("g_sq");
  EXPECT_EQ(g->display[0], 0u);
  EXPECT_EQ(g->display[1], 0u);
  EXPECT_EQ(g->display[4], static_cast<unsigned>(GROB_SOLID));
  EXPECT_EQ(g->flags & GROB_KEEP_ALL, GROB_KEEP_SOLID | GROB_KEEP_SMOOTH | GROB_KEEP_WIRE);
  run("display g_sq\n");
  g = grob("g_sq");
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_SOLID | GROB_SMOOTH | GROB_WIRE));

  // One part: the others stay shown and keep their flags.
  run("undisplay g_sq wire\n");
  g = grob("g_sq");
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_SOLID | GROB_SMOOTH));
  EXPECT_NE(g->flags & GROB_KEEP_SMOOTH, 0u);

  reset(g);
  run("display g_sq transparent\nundisplay g_sq transparent\n");
  EXPECT_EQ(reported, "");
  g = grob("g_sq");
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_SOLID));
  EXPECT_EQ(g->flags & GROB_KEEP_BIT8, 0u);

  // undisplay grob hides every object; only does too.
  run("display g_pt\ndisplay g_ln\nundisplay grob\n");
  EXPECT_EQ(reported, "");
  for (const char* n : {"g_sq", "g_pt", "g_ln"}) EXPECT_EQ(grob(n)->display[0], 0u) << n;
  EXPECT_NE(grob("g_pt")->flags & GROB_KEEP_DOTS, 0u);
  run("display g_ln\ndisplay only a_/1\n");
  EXPECT_EQ(grob("g_ln")->display[0], 0u);
  EXPECT_NE(grob("g_ln")->flags & GROB_KEEP_WIRE, 0u);
}

// The mouse lets go of a connected object; an object without geometry
// only loses its words; records outside the table are refused.
TEST_F(GrobDisplayTest, HidingEdgeCasesAndRefusals) {
  S_VAGROB* g = grob("g_sq");
  g->display[0] = g->display[1] = GROB_SOLID;
  g->flags = GROB_CONNECTED;
  vxConnect = 1, vxAltConnect = 1;
  EXPECT_EQ(undsGrob(g, 0), 1);
  EXPECT_EQ(vxConnect, 0);
  EXPECT_EQ(vxAltConnect, 0);
  EXPECT_EQ(g->flags & GROB_CONNECTED, 0u);

  S_VAGROB* empty = exprvalues::newVariable<S_VAGROB>("g_empty", WD_GROB);
  empty->display[0] = empty->display[1] = GROB_WIRE;
  EXPECT_EQ(undsGrob(empty, 0), 1);
  EXPECT_EQ(empty->display[0], 0u);
  EXPECT_EQ(empty->flags & GROB_KEEP_ALL, 0u);

  S_VAGROB outside{};
  std::vector<float> p = {0, 0, 0};
  outside.points = p.data();
  outside.npoints = 1;
  const struct {
    int (*call)(S_VAGROB*);
    S_VAGROB* grob;
    const char* message;
  } cases[] = {{[](S_VAGROB* o) { return undsGrob(o, 0); }, nullptr, "[1169] no grob"},
               {[](S_VAGROB* o) { return undsGrob(o, 0); }, &outside, "[1170] Can only operate grob variables"},
               {[](S_VAGROB* o) { return dsGrob(o, -1); }, &outside, "[1168] Can only display named grobs"}};
  for (const auto& c : cases) {
    int result = -1;
    const std::string e = testshell::errorsOf([&] { result = c.call(c.grob); }) + testshell::drain(err);
    EXPECT_EQ(result, 0) << c.message;
    EXPECT_NE(e.find(c.message), std::string::npos) << c.message << ": " << e;
  }
  outside.points = nullptr;
}

// The colour command without the graphics: vertex colours only; the matrix
// form and the refusals of the colourers (no boundary, no object).
TEST_F(GrobDisplayTest, ColourCommandWithoutGraphics) {
  reset(sq);
  sq->krsolid = 3;
  run("color g_sq\n");
  EXPECT_EQ(grob("g_sq")->kr, nullptr);  // no colour, no vertex colours: skipped
  run("color g_sq red\n");
  EXPECT_EQ(reported, "");
  S_VAGROB* g = grob("g_sq");
  EXPECT_EQ(colours(g), rgbOf(red, 4));
  EXPECT_EQ(g->krsolid, 3);
  S_VAMT* m = exprvalues::matrix("M_ok", 4, 3);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 3; c++) m->mt[r][c] = 0.1f * (r + 1) + 0.01f * c;
  exprvalues::matrix("M_two", 4, 2);
  exprvalues::matrix("M_rows", 3, 3);
  const Script scripts[] = {
      {"color M_two g_pt\n", "", "[1147] Npt x 3 matrix is expected to color grob"},
      {"color M_rows g_sq\n", "", "[1148] Npt_grob!=N_matrix, Npt x 3 matrix is expected to color grob"},
      {"color M_ok g_sq\n", "", nullptr},
      {"color potential\n", "", "[1143] no grobs to color"},
      {"color g_pt potential\n", "", "[3651] grob 'g_pt' is not solid"},
      {"color g_sq potential\n", "", "[3138] Boundary is not calculated"},
      {"color g_sq pmf 1\n", "", " Error> PMF atom type in the range 1:-1 must be specified"},
      {"color accessibility\n", "", "[1143] no grobs to color"},
      {"display new g_sq\n", "", nullptr},
  };
  sh->slat1 = 7;
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->slat1, 7);  // the colourers' source slot given back
  g = grob("g_sq");
  std::vector<float> want;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 3; c++) want.push_back(0.1f * (r + 1) + 0.01f * c);
  EXPECT_EQ(colours(g), want);
}

// Without a slot: the part flags choose the colour bytes (none of them:
// all three), vertex colours follow whatever the parts; the label flag
// sets only the label byte.
TEST_F(GrobDisplayTest, KrGrobWithoutASlot) {
  const unsigned long long kLabelOnly = 1ULL << 41;
  const struct {
    unsigned long long flags;
    bool dot, wire, solid, label, vertices;
  } cases[] = {
      {0, true, true, true, true, true},           {0x80, false, true, false, true, true},
      {0x1000, false, false, true, true, true},    {0x400000, true, false, false, false, true},
      {0x400000 | 0x80, true, true, false, true, true}, {kLabelOnly, false, false, false, true, false},
  };
  for (const auto& c : cases) {
    S_VAGROB* g = grob("g_sq");
    reset(g);
    free(g->kr);
    g->kr = grobfixture::heapCopy(std::vector<float>(12, 0.5f));
    g->display[0] = 0x10;  // occlusion shading
    EXPECT_EQ(krGrob(g, red, -1, c.flags), 1);
    EXPECT_EQ(g->krdot, c.dot ? red : 0) << c.flags;
    EXPECT_EQ(g->krwire, c.wire ? red : 0) << c.flags;
    EXPECT_EQ(g->krsolid, c.solid ? red : 0) << c.flags;
    EXPECT_EQ(g->krlabel, c.label ? red : 0) << c.flags;
    EXPECT_EQ(colours(g), c.vertices ? rgbOf(red, 4) : std::vector<float>(12, 0.5f)) << c.flags;
    EXPECT_EQ(g->display[0] & 0x10, 0u) << c.flags;
  }
  // Below 0 nothing changes.
  S_VAGROB* g = grob("g_sq");
  g->krsolid = 4;
  EXPECT_EQ(krGrob(g, -1, -1, 0), 1);
  EXPECT_EQ(g->krsolid, 4);
}

// With a slot: the vertices near the slot's atom take the colour, within
// GROB.atomSphereRadius (plus the van der Waals radius with add) but only
// inside the atom's box grown by that radius; the others keep the solid
// colour their new vertex colours were made from.
TEST_F(GrobDisplayTest, KrGrobNearTheSelectedAtoms) {
  const int slot = 20;
  zcslat(slot);
  S_AT* a = obFirstAtom(sh->cuob);
  a->selMask |= slotBit(slot);
  a->re->selMask |= slotBit(slot);
  a->re->ml->selMask |= slotBit(slot);
  sh->cuob->selMask |= slotBit(slot);
  sh->slotLevel[slot] = LEVEL_ATOM;
  setReal("GROB.atomSphereRadius", 1.0);
  const double vdw = vdwRadius(a);
  ASSERT_GT(vdw, 0.8);
  const float x = static_cast<float>(a->x), y = static_cast<float>(a->y), z = static_cast<float>(a->z);
  // At the atom; 0.9 along x; on the diagonal at 1.56 (inside the box);
  // 1.5 along x (outside the box).
  S_VAGROB* g = grob("g_sq");
  free(g->points);
  g->points = grobfixture::heapCopy(std::vector<float>{x, y, z, x + 0.9f, y, z, x + 0.9f, y + 0.9f, z + 0.9f,
                                                        x + 1.5f, y, z});
  const int blue = vkfnkr("blue");
  ASSERT_GT(blue, 0);
  const struct {
    unsigned long long flags;
    std::vector<bool> coloured;
  } cases[] = {{0, {true, true, false, false}}, {0x1, {true, true, true, false}}};
  for (const auto& c : cases) {
    free(g->kr);
    g->kr = nullptr;
    g->krsolid = static_cast<unsigned char>(blue);
    EXPECT_EQ(krGrob(g, red, slot, c.flags), 1);
    ASSERT_NE(g->kr, nullptr);
    for (int v = 0; v < 4; v++) {
      const int want = c.coloured[v] ? red : blue;
      EXPECT_EQ(g->kr[3 * v], kr[want].r) << "vertex " << v << " flags " << c.flags;
      EXPECT_EQ(g->kr[3 * v + 2], kr[want].b) << "vertex " << v << " flags " << c.flags;
    }
  }
  zcslat(slot);
}

// Graphics objects count as shown; the box grows by the shown objects'
// vertices (rotated in the static form), only by the selected ones when
// any is, and by the one the mouse moves.
TEST_F(GrobDisplayTest, ScreenAndBoxContributions) {
  for (const char* n : {"g_sq", "g_pt", "g_ln"}) reset(grob(n));
  EXPECT_TRUE(isEmptyScreen());
  S_VAGROB* g = grob("g_sq");
  g->display[0] = GROB_SOLID;
  EXPECT_FALSE(isEmptyScreen());
  grob("g_pt")->display[0] = GROB_DOTS;  // points 0..2 along x and y
  auto box = [] {
    const float* b = sh->ext->bbox;
    return std::vector<float>(b, b + 6);
  };
  clgfsz(-1);
  ctGrob(grob("g_ln"));  // not shown
  EXPECT_TRUE(gfBoxEmpty());
  ctGrobs(0);
  EXPECT_EQ(box(), (std::vector<float>{0, 0, 0, 2, 2, 0}));
  grob("g_sq")->flags |= 0x10;  // selected
  clgfsz(-1);
  ctGrobs(0);
  EXPECT_EQ(box(), (std::vector<float>{0, 0, 0, 1, 1, 0}));
  grob("g_pt")->flags |= GROB_CONNECTED;
  vxConnect = 1;
  clgfsz(-1);
  ctGrobs(0);
  vxConnect = 0;
  EXPECT_EQ(box(), (std::vector<float>{0, 0, 0, 2, 2, 0}));
  // A quarter turn about z: x becomes y and y becomes -x.
  const double saved[16] = {mtStatic[0], mtStatic[1], mtStatic[4], mtStatic[5]};
  mtStatic[0] = 0, mtStatic[1] = 1, mtStatic[4] = -1, mtStatic[5] = 0;
  clgfsz(-1);
  ctGrobs(1ULL << 32);
  mtStatic[0] = saved[0], mtStatic[1] = saved[1], mtStatic[4] = saved[2], mtStatic[5] = saved[3];
  EXPECT_EQ(box(), (std::vector<float>{-1, 0, 0, 0, 1, 0}));
}

// Deleting the skin clears the built bit in word 0 and the current plane,
// unless flag 0x100 asks to keep it.
TEST_F(GrobDisplayTest, DeletingTheSkin) {
  sh->ext->gfPlane = 2;
  for (int flags : {0x100, 0}) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->dsw[0] = a->dsw[2] = DS_SKIN_BUILT | DS_WIRE;
    dtSkin(flags);
    EXPECT_EQ(shown(DS_SKIN_BUILT), flags ? 683 : 0) << flags;
    EXPECT_EQ(shown(DS_SKIN_BUILT, 2), flags ? 683 : 0) << flags;
    EXPECT_EQ(shown(DS_WIRE, 2), 683) << flags;
  }
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->dsw[0] = a->dsw[2] = 0;
}

}  // namespace dsgrob_test
