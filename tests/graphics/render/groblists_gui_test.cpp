// Graphics-object display lists compiled in a real context and replayed in
// GL_3D_COLOR feedback: the dots with the label (a lone labelled point is
// its label), the stippled and labelled pairs of a distance object, wire
// outlines or line segments, the connect highlight, face and stored
// normals under reverse (lit replay), the solid bits of an object without
// triangles, lists that follow the table index when an object is deleted,
// hiding parts with their lists, and the materials and textures of a
// hierarchy's groups.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "engine/io/write/colorlookup.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/objtree.h"  // vxConnect
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsgrob.h"
#include "graphics/render/connect.h"  // vxAltConnect
#include "graphics/render/groblists.h"

extern int vxPostScript;

namespace groblists_gui_test {

using dsfeedback::Prim;
using dsfeedback::only;
using dsfeedback::replayList;

class GrobListTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    red = vkfnkr("red"), blue = vkfnkr("blue"), white = vkfnkr("white"), light = vkfnkr("lightyellow");
    ASSERT_GT(red, 0);
    ASSERT_GT(light, 0);
  }
  void TearDown() override {
    vxConnect = vxAltConnect = 0;
    vxPostScript = 0;
    GlTest::TearDown();
  }
  // A named graphics object of the shell with heap arrays from the lists.
  static S_VAGROB* grob(const char* name, const std::vector<float>& points, const std::vector<int>& tr,
                        const std::vector<int>& ll = {}, const std::vector<float>& kr = {},
                        const std::vector<float>& norm = {}) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1) << name;
    S_VAGROB* g = &sh->vagrob[index];
    grobfixture::fill(g, points, tr, ll, kr, norm);
    return g;
  }
  // n points along x at 0, 1, ... n - 1.
  static std::vector<float> row(int n) {
    std::vector<float> p;
    for (int i = 0; i < n; i++) p.insert(p.end(), {static_cast<float>(i), 0, 0});
    return p;
  }
  static bool isColour(const float* rgba, int index, double eps = 2e-3) {
    return std::fabs(rgba[0] - kr[index].r) < eps && std::fabs(rgba[1] - kr[index].g) < eps &&
           std::fabs(rgba[2] - kr[index].b) < eps;
  }
  static bool isRgb(const float* rgba, float r, float g, float b, double eps = 2e-3) {
    return std::fabs(rgba[0] - r) < eps && std::fabs(rgba[1] - g) < eps && std::fabs(rgba[2] - b) < eps;
  }
  std::string output() { return testshell::drain(out) + testshell::drain(err); }

  int red = 0, blue = 0, white = 0, light = 0;
};

// ---- dots and labels

TEST_F(GrobListTest, LoneLabelledPointShowsOnlyItsLabel) {
  struct Case {
    int points, lines, triangles;
    bool labelled;
    size_t dots;
  } cases[] = {
      {1, 0, 0, true, 0},   // only the label
      {1, 0, 0, false, 1},  // no label: the point
      {2, 0, 0, true, 2},   // the label and both points
      {3, 1, 0, true, 3},   // a line: the points too
      {3, 0, 1, true, 3},   // a triangle: the points too
  };
  for (const Case& c : cases) {
    std::vector<float> p = row(c.points);
    for (size_t k = 0; k < p.size(); k += 3) p[k] += 2, p[k + 1] = 1;  // first point at (2, 1, 0)
    std::vector<int> ll = c.lines ? std::vector<int>{0, 1} : std::vector<int>();
    std::vector<int> tr = c.triangles ? std::vector<int>{0, 1, 2} : std::vector<int>();
    S_VAGROB* g = grob("g", p, tr, ll);
    if (c.labelled) {
      ASSERT_TRUE(grob_set_label_st(g, "tag", 0));
      g->stla->kr = blue;
    }
    g->display[0] = GROB_DOTS;
    compileGrob(g);
    const std::vector<Prim> all = replayList(grobDotList(grobIndex(g)));
    const std::vector<Prim> dots = only(all, GL_POINT_TOKEN), glyphs = only(all, GL_POLYGON_TOKEN);
    SCOPED_TRACE(testing::Message() << c.points << " points, " << c.lines << " lines, " << c.triangles
                                    << " triangles, label " << c.labelled);
    EXPECT_EQ(dots.size(), c.dots);
    EXPECT_EQ(!glyphs.empty(), c.labelled);
    for (const Prim& q : glyphs) {
      // In the label's colour, beside its anchor (16 pixels per unit).
      EXPECT_TRUE(isColour(q.v[0].rgba, blue));
      EXPECT_LT(std::fabs(q.v[0].x - 2), 3.0);
      EXPECT_LT(std::fabs(q.v[0].y - 1), 2.0);
    }
    ASSERT_EQ(dtGrobNoRedraw(grobIndex(g), nullptr), 1);
  }
}

// The pass-through values of a list's feedback, in order.
std::vector<int> passThrough(unsigned list) {
  std::vector<float> buf(1 << 20);
  dsfeedback::view();
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
  glRenderMode(GL_FEEDBACK);
  glCallList(list);
  const int n = glRenderMode(GL_RENDER);
  std::vector<int> tokens;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buf[i++]);
    if (token == GL_PASS_THROUGH_TOKEN) tokens.push_back(static_cast<int>(buf[i++]));
    else if (token == GL_POLYGON_TOKEN) i += 1 + 7 * static_cast<int>(buf[i]);
    else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) i += 14;
    else i += 7;
  }
  return tokens;
}

TEST_F(GrobListTest, DistanceObjectDrawsStippledLabelledPairs) {
  // Pair 0-1 of length 3 in red, pair 2-3 of length 12.5 in blue.
  std::vector<float> p = {0, 4, 0, 3, 4, 0, -6, -4, 0, 6.5f, -4, 0};
  std::vector<float> colours;
  for (int i = 0; i < 4; i++) {
    const int c = i < 2 ? red : blue;
    colours.insert(colours.end(), {kr[c].r, kr[c].g, kr[c].b});
  }
  S_VAGROB* g = grob("d", p, {}, {}, colours);
  g->flags |= GROB_DISTANCE;
  g->display[0] = GROB_DOTS;
  setLogical("GRAPHICS.displayLineLabels", 1);
  compileGrob(g);
  const std::vector<Prim> all = replayList(grobDotList(grobIndex(g)));
  const std::vector<Prim> lines = only(all, GL_LINE_TOKEN);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(dsfeedback::near(lines[0].v[0], 0, 4, 0) && dsfeedback::near(lines[0].v[1], 3, 4, 0));
  EXPECT_TRUE(dsfeedback::near(lines[1].v[0], -6, -4, 0) && dsfeedback::near(lines[1].v[1], 6.5, -4, 0));
  EXPECT_TRUE(only(all, GL_POINT_TOKEN).empty());
  // Labels at the midpoints (1.5, 4) and (0.25, -4) in the colour of the
  // pair's first point; "12.5" has one character more than "3.0".
  size_t upper = 0, lower = 0;
  for (const Prim& q : only(all, GL_POLYGON_TOKEN)) {
    if (std::fabs(q.v[0].y - 4) < 2) {
      upper++;
      EXPECT_TRUE(isColour(q.v[0].rgba, red));
      EXPECT_LT(std::fabs(q.v[0].x - 1.5), 3.0);
    } else {
      lower++;
      EXPECT_TRUE(isColour(q.v[0].rgba, blue));
      EXPECT_LT(std::fabs(q.v[0].x - 0.25), 4.0);
    }
  }
  EXPECT_GT(upper, 0u);
  EXPECT_GT(lower, upper);

  // The stipple is bracketed for the PostScript output; no labels when
  // they are switched off.
  vxPostScript = 1;
  setLogical("GRAPHICS.displayLineLabels", 0);
  compileGrob(g);
  vxPostScript = 0;
  const std::vector<int> tokens = passThrough(grobDotList(grobIndex(g)));
  EXPECT_EQ(tokens, (std::vector<int>{23, 0x9999, 24}));
  EXPECT_TRUE(only(replayList(grobDotList(grobIndex(g))), GL_POLYGON_TOKEN).empty());
}

// ---- wire

TEST_F(GrobListTest, WireShowsTriangleOutlinesOnlyForFewLines) {
  // Triangles (0, 1, 2) and (3, 4, 5) over 10 points.
  struct Case {
    std::vector<int> lines;
    bool codes;  // the lines carry colour codes (three ints each)
    size_t segments;
  } cases[] = {
      {{0, 1, 2, 3, 4, 5}, false, 6},                  // 3 lines, 6 < 10: two outlines
      {{0, 9, 1, 8, 2, 7, 3, 6, 4, 5}, false, 5},      // 5 lines, 10 = 10: the lines
      {{0, 9, 1, 8, 2, 7, 3, 6, 4, 5}, true, 5},       // the same with colour codes
  };
  std::vector<float> p;
  for (int i = 0; i < 10; i++) p.insert(p.end(), {static_cast<float>(i), static_cast<float>(i * i % 7), 0});
  for (const Case& c : cases) {
    S_VAGROB* g = grob("w", p, {0, 1, 2, 3, 4, 5}, c.lines);
    if (c.codes) grobfixture::codeLines(g, {1, 2, 3, 4, 5});
    g->krwire = static_cast<unsigned char>(red);
    g->display[0] = GROB_WIRE;
    compileGrob(g);
    const std::vector<Prim> lines = only(replayList(grobWireList(grobIndex(g))), GL_LINE_TOKEN);
    SCOPED_TRACE(testing::Message() << c.lines.size() / 2 << " lines, codes " << c.codes);
    ASSERT_EQ(lines.size(), c.segments);
    for (size_t k = 0; k < lines.size(); k++) {
      EXPECT_TRUE(isColour(lines[k].v[0].rgba, red));
      // Outlines run around their triangle; lines join their pair.
      int a = -1, b = -1;
      if (c.segments == 6) {
        const int t = static_cast<int>(k / 3), e = static_cast<int>(k % 3);
        a = 3 * t + e, b = 3 * t + (e + 1) % 3;
      } else {
        a = c.lines[2 * k], b = c.lines[2 * k + 1];
      }
      EXPECT_TRUE(dsfeedback::near(lines[k].v[0], p[3 * a], p[3 * a + 1], 0)) << k;
      EXPECT_TRUE(dsfeedback::near(lines[k].v[1], p[3 * b], p[3 * b + 1], 0)) << k;
    }
    ASSERT_EQ(dtGrobNoRedraw(grobIndex(g), nullptr), 1);
  }
}

// ---- highlight

TEST_F(GrobListTest, ConnectedObjectIsLightyellowInEveryList) {
  std::vector<float> colours;
  for (int i = 0; i < 4; i++) colours.insert(colours.end(), {kr[red].r, kr[red].g, kr[red].b});
  S_VAGROB* g = grob("h", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2}, {0, 3}, colours);
  g->display[0] = GROB_DOTS | GROB_WIRE | GROB_SOLID;
  g->flags |= GROB_CONNECTED;
  struct Case {
    int connect;
    bool flat;
    int colour;
  } cases[] = {{1, true, 0}, {1, false, 0}, {0, true, 1}};
  for (const Case& c : cases) {
    vxConnect = c.connect;
    g->display[0] = (g->display[0] & ~static_cast<unsigned>(GROB_SMOOTH)) | (c.flat ? 0 : GROB_SMOOTH);
    compileGrob(g);
    const int want = c.colour ? red : light;
    const int i = grobIndex(g);
    for (unsigned list : {grobDotList(i), grobWireList(i), grobSolidList(i)}) {
      const std::vector<Prim> all = replayList(list);
      SCOPED_TRACE(testing::Message() << "connect " << c.connect << " flat " << c.flat << " list " << list);
      ASSERT_FALSE(all.empty());
      for (const Prim& q : all)
        for (const dsfeedback::Vertex& v : q.v) EXPECT_TRUE(isColour(v.rgba, want));
    }
  }
}

// ---- normals

// A list replayed with light 0 shining along +z (diffuse white only): the
// polygons' colours then tell where their normals point.
std::vector<Prim> litReplay(unsigned list) {
  return dsfeedback::replay([list] {
    const float zero[4] = {0, 0, 0, 1}, one[4] = {1, 1, 1, 1}, dir[4] = {0, 0, 1, 0};
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glEnable(GL_LIGHT0);
    for (int l = 1; l < 8; l++) glDisable(GL_LIGHT0 + l);
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, one);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
    glCallList(list);
    glDisable(GL_NORMALIZE);
  });
}

TEST_F(GrobListTest, ReverseFlipsFaceAndStoredNormals) {
  // (p0 - p1) x (p2 - p1) = +z for both triangles.
  const std::vector<float> p = {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0};
  const std::vector<int> tr = {0, 1, 2, 3, 0, 2};
  const std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  struct Case {
    unsigned bits;
    bool stored;  // normals given before
    bool lit;
  } cases[] = {
      {0, false, true},
      {GROB_REVERSED, false, false},
      {GROB_SMOOTH, true, true},
      {GROB_SMOOTH | GROB_REVERSED, true, false},
      {GROB_SMOOTH, false, true},                   // normals made now
      {GROB_SMOOTH | GROB_REVERSED, false, false},  // made now, shown reversed all the same
  };
  for (const Case& c : cases) {
    S_VAGROB* g = grob("n", p, tr, {}, {}, c.stored ? up : std::vector<float>());
    g->krsolid = static_cast<unsigned char>(white);
    g->display[0] = GROB_SOLID | c.bits;
    compileGrob(g);
    const std::vector<Prim> polys = only(litReplay(grobSolidList(grobIndex(g))), GL_POLYGON_TOKEN);
    SCOPED_TRACE(testing::Message() << std::hex << "bits 0x" << c.bits << " stored " << c.stored);
    ASSERT_EQ(polys.size(), 2u);
    for (const Prim& q : polys)
      for (const dsfeedback::Vertex& v : q.v) {
        if (c.lit)
          EXPECT_GT(v.rgba[0], 0.9f);
        else
          EXPECT_LT(v.rgba[0], 0.05f);
      }
    // The stored normals come out as they went in, or as made.
    if (c.bits & GROB_SMOOTH) {
      ASSERT_NE(g->norm, nullptr);
      EXPECT_EQ(grobfixture::floats(g->norm, 12), up);
    }
    ASSERT_EQ(dtGrobNoRedraw(grobIndex(g), nullptr), 1);
  }
}

// ---- solid without triangles

TEST_F(GrobListTest, SolidWithoutTrianglesLosesItsSolidBitsInShownPlanes) {
  S_VAGROB* g = grob("g_flat", row(3), {}, {0, 1});
  const unsigned shown = GROB_DOTS | GROB_SOLID | GROB_SMOOTH | GROB_REVERSED | 0x8;
  sh->ext->gfPlanesOn = 0x5;  // word 0 and plane 2 shown, plane 1 hidden
  for (int w : {0, 1, 2}) g->display[w] = shown;
  compileGrob(g);
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_DOTS));
  EXPECT_EQ(g->display[1], shown);
  EXPECT_EQ(g->display[2], static_cast<unsigned>(GROB_DOTS));
  EXPECT_FALSE(glIsList(grobSolidList(grobIndex(g))));
  EXPECT_TRUE(glIsList(grobDotList(grobIndex(g))));
  EXPECT_NE(output().find(" Warning> [1163] pgrob  g_flat  is not solid\n"), std::string::npos);
  // Without l_warn the bits go silently.
  setLogical("l_warn", 0);
  g->display[0] |= GROB_SOLID;
  compileGrob(g);
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_DOTS));
  EXPECT_EQ(output().find("[1163]"), std::string::npos);
}

// ---- lists follow the table index

TEST_F(GrobListTest, DeletingAnObjectRebuildsTheListsOfTheLaterOnes) {
  // Three wire objects of one line each, at y = 0, 1 and 2.
  int first = -1;
  for (int i = 0; i < 3; i++) {
    const float y = static_cast<float>(i);
    const std::string name = "g" + std::to_string(i);
    S_VAGROB* g = grob(name.c_str(), {0, y, 0, 1, y, 0, 2, y, 0}, {}, {0, 1, 1, 2});
    g->display[0] = GROB_WIRE;
    compileGrob(g);
    if (!i) first = grobIndex(g);
    EXPECT_EQ(grobIndex(g), first + i);
  }
  ASSERT_EQ(sh->nGrobs, first + 3);
  int shown = 0;
  ASSERT_EQ(dtGrob(first, &shown), 1);
  EXPECT_EQ(shown, 1);
  // The deletion drew a frame; the first primitive fed back after it comes
  // out shifted by the window height here, so a pass of one point goes
  // first.
  dsfeedback::replay([] { glBegin(GL_POINTS); glVertex3f(0, 0, 0); glEnd(); });
  for (int k = 0; k < 2; k++) {
    const std::vector<Prim> lines = only(replayList(grobWireList(first + k)), GL_LINE_TOKEN);
    ASSERT_EQ(lines.size(), 2u) << k;
    EXPECT_NEAR(lines[0].v[0].y, k + 1, 1e-3) << k;
    EXPECT_EQ(sh->vagrob[first + k].display[0] & GROB_RECOMPILE, 0u);
  }
  EXPECT_FALSE(glIsList(grobWireList(first + 2)));
}

// ---- hiding parts

TEST_F(GrobListTest, HidingPartsDeletesTheirListsAndKeepsTheirBits) {
  const unsigned all = GROB_DOTS | GROB_WIRE | GROB_SOLID | GROB_SMOOTH;
  struct Case {
    unsigned parts;
    unsigned left;                 // word 0 afterwards
    bool dots, wire, solid;        // lists left
    unsigned keep;                 // flag-word bits recorded
  } cases[] = {
      {0, 0, false, false, false, 0x20000 | 0x4000 | 0x8000 | 0x100000},
      {GROB_WIRE, all & ~GROB_WIRE, true, false, true, 0x4000},
      {GROB_SOLID | GROB_SMOOTH, GROB_DOTS | GROB_WIRE, true, true, false, 0x8000 | 0x100000},
  };
  for (const Case& c : cases) {
    S_VAGROB* g = grob("u", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 1});
    g->display[0] = g->display[1] = all | GROB_CONNECTED;
    g->flags |= GROB_CONNECTED;
    vxConnect = 1;
    compileGrob(g);
    int changed = 0;
    SCOPED_TRACE(testing::Message() << std::hex << "parts 0x" << c.parts);
    ASSERT_EQ(undsGrobLi(g, c.parts, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(g->display[0], c.left);
    EXPECT_EQ(g->display[1], c.left);
    EXPECT_EQ(glIsList(grobDotList(grobIndex(g))) != 0, c.dots);
    EXPECT_EQ(glIsList(grobWireList(grobIndex(g))) != 0, c.wire);
    EXPECT_EQ(glIsList(grobSolidList(grobIndex(g))) != 0, c.solid);
    EXPECT_EQ(g->flags & 0x3ac000u, c.keep);
    EXPECT_EQ(g->flags & GROB_CONNECTED, 0u);
    EXPECT_EQ(vxConnect, 0);
    ASSERT_EQ(dtGrobNoRedraw(grobIndex(g), nullptr), 1);
  }
}

TEST_F(GrobListTest, HidingFailsOutsideTheTableAndSwitchesTransparencyOnly) {
  int changed = 1;
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(undsGrobLi(nullptr, 0, &changed), 0); });
  EXPECT_NE(e.find("[1169] no grob"), std::string::npos) << e;
  EXPECT_EQ(changed, 0);
  S_VAGROB loose{};
  e = testshell::errorsOf([&] { EXPECT_EQ(undsGrobLi(&loose, 0, &changed), 0); });
  EXPECT_NE(e.find("[1170] Can only operate grob variables"), std::string::npos) << e;

  S_VAGROB* g = grob("t", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  g->flags |= 0x80000;
  g->display[0] = GROB_SOLID | 0x8;
  compileGrob(g);
  ASSERT_EQ(undsGrobLi(g, 40, &changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_SOLID));
  EXPECT_EQ(g->flags & 0x80000u, 0u);
  EXPECT_TRUE(glIsList(grobSolidList(grobIndex(g))));

  // An empty object just loses its display words.
  S_VAGROB* empty = grob("e", {}, {});
  empty->display[0] = GROB_WIRE;
  ASSERT_EQ(undsGrobLi(empty, 0, &changed), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(empty->display[0], 0u);
}


// ---- materials and textures

// A 2 x 2 PNG.
KivImage pngImage() {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 2);
  gdk_pixbuf_fill(p, 0xffffffffu);
  gchar* buffer = nullptr;
  gsize n = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p, &buffer, &n, "png", nullptr, nullptr));
  KivImage image;
  image.setImage(ImageTypePng, 2, 2, KivString(buffer, static_cast<int>(n)));
  g_free(buffer);
  g_object_unref(p);
  return image;
}

class GrobMaterialTest : public GrobListTest {
protected:
  // Three triangles facing +z, each a leaf of its own: "a" (material 0,
  // red, with texture coordinates), "b" (material 1, blue, none) and "c"
  // (material 0, hidden).
  S_VAGROB* grouped(bool textured) {
    S_VAGROB* g = grob("m",
                       {1, 0, 0.5f, 0, 0, 0.5f, 0, 1, 0.5f,  // a
                        4, 0, 1, 3, 0, 1, 3, 1, 1.2f,        // b
                        7, 0, 0, 6, 0, 0, 6, 1, 0},          // c
                       {0, 1, 2, 3, 4, 5, 6, 7, 8});
    GrobMtlLib* lib = demandMtllib(g, false);
    for (unsigned colour : {0xFFFF0000u, 0xFF0000FFu}) {
      lib->append();
      lib->refLast().diffuse = KivColor(colour);
      lib->refLast().ambient = lib->refLast().specular = KivColor(0xFF000000u);
      if (textured) lib->refLast().texture = pngImage();
    }
    GrobGraph* graph = demandGrobGraph(g, false);
    const char* names[] = {"a", "b", "c"};
    const int materials[] = {0, 1, 0};
    for (int k = 0; k < 3; k++) {
      GrobNode& n = graph->addGroup(names[k], materials[k]);
      n.firstTr = k, n.ntr = 1, n.firstPoint = 3 * k, n.npoints = 3;
    }
    graph->nodes.r(0).texCoords = GVector<float>(6, 0.0f);
    for (int i = 0; i < 6; i++) graph->nodes.r(0).texCoords.r(i) = 0.1f * (i + 1);
    graph->nodes.r(2).gf = 0;
    graph->buildNodeIndexes();
    g->krsolid = static_cast<unsigned char>(white);
    g->display[0] = GROB_SOLID;
    return g;
  }
};

TEST_F(GrobMaterialTest, GroupsShowTheirMaterials) {
  struct Case {
    unsigned drawopt;
    bool lit, highlight;
    float first[3], second[3];
  } cases[] = {
      {GROB_NO_TEXTURE, true, false, {1, 0, 0}, {0, 0, 1}},                    // lighting materials
      {GROB_NO_TEXTURE | GROB_NO_MATERIAL, false, false, {1, 0, 0}, {0, 0, 1}},  // plain colours
      {GROB_NO_TEXTURE, true, true, {-1, 0, 0}, {-1, 0, 0}},                   // lightyellow
  };
  for (const Case& c : cases) {
    S_VAGROB* g = grouped(false);
    g->drawopt = c.drawopt;
    if (c.highlight) g->flags |= GROB_CONNECTED, vxConnect = 1;
    compileGrob(g);
    const unsigned list = grobSolidList(grobIndex(g));
    const std::vector<Prim> polys = only(c.lit ? litReplay(list) : replayList(list), GL_POLYGON_TOKEN);
    SCOPED_TRACE(testing::Message() << std::hex << "drawopt 0x" << c.drawopt << " highlight " << c.highlight);
    ASSERT_EQ(polys.size(), 2u);  // the hidden group is not drawn
    for (int k = 0; k < 2; k++) {
      // The light falls nearly straight on the faces.
      const float* want = k ? c.second : c.first;
      const float* rgba = polys[k].v[0].rgba;
      const float r = want[0] < 0 ? kr[light].r : want[0], gr = want[0] < 0 ? kr[light].g : want[1],
                  b = want[0] < 0 ? kr[light].b : want[2];
      EXPECT_TRUE(isRgb(rgba, r, gr, b, 0.03)) << k << ": " << rgba[0] << " " << rgba[1] << " " << rgba[2];
    }
    vxConnect = 0;
    ASSERT_EQ(dtGrobNoRedraw(grobIndex(g), nullptr), 1);
  }
}

// Texture coordinates of the polygons a list draws (GL_3D_COLOR_TEXTURE).
std::vector<std::vector<float>> texCoords(unsigned list) {
  std::vector<float> buf(1 << 16);
  dsfeedback::view();
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR_TEXTURE, buf.data());
  glRenderMode(GL_FEEDBACK);
  glCallList(list);
  const int n = glRenderMode(GL_RENDER);
  std::vector<std::vector<float>> out;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buf[i++]);
    if (token == GL_PASS_THROUGH_TOKEN) {
      i++;
    } else if (token == GL_POLYGON_TOKEN) {
      const int k = static_cast<int>(buf[i++]);
      std::vector<float> st;
      for (int v = 0; v < k; v++, i += 11) st.insert(st.end(), {buf[i + 7], buf[i + 8]});
      out.push_back(st);
    } else {
      ADD_FAILURE() << "feedback token " << token;
      break;
    }
  }
  return out;
}

TEST_F(GrobMaterialTest, TexturedGroupsUseTheirCoordinatesOrObjectPlanes) {
  S_VAGROB* g = grouped(true);
  compileGrob(g);
  for (int k = 0; k < 2; k++) EXPECT_NE(g->mtllib->materials[k].textureId, -1) << k;
  const std::vector<std::vector<float>> st = texCoords(grobSolidList(grobIndex(g)));
  ASSERT_EQ(st.size(), 2u);
  // "a" from its own coordinates, "b" from s = x and t = z.
  const std::vector<float> own = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, planes = {4, 1, 3, 1, 3, 1.2f};
  for (size_t i = 0; i < 6; i++) {
    EXPECT_NEAR(st[0][i], own[i], 1e-5) << i;
    EXPECT_NEAR(st[1][i], planes[i], 1e-5) << i;
  }
  // Generation and texturing end with the list; the wrap modes come back.
  glCallList(grobSolidList(grobIndex(g)));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Without textures the coordinates are not given.
  g->drawopt |= GROB_NO_TEXTURE;
  compileGrob(g);
  glTexCoord2f(9, 9);
  for (const std::vector<float>& p : texCoords(grobSolidList(grobIndex(g))))
    for (float v : p) EXPECT_EQ(v, 9.0f);
}

}  // namespace groblists_gui_test
