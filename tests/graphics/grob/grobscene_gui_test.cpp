// The shown scene made a graphics object in a real context: a wire scene
// (points at the atoms in model coordinates, one line per same-coloured
// bond, halves in two colours, colour codes with heavy), a ball scene (its
// triangles on the sphere, colours of light 0 made ambient, the points as
// many as the distinct vertices), a label scene (atom labels are no
// geometry, a graphic string's glyphs are), named objects replaced with
// their representation kept, new "g_visible" names, and the failures.
// With VKB_FEEDBACK_SEEDS=<dir> the captured buffers are written there as
// raw floats; tests/data/feedback keeps such buffers for the walker's fuzz
// harness to start from.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/engine/wordline.h"
#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/io/write/feedbacktokens.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsgrob.h"
#include "graphics/display/dslists.h"
#include "graphics/grob/grobimage.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "graphics/display/strings.h"

namespace grobscene_gui_test {

using wordline::kw;

class GrobSceneTest : public glfixture::GlTest, public wordline::WordLine {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    // The scale in the projection, as the viewer zooms: lit normals stay
    // unit length (this Mesa lights unnormalised normals even with light
    // 0 ambient only). Model coordinates within +-10 are in the window.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(0.1, 0.1, 0.1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vkFog(0);
    glDisable(GL_FOG);
    red = vkfnkr("red");
    blue = vkfnkr("blue");
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    setLogical("l_info", 1);
    build(cm_make, {});
  }
  // n bonded atoms in a row shown as red wire: atom i at (i - 1, 0.5 i, 0).
  std::vector<S_AT*> wire(int n, const char* name = "c") {
    std::string text;
    for (int i = 0; i < n; i++) text += glfixture::atomLine(i + 1, name, "ala", i + 1);
    std::vector<S_AT*> list = readPdb(text);
    dsfeedback::unbond(list);
    for (int i = 0; i < n; i++) {
      place(list[i], i - 1.0, 0.5 * i, 0);
      list[i]->dsw[0] = DS_WIRE;
      list[i]->re->dsw[0] |= DS_WIRE;
      list[i]->wireColor = static_cast<unsigned char>(red);
      if (i) dsfeedback::bond(list[i - 1], list[i], 1);
    }
    summarise();
    return list;
  }
  static void summarise() {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      ob->dsw[0] = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) ob->dsw[0] |= a->dsw[0] | (a->re ? a->re->dsw[0] : 0);
    }
  }
  // The capture as vkMkGrobImage takes it, copied (and written as a seed).
  static std::vector<float> capture(const char* seed) {
    int count = 0;
    double m[16];
    float* b = gfRedraw(1, &count, m, 1);
    std::vector<float> f(b, b + (b ? count : 0));
    if (const char* dir = std::getenv("VKB_FEEDBACK_SEEDS")) {
      std::string path = std::string(dir) + "/" + seed + ".f32";
      if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(f.data(), sizeof(float), f.size(), out);
        std::fclose(out);
      }
    }
    return f;
  }
  static S_VAGROB* grobNamed(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_GROB && index >= 0 ? &sh->vagrob[index] : nullptr;
  }
  static bool near(const float* p, double x, double y, double z, double eps = 1e-3) {
    return std::fabs(p[0] - x) < eps && std::fabs(p[1] - y) < eps && std::fabs(p[2] - z) < eps;
  }
  bool hasColour(const float* rgb, int index) const {
    return std::fabs(rgb[0] - kr[index].r) < 1e-3 && std::fabs(rgb[1] - kr[index].g) < 1e-3 &&
           std::fabs(rgb[2] - kr[index].b) < 1e-3;
  }
  int red = 0, blue = 0;
};

TEST_F(GrobSceneTest, WireSceneIsItsAtomsAndBondsInModelCoordinates) {
  std::vector<S_AT*> a = wire(3);
  compileLists(DS_WIRE, 0);
  capture("wire");
  testshell::drain(out);
  S_VAGROB* g = vkMkGrobImage("g_wire");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, grobNamed("g_wire"));
  ASSERT_EQ(g->npoints, 3);
  ASSERT_EQ(g->nll, 2);
  EXPECT_EQ(g->ntr, 0);
  EXPECT_EQ(g->norm, nullptr);
  ASSERT_NE(g->kr, nullptr);
  for (int i = 0; i < 3; i++) {
    const float* p = g->points + 3 * i;
    const bool atAtom = std::any_of(a.begin(), a.end(), [&](const S_AT* x) { return near(p, x->x, x->y, x->z); });
    EXPECT_TRUE(atAtom) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_TRUE(hasColour(g->kr + 3 * i, red)) << i;
  }
  // Each bond joins two different points; together they join all three.
  for (int l = 0; l < 2; l++) {
    EXPECT_NE(g->ll[2 * l], g->ll[2 * l + 1]);
    EXPECT_LT(std::max(g->ll[2 * l], g->ll[2 * l + 1]), 3);
  }
  EXPECT_EQ(testshell::drain(out), " Info> grob \"g_wire\" created from image (3 points, 2 lines, 0 triangles)\n");
  EXPECT_EQ(g->display[0], 0u);
}

TEST_F(GrobSceneTest, TwoColouredBondsAreTwoPointsAtTheMidpointUnlessHeavy) {
  std::vector<S_AT*> a = wire(3);
  a[1]->wireColor = static_cast<unsigned char>(blue);
  compileLists(DS_WIRE, 0);
  // Halves meet at the midpoints: a red and a blue point at each.
  S_VAGROB* g = vkMkGrobImage("g_halves");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 7);
  EXPECT_EQ(g->nll, 4);
  int redPoints = 0;
  for (int i = 0; i < g->npoints; i++) redPoints += hasColour(g->kr + 3 * i, red);
  EXPECT_EQ(redPoints, 4);
  EXPECT_EQ(g->lineCodes, 0);

  build(cm_make, {kw(cm_heavy)});
  g = vkMkGrobImage("g_heavy");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 5);
  ASSERT_EQ(g->nll, 4);
  EXPECT_EQ(g->kr, nullptr);
  EXPECT_EQ(g->lineCodes, 1);
  // Three ints a line, the third the colour code of its first vertex:
  // red 4, blue 1; the halves at a[1] are blue.
  std::multiset<int> codes;
  for (int l = 0; l < 4; l++) {
    const int* line = g->ll + 3 * l;
    codes.insert(line[2]);
    EXPECT_NE(line[0], line[1]);
    const bool blueEnd = near(g->points + 3 * line[0], a[1]->x, a[1]->y, a[1]->z) ||
                         near(g->points + 3 * line[1], a[1]->x, a[1]->y, a[1]->z);
    EXPECT_EQ(line[2], blueEnd ? 1 : 4) << l;
  }
  EXPECT_EQ(codes, (std::multiset<int>{1, 1, 4, 4}));
}

TEST_F(GrobSceneTest, BallSceneIsItsSphereInAmbientColour) {
  std::vector<S_AT*> a = wire(1, "cb");  // not a backbone name: the plain ball radius
  place(a[0], 1, -1, 0.5);
  a[0]->dsw[0] = DS_BALL;
  a[0]->ballColor = static_cast<unsigned char>(red);
  summarise();
  compileLists(DS_BALL, 0);
  const std::vector<float> f = capture("ball");
  ASSERT_FALSE(f.empty());
  // The distinct polygon vertices and the fan triangles of three distinct
  // vertices, counted on the capture.
  std::map<std::array<float, 6>, int> distinct;
  size_t triangles = 0;
  const int count = static_cast<int>(f.size());
  int token = 0;
  for (int i = 0, size; i < count && (size = fbTokenSize(f.data(), i, count, &token)) > 0; i += size) {
    ASSERT_TRUE(token == FB_POLYGON || token == FB_PASS_THROUGH) << token;
    if (token != FB_POLYGON) continue;
    const int n = fbVertexCount(f.data(), i);
    const float* v = fbFirstVertex(f.data(), i);
    std::vector<int> ids;
    for (int k = 0; k < n; k++) {
      std::array<float, 6> key;
      std::copy(v + 7 * k, v + 7 * k + 6, key.begin());
      ids.push_back(distinct.emplace(key, static_cast<int>(distinct.size())).first->second);
    }
    for (int j = 2; j < n; j++) triangles += ids[0] != ids[j - 1] && ids[j] != ids[0] && ids[j] != ids[j - 1];
  }
  S_VAGROB* g = vkMkGrobImage(nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, static_cast<int>(distinct.size()));
  EXPECT_EQ(g->ntr, static_cast<int>(triangles));
  EXPECT_GT(g->ntr, 50);
  EXPECT_EQ(g->nll, 0);
  // Every point on or inside the ball (the equatorial discs' fans reach
  // inside), the farthest on it; one colour, the ball's hue unshaded.
  const double r = settingReal("GRAPHICS.stickRadius", 0) * settingReal("GRAPHICS.ballStickRatio", 0);
  double far = 0;
  for (int i = 0; i < g->npoints; i++) {
    const float* p = g->points + 3 * i;
    const double d = std::sqrt((p[0] - 1) * (p[0] - 1) + (p[1] + 1) * (p[1] + 1) + (p[2] - 0.5) * (p[2] - 0.5));
    EXPECT_LE(d, r + 1e-3) << i;
    far = std::max(far, d);
    EXPECT_EQ(g->kr[3 * i], g->kr[0]) << i;
    EXPECT_EQ(g->kr[3 * i + 1], g->kr[1]) << i;
    EXPECT_EQ(g->kr[3 * i + 2], g->kr[2]) << i;
  }
  EXPECT_NEAR(far, r, 1e-3);
  EXPECT_GT(g->kr[0], 0.5f);
  EXPECT_NEAR(g->kr[1], g->kr[2], 1e-3);
  EXPECT_LT(g->kr[1], g->kr[0] - 0.3f);
  // Lit as shown the ball is shaded; the capture's light is put back.
  int shownCount = 0;
  float* shown = gfRedraw(1, &shownCount, nullptr, 0);
  ASSERT_NE(shown, nullptr);
  float lowest = 2, highest = -1;
  for (int i = 0, size; i < shownCount && (size = fbTokenSize(shown, i, shownCount, &token)) > 0; i += size) {
    const float* v = fbFirstVertex(shown, i);
    for (int k = 0; k < fbVertexCount(shown, i); k++) {
      lowest = std::min(lowest, v[7 * k + 3]);
      highest = std::max(highest, v[7 * k + 3]);
    }
  }
  EXPECT_GT(highest - lowest, 0.1f);
  EXPECT_EQ(std::string(g->name).rfind("g_visible", 0), 0u) << g->name;
}

TEST_F(GrobSceneTest, LabelSceneKeepsGraphicStringsAndLeavesAtomLabels) {
  std::vector<S_AT*> a = wire(2);
  a[0]->dsw[0] |= DS_LABEL;
  summarise();
  compileLists(DS_WIRE | DS_LABEL, 0);
  S_VAGROB* g = vkMkGrobImage("g_labels");
  ASSERT_NE(g, nullptr);
  // The atom label is raster text: no geometry of the object.
  EXPECT_EQ(g->npoints, 2);
  EXPECT_EQ(g->nll, 1);
  EXPECT_EQ(g->ntr, 0);

  S_STLA* s = stla_add("HH", 0, blue, 0, 30, -0.5f, 0.5f);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(mkStringList(0), 1);
  capture("label");
  g = vkMkGrobImage("g_labels");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, grobNamed("g_labels"));
  EXPECT_EQ(g->nll, 1);
  ASSERT_GE(g->ntr, 4);  // two glyphs
  // The glyphs in the string's colour, from its anchor: window x -0.5 is
  // model x -5 in this view.
  float minX = 1e9f;
  for (int t = 0; t < 3 * g->ntr; t++) {
    const int p = g->tr[t];
    ASSERT_LT(p, g->npoints);
    EXPECT_TRUE(hasColour(g->kr + 3 * p, blue)) << p;
    minX = std::min(minX, g->points[3 * p]);
  }
  EXPECT_NEAR(minX, -5, 0.3);
  ASSERT_TRUE(stla_delete(0));
}

TEST_F(GrobSceneTest, ReplacedObjectKeepsItsRepresentationHidden) {
  wire(2);
  compileLists(DS_WIRE, 0);
  S_VAGROB* g = vkMkGrobImage("g_scene");
  ASSERT_NE(g, nullptr);
  const int grobs = sh->nGrobs;
  // Not shown: nothing to keep.
  g = vkMkGrobImage("g_scene");
  EXPECT_EQ(g->flags & GROB_KEEP_ALL, 0u);
  // Shown as solid and wire in plane 1.
  g->display[0] = g->display[1] = GROB_SOLID | GROB_WIRE;
  S_VAGROB* again = vkMkGrobImage("g_scene");
  EXPECT_EQ(again, g);
  EXPECT_EQ(sh->nGrobs, grobs);
  for (unsigned w : g->display) EXPECT_EQ(w, 0u);
  EXPECT_EQ(g->flags & GROB_KEEP_ALL, GROB_KEEP_SOLID | GROB_KEEP_WIRE);
  EXPECT_EQ(g->npoints, 2);
  EXPECT_EQ(g->nll, 1);
}

TEST_F(GrobSceneTest, EveryUnnamedCallMakesANewVariable) {
  wire(2);
  compileLists(DS_WIRE, 0);
  S_VAGROB* first = vkMkGrobImage(nullptr);
  ASSERT_NE(first, nullptr);
  const std::string name = first->name;
  S_VAGROB* second = vkMkGrobImage(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(name, second->name);
  EXPECT_EQ(name.rfind("g_visible", 0), 0u) << name;
  EXPECT_EQ(std::string(second->name).rfind("g_visible", 0), 0u) << second->name;
  EXPECT_EQ(first->npoints, 2);
  EXPECT_EQ(second->npoints, 2);
}

TEST_F(GrobSceneTest, FailuresAreReportedAndGiveNull) {
  wire(2);
  compileLists(DS_WIRE, 0);
  // A name of another kind.
  int index = -1;
  ASSERT_EQ(mkshva("n_busy", WD_INTEGER, &index), 1);
  std::string e = testshell::errorsOf([] { EXPECT_EQ(vkMkGrobImage("n_busy"), nullptr); });
  e += testshell::drain(err) + testshell::drain(out);
  EXPECT_NE(e.find("[765] Sorry, name  'n_busy'  is busy"), std::string::npos) << e;
  // Nothing shown.
  sh->graphicsActive = 0;
  e = testshell::errorsOf([] { EXPECT_EQ(vkMkGrobImage("g_none"), nullptr); });
  sh->graphicsActive = 1;
  e += testshell::drain(err) + testshell::drain(out);
  EXPECT_NE(e.find("[627] display something first"), std::string::npos) << e;
  EXPECT_EQ(grobNamed("g_none"), nullptr);
}

TEST_F(GrobSceneTest, EmptySceneIsAnEmptyObject) {
  S_VAGROB* g = vkMkGrobImage("g_empty");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 0);
  EXPECT_EQ(g->nll, 0);
  EXPECT_EQ(g->ntr, 0);
  EXPECT_EQ(g->points, nullptr);
}

}  // namespace grobscene_gui_test
