// Tests of the graphics objects made from matrices (surfaces and bars in
// every mode, rulers, the split diagonal, colours) and from skin triangle
// soups (solid, smooth, nosort and wire), and of the merging of coincident
// points by their bytes with linker lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/commands/grobmake.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/grob/grobfixture.h"

namespace grobmake_test {

using grobfixture::floats;
using grobfixture::ints;

class GrobMakeTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  void TearDown() override {
    std::free(sh->coskvx), std::free(sh->nrskvx), std::free(sh->krskvx);
    sh->coskvx = sh->nrskvx = sh->krskvx = nullptr;
    sh->nskvx = 0;
    BuildScriptTest::TearDown();
  }
  std::string sout() {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_out", &type));
    return type == WD_STRING && s && s->vu ? s->vu : "";
  }
};

// Every index names a point; no triangle repeats a corner.
void expectSound(const S_VAGROB* g, const std::string& what) {
  for (int k = 0; k < 2 * g->nll; k++) ASSERT_TRUE(g->ll[k] >= 0 && g->ll[k] < g->npoints) << what;
  for (int t = 0; t < g->ntr; t++) {
    const int* c = g->tr + 3 * t;
    for (int k = 0; k < 3; k++) ASSERT_TRUE(c[k] >= 0 && c[k] < g->npoints) << what;
    EXPECT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) << what << " triangle " << t;
  }
}

const float* point(const S_VAGROB* g, int k) { return g->points + 3 * k; }

// ---- matrices

TEST_F(GrobMakeTest, AtomCoordinatesMatrixInEveryMode) {
  readUbiquitin();
  run("M_x = Xyz(a_1ubi.a/1/n,ca)\n");
  const testscript::Script kScripts[] = {
      {"make grob M_x\n", " Info> grob \"g_M_x\" created (wire model: 6 points, 7 lines)\n", nullptr},
      {"make grob M_x solid\n", " Info> grob \"g_M_x\" created (solid model: 6 points, 4 triangles)\n", nullptr},
      {"make grob M_x bar\n", " Info> grob \"g_M_x\" created (wire model: 24 points, 38 lines)\n", nullptr},
      {"make grob M_x bar box solid \"g_bars\"\n",
       " Info> grob \"g_bars\" created (solid model: 34 points, 46 triangles)\n", nullptr},
  };
  CHECK_SCRIPTS(kScripts);
}

TEST_F(GrobMakeTest, TwoByTwoMatrixCountsInEveryMode) {
  matrix("M_m", 2, 2, {1, 2, 3, 4});
  struct Case {
    const char* args;
    int points, lines, triangles;
  };
  const Case kCases[] = {
      {"", 4, 4, 0},       {"solid", 4, 0, 2},        {"bar", 16, 24, 0},
      {"bar solid", 16, 0, 16}, {"bar box", 24, 36, 0}, {"bar box solid", 24, 0, 32},
      {"box", 4, 4, 0},  // box alone draws no base
  };
  for (const Case& c : kCases) {
    run((std::string("make grob M_m ") + c.args + " name=\"g_m\"\n").c_str());
    const S_VAGROB* g = grobNamed("g_m");
    ASSERT_NE(g, nullptr) << c.args << reported;
    EXPECT_EQ(g->npoints, c.points) << c.args;
    EXPECT_EQ(g->nll, c.lines) << c.args;
    EXPECT_EQ(g->ntr, c.triangles) << c.args;
    expectSound(g, c.args);
    EXPECT_EQ(g->kr, nullptr) << c.args;
  }
}

// A bar chart's lines run along the top edges (one height, one axis) or
// straight up; the base points lie at height 0 around the grid.
TEST_F(GrobMakeTest, BarLinesAreTopEdgesOrVertical) {
  matrix("M_m", 2, 3, {1, 2, 3, 4, 5, 6});
  run("make grob M_m bar box 2. 3. 10. name=\"g_b\"\n");
  const S_VAGROB* g = grobNamed("g_b");
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_EQ(g->npoints, 4 * 6 + 2 * 5);
  // Top of value (1, 2): x from 2 to 4, y from 6 to 9, height 60.
  const float* t = point(g, 4 * 5);
  EXPECT_EQ(std::vector<float>(t, t + 12), (std::vector<float>{2, 6, 60, 2, 9, 60, 4, 6, 60, 4, 9, 60}));
  std::set<std::pair<float, float>> base;
  for (int k = 24; k < g->npoints; k++) {
    EXPECT_EQ(point(g, k)[2], 0) << k;
    base.insert({point(g, k)[0], point(g, k)[1]});
  }
  EXPECT_EQ(base.size(), 10u);  // every outline corner once
  std::set<std::pair<int, int>> distinct;
  for (int l = 0; l < g->nll; l++) {
    const float *a = point(g, g->ll[2 * l]), *b = point(g, g->ll[2 * l + 1]);
    const int same = (a[0] == b[0]) + (a[1] == b[1]) + (a[2] == b[2]);
    const bool vertical = a[0] == b[0] && a[1] == b[1];
    EXPECT_TRUE(vertical || (a[2] == b[2] && same == 2)) << "line " << l;
    distinct.insert(std::minmax(g->ll[2 * l], g->ll[2 * l + 1]));
  }
  EXPECT_EQ(static_cast<int>(distinct.size()), g->nll);
}

TEST_F(GrobMakeTest, SurfaceGeometryAndLineOrder) {
  matrix("M_m", 2, 3, {1, 2, 3, 4, 5, 6});
  run("make grob M_m 2. 3. 10.\n");
  const S_VAGROB* g = grobNamed("g_M_m");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(floats(g->points, 18), (std::vector<float>{0, 0, 10, 0, 3, 20, 0, 6, 30, 2, 0, 40, 2, 3, 50, 2, 6, 60}));
  EXPECT_EQ(ints(g->ll, 14), (std::vector<int>{0, 1, 1, 2, 3, 4, 4, 5, 0, 3, 1, 4, 2, 5}));
}

TEST_F(GrobMakeTest, RulersOfWrongLengthAreReportedAndIgnored) {
  matrix("M_m", 2, 2, {1, 2, 3, 4});
  run("R_x = {5. 7.}\nR_y = {1. 2. 3.}\nR_3 = {0. 1. 2.}\n");
  struct Case {
    const char* args;
    const char* error;
    std::vector<float> xy;  // x and y of the four points
  };
  const Case kCases[] = {
      {"R_x R_y 3.", "[1941] R_Yruler disregarded; its length(3) differs from number of rows in matrix(2)",
       {5, 0, 5, 3, 7, 0, 7, 3}},
      {"R_3 3. 4.", "[1940] R_Xruler disregarded; its length(3) differs from number of columns in matrix(2)",
       {0, 0, 0, 4, 3, 0, 3, 4}},
      {"R_x R_x", nullptr, {5, 5, 5, 7, 7, 5, 7, 7}},
      {"2. 3.", nullptr, {0, 0, 0, 3, 2, 0, 2, 3}},
  };
  for (const Case& c : kCases) {
    run((std::string("make grob M_m ") + c.args + "\n").c_str());
    if (c.error) EXPECT_NE(reported.find(c.error), std::string::npos) << c.args << ": " << reported;
    else EXPECT_EQ(reported, "") << c.args;
    const S_VAGROB* g = grobNamed("g_M_m");
    ASSERT_NE(g, nullptr) << c.args;
    ASSERT_EQ(g->npoints, 4) << c.args;
    std::vector<float> xy;
    for (int k = 0; k < 4; k++) xy.push_back(point(g, k)[0]), xy.push_back(point(g, k)[1]);
    EXPECT_EQ(xy, c.xy) << c.args;
  }
  // Bars take rulers one longer than the matrix side.
  run("make grob M_m bar R_3 R_3\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(point(grobNamed("g_M_m"), 15)[0], 2);
  run("make grob M_m bar R_x\n");
  EXPECT_NE(reported.find("[1940]"), std::string::npos) << reported;
}

// The diagonal whose bending is smaller splits the cell; without points
// beyond the corners both bend 0 and b-c is taken.
TEST_F(GrobMakeTest, CellsSplitAlongTheLessBentDiagonal) {
  matrix("M_a", 2, 2, {0, 0, 0, 9});
  run("make grob M_a solid\n");
  EXPECT_EQ(ints(grobNamed("g_M_a")->tr, 6), (std::vector<int>{0, 2, 1, 1, 2, 3}));
  // In cell (0, 1) of a 3 x 3 grid only b-c has a point beyond (2, 0):
  // its height bends b-c, and the cell is split along a-d.
  matrix("M_b", 3, 3, {0, 0, 0, 0, 0, 0, 5, 0, 0});
  run("make grob M_b solid\n");
  const S_VAGROB* g = grobNamed("g_M_b");
  ASSERT_EQ(g->ntr, 8);
  EXPECT_EQ(ints(g->tr + 6, 6), (std::vector<int>{1, 4, 5, 2, 1, 5}));
  // A flat grid bends nowhere: every cell goes along b-c.
  matrix("M_c", 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  run("make grob M_c solid\n");
  EXPECT_EQ(ints(grobNamed("g_M_c")->tr + 6, 6), (std::vector<int>{1, 4, 2, 2, 4, 5}));
}

TEST_F(GrobMakeTest, ColoursFollowTheRainbowStyle) {
  matrix("M_two", 1, 2, {0, 2});
  matrix("M_flat", 1, 2, {3, 3});
  struct Case {
    const char* style;
    const char* matrix;
    std::vector<float> kr;
  };
  const Case kCases[] = {
      {"blue/white/red", "M_two", {0, 0, 1, 1, 0, 0}},
      {"black/white", "M_two", {0, 0, 0, 1, 1, 1}},
      {"blue/rainbow/red", "M_two", {0, 0, 1, 1, 0, 0}},
      {"white/rainbow/red", "M_two", {1, 1, 1, 1, 1 - 1.0f * 1.0f, 0}},
      {"blue/white/red", "M_flat", {1, 1, 1, 1, 1, 1}},  // t = 0 everywhere
      {"black/white", "M_flat", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : kCases) {
    run((std::string("PLOT.rainbowStyle = \"") + c.style + "\"\nmake grob " + c.matrix + " color name=\"g_k\"\n")
            .c_str());
    const S_VAGROB* g = grobNamed("g_k");
    ASSERT_NE(g, nullptr) << c.style << reported;
    ASSERT_NE(g->kr, nullptr) << c.style;
    std::vector<float> kr = floats(g->kr, 6);
    for (size_t k = 0; k < 6; k++) EXPECT_NEAR(kr[k], c.kr[k], 1e-3) << c.style << " " << c.matrix << " " << k;
  }
}

// ---- merging points

// A unit cube as a triangle soup: 12 triangles, 36 vertices, each with
// its face's normal.
struct Soup {
  std::vector<float> points, normals;
};

Soup cubeSoup() {
  Soup s;
  // Each face: its normal axis and sign; corners in the face's plane.
  for (int axis = 0; axis < 3; axis++)
    for (int side = 0; side < 2; side++) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
      for (const auto& c : corners) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = static_cast<float>(side);
        p[u] = static_cast<float>(c[0]);
        p[v] = static_cast<float>(c[1]);
        n[axis] = side ? 1.0f : -1.0f;
        s.points.insert(s.points.end(), p, p + 3);
        s.normals.insert(s.normals.end(), n, n + 3);
      }
    }
  return s;
}

TEST_F(GrobMakeTest, CubeSoupMergesByNormals) {
  const Soup cube = cubeSoup();
  std::vector<int> tr(36);
  for (int k = 0; k < 36; k++) tr[k] = k;
  // Without averaging: a face's corners merge (24 points) and every corner
  // links its three normals with two lines.
  S_VAGROB* g = grobVariable("g_cube");
  grobfixture::fill(g, cube.points, tr, {0, 1}, {}, cube.normals);
  testshell::drain(out);
  ASSERT_EQ(uniqueGrobPoints(0, g), 1);
  EXPECT_EQ(testshell::drain(out),
            " Info> packing vertices... sorted... done!\n Info> 12 redundant points removed in grob g_cube (36 to 24)\n");
  EXPECT_EQ(g->npoints, 24);
  EXPECT_EQ(g->ntr, 12);
  ASSERT_EQ(g->nll, 16);
  expectSound(g, "linkers");
  for (int l = 0; l < g->nll; l++) {
    const int a = g->ll[2 * l], b = g->ll[2 * l + 1];
    EXPECT_EQ(floats(point(g, a), 3), floats(point(g, b), 3)) << l;
    EXPECT_NE(floats(g->norm + 3 * a, 3), floats(g->norm + 3 * b, 3)) << l;
  }
  // The points keep the order of their first vertices.
  EXPECT_EQ(floats(g->points, 9), (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 1, 1}));
  // Averaging: 8 corners with unit normals pointing out of the cube; the
  // lines are mapped along.
  freeGrob(g);
  grobfixture::fill(g, cube.points, tr, {0, 35}, {}, cube.normals);
  ASSERT_EQ(uniqueGrobPoints(1, g), 1);
  EXPECT_EQ(g->npoints, 8);
  expectSound(g, "averaged");
  for (int k = 0; k < 8; k++) {
    const float *p = point(g, k), *n = g->norm + 3 * k;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-5) << k;
    for (int c = 0; c < 3; c++) EXPECT_GT(n[c] * (p[c] - 0.5f), 0) << k;
  }
  ASSERT_EQ(g->nll, 1);
  EXPECT_EQ(floats(point(g, g->ll[0]), 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(floats(point(g, g->ll[1]), 3), (std::vector<float>{0, 1, 1}));
}

// Coordinates are compared by their bytes: 0 and -0 stay two points;
// every run maps to its smallest old index; colours follow their points;
// lines with colour codes keep their codes.
TEST_F(GrobMakeTest, PointsAreComparedByTheirBytes) {
  S_VAGROB* g = grobVariable("g_b");
  grobfixture::fill(g, {1, 2, 3, 0.0f, 0, 0, 1, 2, 3, -0.0f, 0, 0, 1, 2, 3}, {4, 3, 1, 0, 1, 2}, {},
                    {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1});
  g->ll = static_cast<int*>(std::malloc(3 * sizeof(int)));
  g->ll[0] = 2, g->ll[1] = 3, g->ll[2] = 7;
  g->nll = 1;
  g->lineCodes = 1;
  ASSERT_EQ(uniqueGrobPoints(1, g), 1);
  EXPECT_EQ(g->npoints, 3);
  EXPECT_EQ(floats(g->points, 9), (std::vector<float>{1, 2, 3, 0, 0, 0, -0.0f, 0, 0}));
  EXPECT_TRUE(std::signbit(g->points[6]));
  EXPECT_EQ(floats(g->kr, 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(ints(g->tr, 6), (std::vector<int>{0, 2, 1, 0, 1, 0}));
  EXPECT_EQ(ints(g->ll, 3), (std::vector<int>{0, 2, 7}));
  // Nothing to merge, and an empty object.
  ASSERT_EQ(uniqueGrobPoints(0, g), 1);
  EXPECT_EQ(g->npoints, 3);
  EXPECT_EQ(ints(g->ll, 3), (std::vector<int>{0, 2, 7}));
  S_VAGROB* empty = grobVariable("g_e");
  ASSERT_EQ(uniqueGrobPoints(0, empty), 1);
  EXPECT_EQ(empty->npoints, 0);
}

// A soup large enough for the group table to grow several times: each
// triangle corner still names a point with its old coordinates.
TEST_F(GrobMakeTest, LargeSoupKeepsEveryCorner) {
  const int side = 60;
  std::vector<float> points, normals;
  for (int r = 0; r < side; r++)
    for (int c = 0; c < side; c++)
      for (const auto& d : {std::make_pair(0, 0), {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}) {
        const float x = 0.37f * (c + d.first), y = 0.11f * (r + d.second);
        points.insert(points.end(), {x, y, x * y});
        normals.insert(normals.end(), {0, 0, 1});
      }
  const int n = static_cast<int>(points.size() / 3);
  std::vector<int> tr(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) tr[static_cast<size_t>(k)] = k;
  for (int average : {0, 1}) {
    S_VAGROB* g = grobVariable("g_big");
    freeGrob(g);
    grobfixture::fill(g, points, tr, {}, {}, normals);
    ASSERT_EQ(uniqueGrobPoints(average, g), 1);
    EXPECT_EQ(g->npoints, (side + 1) * (side + 1)) << average;
    EXPECT_EQ(g->nll, 0) << average;
    for (int k = 0; k < n; k++)
      ASSERT_EQ(floats(point(g, g->tr[k]), 3), std::vector<float>(points.begin() + 3 * k, points.begin() + 3 * k + 3))
          << average << " corner " << k;
  }
}

// ---- skins

class SkinTest : public GrobMakeTest {
protected:
  // The cube soup as the surface builder leaves it in the shell.
  void cubeSkin(bool colours) {
    const Soup cube = cubeSoup();
    sh->coskvx = grobfixture::heapCopy(cube.points);
    sh->nrskvx = grobfixture::heapCopy(cube.normals);
    if (colours) {
      std::vector<float> kr;
      for (size_t k = 0; k < cube.points.size(); k++) kr.push_back(cube.points[k] * 0.5f);
      sh->krskvx = grobfixture::heapCopy(kr);
    }
    sh->nskvx = 36;
  }
  int skin(unsigned options, const char* name, int slot = 0) {
    testshell::drain(out);
    testing::internal::CaptureStderr();
    int r = mkGrobFromSkin(slot, options, 51, name);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
};

TEST_F(SkinTest, CubeSkinInEveryMode) {
  struct Case {
    unsigned options;
    int points, lines, triangles;
    bool normals;
  };
  const Case kCases[] = {
      {0, 24, 16, 12, true},
      {SKIN_SMOOTH, 8, 0, 12, true},
      {SKIN_NOSORT, 36, 0, 12, true},
      {SKIN_WIRE, 8, 18, 0, false},
  };
  for (const Case& c : kCases) {
    cubeSkin(true);
    ASSERT_EQ(skin(c.options | SKIN_DELETE, "g_cube"), 1) << c.options << reported;
    S_VAGROB* g = grobNamed("g_cube");
    ASSERT_NE(g, nullptr) << c.options;
    EXPECT_EQ(g->npoints, c.points) << c.options;
    EXPECT_EQ(g->nll, c.lines) << c.options;
    EXPECT_EQ(g->ntr, c.triangles) << c.options;
    EXPECT_EQ(g->norm != nullptr, c.normals) << c.options;
    EXPECT_EQ(g->transp, 51) << c.options;
    expectSound(g, "skin");
    // Colours stay with their points.
    for (int k = 0; k < g->npoints; k++)
      for (int i = 0; i < 3; i++) EXPECT_EQ(g->kr[3 * k + i], point(g, k)[i] * 0.5f) << c.options;
    EXPECT_EQ(sh->coskvx, nullptr);
    EXPECT_EQ(sh->nskvx, 0);
    EXPECT_EQ(sout(), "g_cube");
  }
  // The wire model: the 12 cube edges and the 6 face diagonals, once each.
  const S_VAGROB* g = grobNamed("g_cube");
  EXPECT_EQ(g->tr, nullptr);
  int diagonals = 0;
  for (int l = 0; l < g->nll; l++) {
    const float *a = point(g, g->ll[2 * l]), *b = point(g, g->ll[2 * l + 1]);
    const int differ = (a[0] != b[0]) + (a[1] != b[1]) + (a[2] != b[2]);
    EXPECT_TRUE(differ == 1 || differ == 2) << l;
    diagonals += differ == 2;
  }
  EXPECT_EQ(diagonals, 6);
  EXPECT_EQ(printed, " Info> packing vertices... sorted... done!\n"
                     " Info> skin grob \"g_cube\" created (wire model: 8 points, 18 lines)\n");
}

TEST_F(SkinTest, NamesAndMessages) {
  readUbiquitin();
  const int slot = 20;  // the default name comes from the slot's first molecule
  sh->slotLevel[slot] = LEVEL_ATOM;
  slcuob(slot);
  cubeSkin(false);
  ASSERT_EQ(skin(SKIN_NOSORT, nullptr, slot), 1) << reported;
  EXPECT_EQ(printed, " Info> skin grob \"g_1ubi_a\" created (solid model: 36 points, 0 lines, 12 triangles, 51 alpha)\n");
  EXPECT_EQ(sout(), "g_1ubi_a");
  // The name is made unique unless the old object is deleted first.
  cubeSkin(false);
  ASSERT_EQ(skin(SKIN_NOSORT, nullptr, slot), 1);
  EXPECT_NE(sout(), "g_1ubi_a");
  EXPECT_NE(grobNamed(sout().c_str()), nullptr);
  cubeSkin(false);
  ASSERT_EQ(skin(SKIN_NOSORT | SKIN_DELETE, nullptr, slot), 1);
  EXPECT_EQ(sout(), "g_1ubi_a");
  // An empty skin makes nothing.
  EXPECT_EQ(skin(0, "g_none"), 0);
  EXPECT_NE(reported.find("[1951] no surface produced. Empty selection?. Syntax:\n  make grob skin"), std::string::npos)
      << reported;
  EXPECT_EQ(grobNamed("g_none"), nullptr);
}

// The three forms build their skins: a wire skin of residues 1 to 10, a
// coloured accessible surface, and a clash skin of residues of one
// molecule, which has no surface.
TEST_F(SkinTest, SkinFormsBuildTheirSurfaces) {
  readUbiquitin();
  struct Case {
    const char* script;
    const char* printed;
    const char* reported;
  };
  const Case cases[] = {
      {"make grob skin a_1ubi.a/1:10 wire\n", "skin grob \"g_1ubi_a\" created (wire model:", ""},
      {"make grob surface color \"g_s\" 0.5\n", "skin grob \"g_s\" created (solid model:", ""},
      {"make grob clash a_1ubi.a/1 a_1ubi.a/2\n", "", "[1951] no surface produced. Empty selection?."},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_NE(printed.find(c.printed), std::string::npos) << c.script << printed;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << reported;
  }
  ASSERT_NE(grobNamed("g_s"), nullptr);
  EXPECT_GT(grobNamed("g_s")->npoints, 1000);
  EXPECT_EQ(sh->coskvx, nullptr);
}

}  // namespace grobmake_test
