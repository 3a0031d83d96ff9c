// The scene pass and the redraw in a real GL context: matrices handed back
// exactly, the shininess correction, the clipping plane's bookkeeping,
// which lists the full, quick and capture frames call (seen in pixels and
// in the feedback buffer), the CPK spheres the frame draws itself, the
// selection rectangle, the redraw switch, the feedback buffer's growth,
// the stereo stencil patterns, and two viewers with views of their own
// sharing the process's lights and clip statics.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/glviewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/scratch.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "graphics/display/strings.h"
#include "graphics/render/frame.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"

// The host's context hooks, as a plug-in gives them: the test decides
// whether the switch succeeds and counts the saves.
namespace frame_gui_test {
bool refuseSwitch = false;
int switches = 0, saves = 0;
}  // namespace frame_gui_test

bool gfSwitchContext_act() {
  frame_gui_test::switches++;
  return !frame_gui_test::refuseSwitch;
}
void gfSaveContext_act() { frame_gui_test::saves++; }

namespace frame_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

// A list of one square of colour (r, g, b) over the middle of the view,
// unlit so that its pixels show the colour as given.
void squareList(unsigned list, float r, float g, float b) {
  glNewList(list, GL_COMPILE);
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glColor3f(r, g, b);
  glBegin(GL_QUADS);
  glVertex3f(-0.5f, -0.5f, 0);
  glVertex3f(0.5f, -0.5f, 0);
  glVertex3f(0.5f, 0.5f, 0);
  glVertex3f(-0.5f, 0.5f, 0);
  glEnd();
  glPopAttrib();
  glEndList();
}

// A list of n points.
void pointList(unsigned list, int n) {
  glNewList(list, GL_COMPILE);
  glBegin(GL_POINTS);
  for (int i = 0; i < n; i++) glVertex3f(-0.9f + 1.8f * (i % 1000) / 1000, -0.5f + (i / 1000) * 0.001f, 0);
  glEnd();
  glEndList();
}

// Identity matrices, no lighting or fog: pixels show list colours as given.
void plainView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  vkFog(0);
  setSettingLogical("l_antiAlias", 0);
}

bool same(const Rgb& a, int r, int g, int b) { return a.r == r && a.g == g && a.b == b; }

TEST_F(ViewerTest, FrameHandsTheMatricesBackExactly) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslated(0.1, 0.2, 0.37);
  glScaled(0.7, 0.3, 0.45);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0.3, -0.2, -3.1);
  glRotated(33, 1, 2, 3);
  double P0[16], M0[16], P[16], M[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P0);
  glGetDoublev(GL_MODELVIEW_MATRIX, M0);
  for (unsigned long long flags : {GF_FULL_RENDER, 0ULL, GF_FULL_RENDER | GF_ACCENT}) {
    for (int mode : {0, 1, 2}) {
      vkRender(flags, mode);
      glGetDoublev(GL_PROJECTION_MATRIX, P);
      glGetDoublev(GL_MODELVIEW_MATRIX, M);
      EXPECT_EQ(memcmp(P, P0, sizeof P), 0) << flags << " " << mode;
      EXPECT_EQ(memcmp(M, M0, sizeof M), 0) << flags << " " << mode;
    }
  }
  // Inside the frame the depth offset sat in the modelview: list 11 holds
  // M[14] + (P[14] - 1) / P[10].
  vkRender(GF_FULL_RENDER, 0);
  glPushMatrix();
  glCallList(11);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glPopMatrix();
  EXPECT_NEAR(M[14], M0[14] + (P0[14] - 1) / P0[10], 1e-6);
  // In feedback mode the matrices are used as they are.
  float buffer[64];
  glFeedbackBuffer(64, GL_3D_COLOR, buffer);
  glRenderMode(GL_FEEDBACK);
  vkRender(GF_FULL_RENDER, 0);
  glRenderMode(GL_RENDER);
  glPushMatrix();
  glCallList(11);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glPopMatrix();
  EXPECT_EQ(M[14], M0[14]);
}

TEST_F(ViewerTest, ShininessIsCorrectedInPlace) {
  struct Case {
    int warn;
    double given, stored;
    const char* message;
  } cases[] = {
      {1, -0.5, 0, " Warning> [438] shininess out of range [0.,1.]. Reset to 0.\n"},
      {1, 1.7, 1, " Warning> [438] shininess out of range [0.,1.]. Reset to 1.\n"},
      {1, 0.5, 0.5, ""},
      {0, -0.5, 0, ""},
  };
  for (const Case& c : cases) {
    setSettingLogical("l_warn", c.warn);
    double* light = glviewer::realArray("GRAPHICS.light");
    ASSERT_NE(light, nullptr);
    light[0] = c.given;
    written();
    vkRender(GF_FULL_RENDER, 0);
    EXPECT_EQ(light[0], c.stored) << c.given;
    EXPECT_EQ(written(), c.message) << c.given;
    float shine = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shine);
    EXPECT_FLOAT_EQ(shine, static_cast<float>(128 * c.stored * c.stored));
    // The quick preview leaves the value alone.
    light[0] = c.given;
    vkRender(0, 0);
    EXPECT_EQ(light[0], c.given);
    light[0] = 1;
  }
}

TEST_F(ViewerTest, ClipPlaneStaysInPlaceWhenTheStaticSwitchChanges) {
  gfResetClipPlaneState();
  double* plane = glviewer::realArray("GRAPHICS.clippingPlane");
  ASSERT_NE(plane, nullptr);
  const double start[4] = {0, 0, 1, 7.9};
  memcpy(plane, start, sizeof start);
  // The modelview of the set-up mirrors z; inside the frame it also
  // carries the projection's depth offset, (P[14] - 1) / P[10] = -1.
  struct Step {
    int clipStatic;
    double plane[4];
    double saved;
  } steps[] = {
      {1, {0, 0, 1, 7.9}, 0},   // the default plane stays when going static
      {0, {0, 0, -1, 6.9}, 7},  // carried into the molecule; 7 remembered
      {0, {0, 0, -1, 6.9}, 7},  // no change, nothing happens
      {1, {0, 0, 1, 7}, 7},     // facing the viewer at the saved distance
  };
  for (const Step& s : steps) {
    setSettingLogical("GRAPHICS.clipStatic", s.clipStatic);
    vkRender(GF_FULL_RENDER, 0);
    for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(plane[i], s.plane[i]) << s.clipStatic << " " << i;
    int previous = -1;
    double saved = -1;
    gfClipPlaneState(&previous, &saved);
    EXPECT_EQ(previous, s.clipStatic);
    EXPECT_EQ(saved, s.saved);
  }
  // A plane without a normal is left as it is.
  double none[4] = {0, 0, 0, 3};
  double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gfClipPlaneStep(none, 0, M);
  gfClipPlaneStep(none, 1, M);
  EXPECT_EQ(none[2], 0);
  EXPECT_EQ(none[3], 3);
}

TEST(PixelScale, CappedAtATenth) {
  struct Case {
    int W;
    double P0, s;
  } cases[] = {
      {320, 1, 2 * (1.0 / 320) / 0.03},
      {320, 0.001, 6.666666666666667},
      {320, 0, 6.666666666666667},       // infinite ratio
      {0, 0, 6.666666666666667},         // 1 / 0
      {320, std::nan(""), 6.666666666666667},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(gfPixelScale(c.W, c.P0), c.s) << c.W << " " << c.P0;
}

TEST_F(ViewerTest, RedrawShowsTheFullOrQuickFrameAndObeysTheSwitch) {
  plainView();
  squareList(82, 1, 0, 0);  // atom balls: drawn in the solid pass only
  squareList(77, 0, 0, 1);  // arrows: every frame, but a smaller square
  glNewList(77, GL_COMPILE);
  glColor3f(0, 0, 1);
  glBegin(GL_QUADS);
  glVertex3f(-0.9f, -0.9f, -0.5f);
  glVertex3f(-0.7f, -0.9f, -0.5f);
  glVertex3f(-0.7f, -0.7f, -0.5f);
  glVertex3f(-0.9f, -0.7f, -0.5f);
  glEnd();
  glEndList();

  ASSERT_EQ(vkRedraw(1), 1);
  Rgb centre = viewer->onScreen(160, 120);
  EXPECT_TRUE(same(centre, 255, 0, 0)) << centre.r << "," << centre.g << "," << centre.b;
  Rgb corner = viewer->onScreen(5, 5);

  EXPECT_TRUE(same(corner, 51, 102, 153)) << corner.r << "," << corner.g << "," << corner.b;
  Rgb arrow = viewer->onScreen(20, 20);
  EXPECT_TRUE(same(arrow, 0, 0, 255)) << arrow.r << "," << arrow.g << "," << arrow.b;

  // The quick preview skips the solid pass.
  vkRedraw(0);
  centre = viewer->onScreen(160, 120);
  EXPECT_TRUE(same(centre, 51, 102, 153)) << centre.r << "," << centre.g << "," << centre.b;
  arrow = viewer->onScreen(20, 20);
  EXPECT_TRUE(same(arrow, 0, 0, 255));

  // Redraw off: nothing drawn, nothing swapped.
  setSettingLogical("GRAPHICS.l_redraw", 0);
  vkRedraw(1);
  centre = viewer->onScreen(160, 120);
  EXPECT_TRUE(same(centre, 51, 102, 153));
  setSettingLogical("GRAPHICS.l_redraw", 1);

  // Before the graphics start, or without a window, nothing happens.
  sh->graphicsActive = 0;
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 51, 102, 153));
  sh->graphicsActive = 1;
  sh->ext->windowExists = 0;
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 51, 102, 153));
  sh->ext->windowExists = 1;
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
}

TEST_F(ViewerTest, HostedRedrawAsksTheHostForItsContext) {
  plainView();
  squareList(82, 0, 1, 0);
  vkRedraw(1);
  squareList(82, 1, 0, 0);
  sh->hostedGraphics = 1;
  switches = saves = 0;
  refuseSwitch = true;
  vkRedraw(1);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 0, 255, 0));
  refuseSwitch = false;
  vkRedraw(1);
  EXPECT_EQ(switches, 2);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
  // A shell of the console draws without asking.
  sh->hostedGraphics = 0;
  vkRedraw(1);
  EXPECT_EQ(switches, 2);
}

// One object of four atoms in two residues along x.
S_OB_* readAtoms() {
  const char* text =
      "ATOM      1  CA  ALA A   1       0.000   0.000   0.000  1.00 10.00\n"
      "ATOM      2  CB  ALA A   1       0.500   0.000   0.000  1.00 10.00\n"
      "ATOM      3  N   GLY A   2      -0.500   0.000   0.000  1.00 10.00\n"
      "ATOM      4  O   GLY A   2       0.000   0.500   0.000  1.00 10.00\n";
  bstropen(text);
  bftolw();
  testing::internal::CaptureStderr();
  int ok = rd_pdb("", 0, "t", PDB_MEMORY, nullptr);
  testing::internal::GetCapturedStderr();
  return ok ? sh->lastObject : nullptr;
}

TEST_F(ViewerTest, QuickPreviewDrawsOnePointPerDisplayedAtom) {
  plainView();
  S_OB_* ob = readAtoms();
  ASSERT_NE(ob, nullptr);
  S_AT_* atoms[4];
  int n = 0;
  for (S_AT_* a = obFirstAtom(ob); a && n < 4; a = a->next) atoms[n++] = a;
  ASSERT_EQ(n, 4);
  // The points take the representation colours: white for every kind.
  const unsigned char white = static_cast<unsigned char>(vkfnkr("white"));
  for (S_AT_* a : atoms) {
    a->stickColor = a->cpkColor = a->ballColor = a->skinColor = white;
    a->re->ribbonColor = white;
  }
  // Window pixels of the four atoms (identity matrices).
  const int px[4][2] = {{160, 120}, {240, 120}, {80, 120}, {160, 180}};
  struct Case {
    uint32_t display[4];
    uint32_t residue;  // display word of both residues
    bool drawn[4];
  } cases[] = {
      {{2, 4, 8, 0x20}, 0, {true, true, true, true}},         // stick, CPK, ball, skin
      {{1, 1, 1, 1}, 0, {false, false, false, false}},        // wire only: no points
      {{3, 0x802, 0, 0}, 0, {false, false, false, false}},    // wire or tethers win
      {{0, 0, 0, 0}, 0x20000, {true, false, true, false}},    // ribbons: ca and n
      {{0, 0, 0, 0}, 0, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; i++) {
      atoms[i]->dsw[0] = c.display[i];
      atoms[i]->re->dsw[0] = c.residue;
    }
    vkRedraw(0);
    for (int i = 0; i < 4; i++) {
      Rgb p = viewer->onScreen(px[i][0], px[i][1]);
      EXPECT_EQ(!same(p, 51, 102, 153), c.drawn[i])
          << "atom " << i << " display " << c.display[i] << " residue " << c.residue;
    }
    // The full frame has no quick points.
    vkRedraw(1);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(same(viewer->onScreen(px[i][0], px[i][1]), 51, 102, 153));
  }
}

// CPK spheres are drawn by the frame itself, in every full frame: a
// present atom of a displayed object in its CPK colour. Around a ball the
// sphere is see-through: its colour blended with alpha t (0.4) over what
// lies behind, except in an accent frame, which draws it in its solid pass.
// An atom whose type has no radius draws nothing and leaves the sphere
// cache alone.
TEST_F(ViewerTest, CpkSpheresEveryFrameSeeThroughAroundBalls) {
  plainView();
  glScaled(0.1, 0.1, 0.1);  // the sphere of about 1.7 A some 27 pixels wide
  S_OB_* ob = readAtoms();
  ASSERT_NE(ob, nullptr);
  S_AT_* a = obFirstAtom(ob);  // ca at the origin
  a->cpkColor = static_cast<unsigned char>(vkfnkr("red"));
  const int x = 166, y = 124;  // off the specular highlight
  const int16_t type = a->code->vdwType;
  struct Case {
    const char* what;
    uint32_t display, present, objectShown;
    int16_t type;
    bool drawn;
  } cases[] = {
      {"cpk", 4, 1, 4, type, true},
      {"absent atom", 4, 0, 4, type, false},
      {"object not shown", 4, 1, 0, type, false},
      {"no cpk bit", 2, 1, 2, type, false},
      {"type without radius", 4, 1, 4, -1, false},
  };
  for (const Case& c : cases) {
    a->dsw[0] = c.display;
    a->selMask = (a->selMask & ~1u) | c.present;
    ob->dsw[0] = c.objectShown;
    a->code->vdwType = c.type;
    const int cached = sh->ext->nSphereLists;
    vkRedraw(1);
    EXPECT_EQ(!same(viewer->onScreen(x, y), 51, 102, 153), c.drawn) << c.what;
    EXPECT_GE(sh->ext->nSphereLists, cached) << c.what;
  }
  a->code->vdwType = type;
  a->selMask |= 1;
  ob->dsw[0] = 4;
  a->dsw[0] = 4;
  vkRedraw(1);
  const Rgb solid = viewer->onScreen(x, y);
  EXPECT_GT(solid.r, 2 * std::max(solid.g, solid.b)) << solid.r << "," << solid.g << "," << solid.b;
  a->dsw[0] = 4 | 8;  // no ball list here: the background shows through
  ob->dsw[0] = 4 | 8;
  vkRedraw(1);
  const Rgb seen = viewer->onScreen(x, y);
  const int front[3] = {solid.r, solid.g, solid.b}, behind[3] = {51, 102, 153}, got[3] = {seen.r, seen.g, seen.b};
  for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], 0.6 * front[k] + 0.4 * behind[k], 3) << "channel " << k;
  // The accent frame has no transparency pass: it draws the sphere in
  // its solid pass.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRender(GF_FULL_RENDER | GF_ACCENT, 0);
  EXPECT_FALSE(same(viewer->at(viewer->read(GL_BACK), x, y), 51, 102, 153));
  a->dsw[0] = 0;
  ob->dsw[0] = 0;
}

TEST_F(ViewerTest, SelectionMarkersAtSelectedDisplayedAtoms) {
  plainView();
  S_OB_* ob = readAtoms();
  ASSERT_NE(ob, nullptr);
  const uint32_t bit = slotBit(sh->vaslat[2].slot);
  int n = 0;
  for (S_AT_* a = obFirstAtom(ob); a; a = a->next, n++) {
    a->dsw[0] = 2;
    a->selMask = n == 1 || n == 2 ? bit : 0;
  }
  auto* style = glviewer::setting<S_VAPREF>("GRAPHICS.selectionStyle", WD_PREFERENCE);
  ASSERT_NE(style, nullptr);
  struct Case {
    int style;
    bool marked[2];  // atoms 1 (x 240) and 2 (x 80)
  } cases[] = {{1, {true, true}}, {3, {true, true}}, {2, {false, false}}, {0, {true, false}}};
  for (const Case& c : cases) {
    style->current = c.style;
    vkRedraw(1);
    // The cross's arms reach 4 pixels from the atom along the diagonals.
    const int xs[2] = {240, 80};
    for (int k = 0; k < 2; k++) {
      int coloured = 0;
      for (int d = -4; d <= 4; d++)
        coloured += !same(viewer->onScreen(xs[k] + d, 120 + d), 51, 102, 153);
      EXPECT_EQ(coloured > 2, c.marked[k]) << "style " << c.style << " atom " << k;
    }
  }
  style->current = 1;
}

TEST_F(ViewerTest, MarkerLettersFollowTheSelectionLevel) {
  plainView();
  S_OB_* ob = readAtoms();
  ASSERT_NE(ob, nullptr);
  const int slot = sh->vaslat[2].slot;
  const uint32_t bit = slotBit(slot);
  for (S_AT_* a = obFirstAtom(ob); a; a = a->next) {
    a->dsw[0] = 2;
    a->selMask = 0;
  }
  // The second residue (n at x 80 first) carries the bit.
  S_RE_* second = ob->firstMol->firstRes->next;
  ASSERT_NE(second, nullptr);
  second->selMask = bit;
  ob->firstMol->selMask = bit;
  const int saved = sh->slotLevel[slot];
  // Residue level: the letter R, an opaque 16-pixel square with clear
  // strokes, round the residue's reference atom.
  sh->slotLevel[slot] = 3;
  vkRedraw(1);
  int coloured = 0;
  for (int x = 74; x < 86; x++) coloured += !same(viewer->onScreen(x, 126), 51, 102, 153);
  EXPECT_GT(coloured, 3);
  // Molecule level: one M at the first residue's reference atom (ca, the
  // centre), none at the second residue.
  sh->slotLevel[slot] = 2;
  vkRedraw(1);
  coloured = 0;
  for (int x = 154; x < 166; x++) coloured += !same(viewer->onScreen(x, 126), 51, 102, 153);
  EXPECT_GT(coloured, 3);
  coloured = 0;
  for (int x = 74; x < 86; x++) coloured += !same(viewer->onScreen(x, 126), 51, 102, 153);
  EXPECT_EQ(coloured, 0);
  // A molecule without displayed atoms gets none.
  for (S_AT_* a = obFirstAtom(ob); a; a = a->next) a->dsw[0] = 0;
  vkRedraw(1);
  coloured = 0;
  for (int x = 154; x < 166; x++) coloured += !same(viewer->onScreen(x, 126), 51, 102, 153);
  EXPECT_EQ(coloured, 0);
  sh->slotLevel[slot] = saved;
}

TEST_F(ViewerTest, TransparentSticksAreStippled) {
  plainView();
  squareList(82, 1, 0, 0);
  sh->ext->transparentRep = 2;
  vkRedraw(1);
  int red = 0, sky = 0;
  for (int x = 150; x < 170; x++)
    for (int y = 110; y < 130; y++) {
      Rgb c = viewer->onScreen(x, y);
      red += same(c, 255, 0, 0);
      sky += same(c, 51, 102, 153);
    }
  EXPECT_EQ(red, 200);
  EXPECT_EQ(sky, 200);
  // Neighbours differ: the checkerboard of pattern 0.
  EXPECT_FALSE(same(viewer->onScreen(160, 120), viewer->onScreen(161, 120).r,
                    viewer->onScreen(161, 120).g, viewer->onScreen(161, 120).b));
  sh->ext->transparentRep = 0;
}

TEST_F(ViewerTest, SelectionRectangleInTheBackgroundsComplement) {
  plainView();
  int* r = sh->ext->selectionRect;
  r[0] = 40, r[1] = 30, r[2] = 200, r[3] = 100;
  vkRedraw(1);
  // remainder(0.2, 1) + 0.5 = 0.7, remainder(0.4, 1) + 0.5 = 0.9,
  // remainder(0.6, 1) + 0.5 = 0.1.
  Rgb edge = viewer->onScreen(120, 30);
  EXPECT_NEAR(edge.r, 178, 1);
  EXPECT_NEAR(edge.g, 229, 1);
  EXPECT_NEAR(edge.b, 25, 1);
  Rgb side = viewer->onScreen(40, 60);
  EXPECT_NEAR(side.r, 178, 1);
  EXPECT_TRUE(same(viewer->onScreen(120, 60), 51, 102, 153));
  // Equal corners: no rectangle.
  r[2] = r[0];
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(120, 30), 51, 102, 153));
  memset(r, 0, 4 * sizeof *r);
}

// A list of one uncoloured square over the middle: the frame colours the
// graphic strings before it calls their lists.
void plainSquare(unsigned list) {
  glNewList(list, GL_COMPILE);
  glBegin(GL_QUADS);
  glVertex3f(-0.5f, -0.5f, 0);
  glVertex3f(0.5f, -0.5f, 0);
  glVertex3f(0.5f, 0.5f, 0);
  glVertex3f(-0.5f, 0.5f, 0);
  glEnd();
  glEndList();
}

TEST_F(ViewerTest, ShownGraphicStringsDrawnInTheirColours) {
  plainView();
  GF_WINDOW_DATA_EXT* g = sh->ext;
  S_STLA& s0 = g->strings[0];
  S_STLA& cursor = g->strings[GF_CURSOR_STRING];
  plainSquare(GF_STRING_LISTS);
  plainSquare(GF_STRING_LISTS + GF_CURSOR_STRING);
  struct Case {
    int count;             // graphic strings in use
    unsigned shown0, shownCursor;
    const char* colour;    // expected at the middle, null: the background
  } cases[] = {
      {1, 1, 0, "red"},
      {1, 0, 0, nullptr},    // not shown
      {0, 1, 0, nullptr},    // entry 0 not in use
      {1, 2, 0, nullptr},    // shown only in a plane: word 0 decides
      {0, 0, 1, "green"},    // the alignment cursor, drawn after the strings
      {1, 1, 1, "green"},
  };
  s0.kr = vkfnkr("red");
  cursor.kr = vkfnkr("green");
  for (const Case& c : cases) {
    g->nGraphicStrings = c.count;
    s0.dsw[0] = c.shown0;
    cursor.dsw[0] = c.shownCursor;
    vkRedraw(1);
    Rgb mid = viewer->onScreen(160, 120);
    if (!c.colour) {
      EXPECT_TRUE(same(mid, 51, 102, 153)) << c.count << " " << c.shown0 << " " << c.shownCursor;
      continue;
    }
    float rgb[3];
    paletteColor(vkfnkr(c.colour), rgb);
    EXPECT_NEAR(mid.r, rgb[0] * 255, 1) << c.colour;
    EXPECT_NEAR(mid.g, rgb[1] * 255, 1) << c.colour;
    EXPECT_NEAR(mid.b, rgb[2] * 255, 1) << c.colour;
  }
  g->nGraphicStrings = 0;
  s0.dsw[0] = cursor.dsw[0] = 0;
  glDeleteLists(GF_STRING_LISTS, 1);
  glDeleteLists(GF_STRING_LISTS + GF_CURSOR_STRING, 1);
}

// A string made by the label code, drawn by the frame: its glyphs start at
// its anchor in its colour, and nothing is drawn once it is hidden.
TEST_F(ViewerTest, GraphicStringAtItsAnchorInItsColour) {
  plainView();
  const int red = vkfnkr("red");
  S_STLA* l = stla_add("HH", 0, red, 0, 30, -0.5f, 0.5f);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(mkStringList(0), 1);
  float rgb[3];
  paletteColor(red, rgb);
  // The red polygon corners of the frame in window pixels (GL_3D_COLOR:
  // a polygon is its token, its count and seven floats per corner).
  auto redCorners = [&](float* minX, float* minY) {
    int count = -1;
    float* b = gfRedraw(1, &count, nullptr, 0);
    int n = 0;
    *minX = *minY = 1e9f;
    for (int i = 0; b && i < count;) {
      const int token = static_cast<int>(b[i++]);
      if (token == GL_POLYGON_TOKEN) {
        const int k = static_cast<int>(b[i++]);
        for (int v = 0; v < k; v++, i += 7) {
          if (std::fabs(b[i + 3] - rgb[0]) > 0.01f || std::fabs(b[i + 4] - rgb[1]) > 0.01f) continue;
          n++;
          *minX = std::fmin(*minX, b[i]);
          *minY = std::fmin(*minY, b[i + 1]);
        }
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        i++;
      } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                 token == GL_COPY_PIXEL_TOKEN) {
        i += 7;
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        i += 14;
      } else {
        break;
      }
    }
    return n;
  };
  float x = 0, y = 0;
  ASSERT_GT(redCorners(&x, &y), 0);
  // x -0.5 and y 0.5 of a 320 x 240 view: pixel (80, 180); the glyphs hang
  // from their baseline there.
  EXPECT_NEAR(x, 80, 4);
  EXPECT_NEAR(y, 180, 12);
  l->dsw[0] = 0;
  EXPECT_EQ(redCorners(&x, &y), 0);
  ASSERT_TRUE(stla_delete(0));
}

TEST_F(ViewerTest, FeedbackCaptureSkipsLabelsAndSites) {
  plainView();
  pointList(82, 10);     // solid pass
  pointList(77, 3);      // every frame
  pointList(10109, 5);   // sequence sites: not captured
  pointList(81278, 7);   // atom labels: not captured
  int count = -1;
  char* top = sh->scratchTop;
  float* b = gfRedraw(1, &count, nullptr, 0);
  ASSERT_NE(b, nullptr);
  // A GL_3D_COLOR point is its token, x, y, z and RGBA: 8 floats.
  EXPECT_EQ(count, 8 * (10 + 3));
  EXPECT_TRUE(isbfcm(b));
  EXPECT_GE(sh->scratchTop, top + 4 * count);
  EXPECT_EQ(static_cast<int>(b[0]), GL_POINT_TOKEN);

  // Without the full flag only the lines and labels pass.
  b = gfRedraw(0, &count, nullptr, 0);
  EXPECT_EQ(count, 8 * 3);
}

TEST_F(ViewerTest, FeedbackBufferGrowsFromTheScratchArea) {
  struct Growth {
    int n, next;
  } growth[] = {{100000, 262144}, {199999, 262144}, {200000, 524288}, {262143, 524288},
                {262144, 524288}, {524288, 1048576}};
  for (const Growth& g : growth) EXPECT_EQ(gfFeedbackGrowth(g.n), g.next) << g.n;

  plainView();
  setSettingLogical("l_warn", 1);
  pointList(82, 37500);  // 300,000 floats
  // Leave 100,000 floats of scratch.
  sh->scratchTop = sh->scratch + sh->BufferSpace - 400000;
  written();
  int count = 0;
  float* b = gfRedraw(1, &count, nullptr, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(count, 300000);
  EXPECT_EQ(sh->ext->feedback, b);
  EXPECT_EQ(sh->ext->feedbackSize, 524288);
  EXPECT_FALSE(isbfcm(b));
  std::string w = written();
  EXPECT_NE(w.find(" Warning> [15]   size of buffer(0.38Mb) exceeded, trying to double\n"), std::string::npos) << w;
  EXPECT_NE(w.find(" Warning> [15]   size of buffer(1.00Mb) exceeded, trying to double\n"), std::string::npos) << w;
  sh->scratchTop = sh->scratch;
}

TEST_F(ViewerTest, CaptureMatrixTurnsWindowPointsBack) {
  plainView();
  vkFog(1);
  double Q[16];
  int count = 0;
  ASSERT_NE(gfRedraw(0, &count, Q, 0), nullptr);
  EXPECT_NEAR(Q[0], 2.0 / 320, 1e-9);
  EXPECT_NEAR(Q[5], 2.0 / 240, 1e-9);
  EXPECT_DOUBLE_EQ(Q[10], 2);
  EXPECT_DOUBLE_EQ(Q[12], -1);
  EXPECT_DOUBLE_EQ(Q[13], -1);
  EXPECT_DOUBLE_EQ(Q[14], -1);
  EXPECT_EQ(Q[3], -1);   // fog on
  EXPECT_EQ(Q[15], 1);   // element 0 of the inverse projection
  EXPECT_EQ(Q[11], 1);   // element 10
  // A singular modelview.
  glScaled(0, 1, 1);
  testing::internal::CaptureStderr();
  float* b = gfRedraw(0, &count, Q, 0);
  std::string e = testing::internal::GetCapturedStderr() + written();
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(e.find("[628] could not invert MODELVIEW matrix"), std::string::npos) << e;
  // Without graphics.
  sh->graphicsActive = 0;
  testing::internal::CaptureStderr();
  b = gfRedraw(0, &count, nullptr, 0);
  e = testing::internal::GetCapturedStderr() + written();
  sh->graphicsActive = 1;
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(e.find("[627] display something first"), std::string::npos) << e;
}

TEST_F(ViewerTest, StereoStencilPatterns) {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  ASSERT_GT(bits, 0);
  struct Case {
    int mode;
    bool (*on)(int x, int y);
  } cases[] = {
      {1, [](int, int y) { return y % 2 == 1; }},  // line interleaved: odd rows
      {3, [](int x, int) { return x % 2 == 0; }},  // Sharp: even columns
  };
  for (const Case& c : cases) {
    stereoMode = c.mode;
    initStereoStencilMask(320, 240);
    const unsigned char* pattern = stereoStencilPattern();
    ASSERT_NE(pattern, nullptr);
    std::vector<unsigned char> stencil(320 * 240);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    int wrong = 0;
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        bool want = c.on(x, y);
        wrong += (pattern[y * 320 + x] == 0xFF) != want;
        wrong += ((stencil[y * 320 + x] & 1) != 0) != want;
      }
    EXPECT_EQ(wrong, 0) << c.mode;
  }
  stereoMode = 0;
}

TEST_F(ViewerTest, LineInterleavedStereoDrawsEachEyeOnItsRows) {
  plainView();
  squareList(82, 1, 0, 0);
  vxHdwStereo = 1;
  stereoMode = 1;
  initStereoStencilMask(320, 240);
  vkRedraw(1);
  // Both eyes cover the middle: every row shows the square.
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(160, 121), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(5, 5), 51, 102, 153));
  // Up-and-down stereo has no second window in a plug: its redraw shows
  // the plain view.
  stereoMode = 0;
  squareList(82, 0, 1, 0);
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 0, 255, 0));
  vxHdwStereo = 0;
  squareList(82, 0, 0, 1);
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 0, 0, 255));
}

TEST_F(ViewerTest, SideBySideStereoDrawsTwoImages) {
  plainView();
  squareList(82, 1, 0, 0);
  vxSbsStereo = 1;
  LeftWindowWidth = 160;
  vkRedraw(1);
  // Each half holds the scene squeezed into its viewport.
  EXPECT_TRUE(same(viewer->onScreen(80, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(240, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 51, 102, 153));
  vxSbsStereo = 0;
  LeftWindowWidth = 0;
  glViewport(0, 0, 320, 240);
}

TEST_F(ViewerTest, TwoViewersHaveViewsOfTheirOwnAndShareTheProcessState) {
  S_VKSHELL_* firstShell = sh;
  glviewer::Viewer* second = secondViewer(200, 100);
  ASSERT_NE(second, nullptr);
  S_VKSHELL_* secondShell = sh;
  ASSERT_NE(firstShell, secondShell);

  // Each viewer's context: its own matrices.
  viewer->make();
  translateView(0.5, 0);
  second->make();
  mkgfct(1, 0);
  double a[GF_VIEW_SIZE], b[GF_VIEW_SIZE];
  viewer->make();
  ASSERT_EQ(getView(a), 1);
  second->make();
  ASSERT_EQ(getView(b), 1);
  EXPECT_EQ(a[GF_VIEW_WIDTH], 320);
  EXPECT_EQ(b[GF_VIEW_WIDTH], 200);
  EXPECT_NE(a[GF_VIEW_MODELVIEW + 12], b[GF_VIEW_MODELVIEW + 12]);
  EXPECT_DOUBLE_EQ(a[GF_VIEW_MODELVIEW + 12], 0.5 / a[GF_VIEW_PROJECTION]);
  // Depth cueing is on in both contexts.
  EXPECT_TRUE(glIsEnabled(GL_FOG));

  // Lists belong to their context: the square shows in the first only.
  viewer->make();
  plainView();
  squareList(82, 1, 0, 0);
  vkRedraw(1);
  second->make();
  plainView();
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
  EXPECT_TRUE(same(second->onScreen(100, 50), 51, 102, 153));

  // The light vectors are the process's.
  viewer->make();
  vkSetLight(nullptr, 50);
  second->make();
  EXPECT_FLOAT_EQ(gfLights.ambient[0], 0.5f);
  vkSetLight("diffuse", 0.1);
  viewer->make();
  EXPECT_FLOAT_EQ(gfLights.diffuse[0], 0.1f);

  // The clip statics too: the previous switch is that of the last frame
  // drawn, whichever viewer drew it.
  gfResetClipPlaneState();
  setSettingLogical("GRAPHICS.clipStatic", 1);
  vkRender(GF_FULL_RENDER, 0);
  second->make();
  setSettingLogical("GRAPHICS.clipStatic", 1);
  int previous = -1;
  double saved = -1;
  gfClipPlaneState(&previous, &saved);
  EXPECT_EQ(previous, 1);
  // The palette too: one table for both.
  EXPECT_EQ(sh->ext->backgroundIndex, firstShell->ext->backgroundIndex);
  viewer->make();
}

}  // namespace frame_gui_test
