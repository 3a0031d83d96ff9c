// Tests of the compress command: the decimation of triangle meshes (flat
// grids kept or reduced with a fixed border, strips, fans too large to
// relink, diagonal flips), the order repair udsotr, and the command's
// other forms and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/commands/compresscmd.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace compress_test {

using grobfixture::fill;
using grobfixture::ints;

class CompressTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 0);
  }
};

// An n x n grid of unit squares in the plane z = 0, each cut by the
// diagonal from its lower left corner into two triangles of the same
// orientation.
void grid(int n, std::vector<float>* points, std::vector<int>* tr) {
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) points->insert(points->end(), {static_cast<float>(i), static_cast<float>(j), 0});
  auto at = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++)
      tr->insert(tr->end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
}

using Point = std::pair<float, float>;

// What a planar mesh must keep: its indexes within the points, distinct
// corners, every point used, no edge in more than two triangles, a disc
// (V - E + F = 1) and its signed area.
struct MeshFacts {
  bool indexesValid = true, cornersDistinct = true, allPointsUsed = true, edgesManifold = true;
  long long euler = 0;
  double area = 0;
  std::set<Point> border;  // points on the outline of the n x n square
};

MeshFacts factsOf(const S_VAGROB* g, int n) {
  MeshFacts f;
  std::map<std::pair<int, int>, int> edges;
  std::vector<int> used(static_cast<size_t>(g->npoints), 0);
  for (int t = 0; t < g->ntr; t++) {
    const int* v = g->tr + 3 * t;
    for (int c = 0; c < 3; c++)
      if (v[c] < 0 || v[c] >= g->npoints) f.indexesValid = false;
    if (!f.indexesValid) return f;
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) f.cornersDistinct = false;
    for (int c = 0; c < 3; c++) {
      used[static_cast<size_t>(v[c])] = 1;
      int a = v[c], b = v[(c + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}]++;
    }
    const float* p = g->points;
    double ux = p[3 * v[1]] - p[3 * v[0]], uy = p[3 * v[1] + 1] - p[3 * v[0] + 1];
    double wx = p[3 * v[2]] - p[3 * v[0]], wy = p[3 * v[2] + 1] - p[3 * v[0] + 1];
    f.area += 0.5 * (ux * wy - uy * wx);
  }
  for (const auto& e : edges)
    if (e.second > 2) f.edgesManifold = false;
  f.allPointsUsed = std::all_of(used.begin(), used.end(), [](int u) { return u != 0; });
  f.euler = static_cast<long long>(g->npoints) - static_cast<long long>(edges.size()) + g->ntr;
  for (int i = 0; i < g->npoints; i++) {
    float x = g->points[3 * i], y = g->points[3 * i + 1];
    if (x == 0 || y == 0 || x == static_cast<float>(n) || y == static_cast<float>(n)) f.border.insert({x, y});
  }
  return f;
}

TEST_F(CompressTest, AFlatGridKeepsOrLosesTrianglesWithItsBorderFixed) {
  const int n = 8;
  std::vector<float> points;
  std::vector<int> tr;
  grid(n, &points, &tr);
  fill(grobVariable("g"), points, tr, {0, 1, 1, 2});
  const MeshFacts before = factsOf(grobNamed("g"), n);
  ASSERT_EQ(before.border.size(), 4u * n);

  // No edge is as short as 0.5: the triangles stay, the lines go.
  run("compress g 0.5\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> Grob g compressed from 128 to 128 triangles (min.edge=0.5)\n");
  S_VAGROB* g = grobNamed("g");
  EXPECT_EQ(ints(g->tr, 3LL * g->ntr), tr);
  EXPECT_EQ(g->npoints, (n + 1) * (n + 1));
  EXPECT_EQ(g->nll, 0);
  EXPECT_EQ(integer("i_out"), (n + 1) * (n + 1));
  EXPECT_EQ(settingReal("r_out", -1), 128);
  EXPECT_NE(g->display[0] & GROB_RECOMPILE, 0u);

  // Unit edges go at 1.5; the outline stays where it was.
  run("compress g 1.5\n");
  EXPECT_EQ(reported, "");
  g = grobNamed("g");
  EXPECT_LT(g->ntr, 128);
  EXPECT_EQ(printed, " Info> Grob g compressed from 128 to " + std::to_string(g->ntr) + " triangles (min.edge=1.5)\n");
  EXPECT_EQ(integer("i_out"), g->npoints);
  EXPECT_EQ(settingReal("r_out", -1), g->ntr);
  const MeshFacts after = factsOf(g, n);
  ASSERT_TRUE(after.indexesValid);
  EXPECT_TRUE(after.cornersDistinct);
  EXPECT_TRUE(after.allPointsUsed);
  EXPECT_TRUE(after.edgesManifold);
  EXPECT_EQ(after.euler, 1);
  EXPECT_NEAR(after.area, n * n, 1e-6);
  EXPECT_EQ(after.border, before.border);
}

TEST_F(CompressTest, LargerGridsStayDiscsWithTheirOutline) {
  for (int n : {3, 20, 45}) {
    std::vector<float> points;
    std::vector<int> tr;
    grid(n, &points, &tr);
    S_VAGROB* g = grobVariable("g");
    freeGrob(g);
    fill(g, points, tr);
    const MeshFacts before = factsOf(g, n);
    for (const char* command : {"compress g 1.5\n", "compress g 2.5\n"}) {
      run(command);
      g = grobNamed("g");
      const MeshFacts after = factsOf(g, n);
      ASSERT_TRUE(after.indexesValid) << n << " " << command;
      EXPECT_TRUE(after.cornersDistinct) << n << " " << command;
      EXPECT_TRUE(after.allPointsUsed) << n << " " << command;
      EXPECT_TRUE(after.edgesManifold) << n << " " << command;
      EXPECT_EQ(after.euler, 1) << n << " " << command;
      EXPECT_NEAR(after.area, n * n, 1e-3) << n << " " << command;
      EXPECT_EQ(after.border, before.border) << n << " " << command;
    }
    EXPECT_LT(g->ntr, 2 * n * n) << n;
  }
}

TEST_F(CompressTest, NormalsAndColoursFollowTheMergedPoints) {
  // A 3 x 3 grid with a colour ramp: a point that moves to a midpoint takes
  // the mean colour of the two and the normalised sum of their normals
  // (a point may move more than once).
  std::vector<float> points;
  std::vector<int> tr;
  grid(3, &points, &tr);
  std::vector<float> norm, kr;
  for (int i = 0; i < 16; i++) {
    norm.insert(norm.end(), {0, 0, 2});
    kr.insert(kr.end(), {static_cast<float>(i), 0, 1});
  }
  fill(grobVariable("g"), points, tr, {}, kr, norm);
  run("compress g 1.5\n");
  S_VAGROB* g = grobNamed("g");
  ASSERT_LT(g->npoints, 16);
  ASSERT_NE(g->norm, nullptr);
  ASSERT_NE(g->kr, nullptr);
  bool moved = false;
  for (int i = 0; i < g->npoints; i++) {
    const float x = g->points[3 * i], y = g->points[3 * i + 1];
    const bool onGrid = x == std::floor(x) && y == std::floor(y);
    const float red = g->kr[3 * i];
    // A point kept in place keeps its own colour and normal.
    if (onGrid && red == x + 4 * y) {
      EXPECT_FLOAT_EQ(g->norm[3 * i + 2], 2) << i;
      continue;
    }
    moved = true;
    EXPECT_FLOAT_EQ(g->norm[3 * i + 2], 1) << i;
    EXPECT_TRUE(red >= 0 && red <= 15) << red;
    EXPECT_FLOAT_EQ(g->kr[3 * i + 2], 1) << i;
  }
  EXPECT_TRUE(moved);
  const MeshFacts f = factsOf(g, 3);
  EXPECT_EQ(f.border.size(), 12u);
  EXPECT_NEAR(f.area, 9, 1e-6);
}

TEST_F(CompressTest, StripsAndObjectsWithoutTrianglesStay) {
  // An open strip: every shortest edge joins two border points.
  std::vector<float> strip;
  std::vector<int> str;
  for (int i = 0; i <= 5; i++) strip.insert(strip.end(), {static_cast<float>(i), 0, 0, static_cast<float>(i), 1, 0});
  for (int i = 0; i < 5; i++) str.insert(str.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 1});
  fill(grobVariable("s"), strip, str);
  run("compress s 1.5\n");
  EXPECT_EQ(printed, " Info> Grob s compressed from 10 to 10 triangles (min.edge=1.5)\n");
  EXPECT_EQ(ints(grobNamed("s")->tr, 30), str);

  fill(grobVariable("w"), {0, 0, 0, 1, 0, 0}, {}, {0, 1});
  run("compress w 1.5\n");
  EXPECT_EQ(printed, " Info> can not compress 'w'. It does not have trianges\n");
  EXPECT_EQ(grobNamed("w")->nll, 1);
}

// A wheel of n triangles around point 0 with a ring outside it, so that
// every wheel triangle has three neighbours; spoke 0 is the shortest edge
// of the mesh, the one edge the compression may take.
void wheel(int n, std::vector<float>* points, std::vector<int>* tr, float shift = 0) {
  const int base = static_cast<int>(points->size() / 3);
  points->insert(points->end(), {shift, 0, 0});
  for (int ring = 0; ring < 2; ring++)
    for (int i = 0; i < n; i++) {
      double angle = 2 * M_PI * i / n, r = ring ? 4.0 : i == 0 ? 0.5 : 1.0;
      points->insert(points->end(), {shift + static_cast<float>(r * std::cos(angle)),
                                     static_cast<float>(r * std::sin(angle)), i % 2 ? 1.f : -1.f});
    }
  auto rim = [n, base](int i) { return base + 1 + (i % n); };
  auto out = [n, base](int i) { return base + 1 + n + (i % n); };
  for (int i = 0; i < n; i++) tr->insert(tr->end(), {base, rim(i), rim(i + 1)});
  for (int i = 0; i < n; i++) tr->insert(tr->end(), {rim(i), out(i), rim(i + 1), rim(i + 1), out(i), out(i + 1)});
}

TEST_F(CompressTest, AFanOfMoreThanFiftyTrianglesRefusesTheCollapse) {
  struct Case {
    std::vector<int> wheels;  // triangles round the centre of each
    bool warned;
    int kept;  // leading triangles left as they were
  };
  const Case kCases[] = {
      {{20}, false, 0},
      {{60}, true, 180},
      // The refused wheel comes first; the compression goes on to the next.
      {{60, 20}, true, 180},
  };
  setLogical("l_warn", 1);
  for (const Case& c : kCases) {
    std::vector<float> points;
    std::vector<int> tr;
    float shift = 0;
    for (int n : c.wheels) wheel(n, &points, &tr, shift), shift += 20;
    const std::string what = std::to_string(c.wheels.size()) + " wheels, first " + std::to_string(c.wheels[0]);
    S_VAGROB* g = grobVariable("g");
    freeGrob(g);
    fill(g, points, tr);
    run("compress g 1.2\n");
    g = grobNamed("g");
    EXPECT_EQ(reported.find("too many") != std::string::npos, c.warned) << what << " " << reported;
    if (c.warned) {
      EXPECT_NE(reported.find("too many neighboring triangles (50)\n"), std::string::npos) << reported;
    }
    // A wheel of at most 50 loses triangles; the refused one stays as it was.
    EXPECT_EQ(g->ntr < static_cast<int>(tr.size() / 3), c.wheels.back() <= 50) << what;
    ASSERT_GE(g->ntr, c.kept) << what;
    EXPECT_EQ(ints(g->tr, 3LL * c.kept), std::vector<int>(tr.begin(), tr.begin() + 3 * c.kept)) << what;
    for (int t = 0; t < g->ntr; t++)
      for (int k = 0; k < 3; k++) ASSERT_LT(g->tr[3 * t + k], g->npoints) << what;
  }
}

TEST_F(CompressTest, SmoothFlipsADiagonalToTheSmallerArea) {
  // A ridge along AB between two points C and D close together above it:
  // the diagonal CD gives much less area.
  fill(grobVariable("g"), {-1, 0, 0, 1, 0, 0, 0, 0.2f, 2, 0, -0.2f, 2}, {0, 1, 2, 1, 0, 3});
  run("compress g 0.1 smooth\n");
  EXPECT_NE(printed.find(" Info> 1 triangle pairs flipped\n"), std::string::npos) << printed;
  S_VAGROB* g = grobNamed("g");
  ASSERT_EQ(g->ntr, 2);
  // Both triangles now hold C and D, each with one of A and B.
  auto z = [g](int p) { return g->points[3 * p + 2]; };
  for (int t = 0; t < 2; t++) {
    int high = 0;
    for (int k = 0; k < 3; k++) high += z(g->tr[3 * t + k]) == 2;
    EXPECT_EQ(high, 2) << t;
  }
}

TEST_F(CompressTest, MinimalEdgeMustBePositive) {
  fill(grobVariable("g"), {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 1});
  for (const char* command : {"compress g 0.\n", "compress g -1.\n"}) {
    run(command);
    EXPECT_NE(reported.find("[1063] minimal edge length should be positive"), std::string::npos) << command;
    EXPECT_EQ(grobNamed("g")->nll, 1) << command;
  }
}

TEST_F(CompressTest, TheGrobFormTakesAllOrTheSelectedObjects) {
  fill(grobVariable("g"), {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 1});
  run("compress grob select 1.5\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(grobNamed("g")->nll, 1);
  run("compress grob 1.5\n");
  EXPECT_EQ(printed, " Info> Grob g compressed from 1 to 1 triangles (min.edge=1.5)\n");
  EXPECT_EQ(grobNamed("g")->nll, 0);
}

TEST_F(CompressTest, OtherFormsAndMessages) {
  const char kSyntax[] =
      "Syntax:\n  compress stack [fast] [<i1> [<i2>]] [<r_enerDiff>]\n"
      "  compress {grob [select] | <grob1> <grob2> ..} [ r_minEdge (0.5)]\n"
      "  compress binary  <s_vkb_file> [ filename=<s_new_vkb_file> | delete ]\n";
  run("compress help\n");
  EXPECT_EQ(printed, std::string(kSyntax) + "\n");
  run("compress stack help\n");
  EXPECT_EQ(printed, "Syntax:\n  compress stack [fast] [<i1> [<i2>]] [<r_enerDiff>]\n\n");
  run("compress stack\n");
  EXPECT_NE(reported.find("[2764]"), std::string::npos) << reported;
  run("compress 5\n");
  EXPECT_NE(reported.find(std::string("[1025] can not compress that. ") + "Syntax:\n  compress stack"),
            std::string::npos)
      << reported;
  // The compressed PDB database is not kept: the pdb form says so, with or
  // without fast before it.
  for (const char* line : {"compress pdb\n", "compress fast pdb\n"}) {
    run(line);
    EXPECT_EQ(printed, "") << line;
    EXPECT_NE(reported.find(" Error> [2930] compress pdb: not active"), std::string::npos) << line << reported;
  }
}

TEST_F(CompressTest, ATableTakesTheLengthOfItsLongestColumn) {
  S_VATB* t = csvTable("t", "a,b\n1,x\n2,y\n3,z\n");
  ASSERT_NE(t, nullptr);
  t->nRow = 1;
  run("compress t\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->nRow, 3);
}

TEST(Udsotr, AChangedKeyMovesToItsSortedPlace) {
  struct Case {
    int position;
    float key;
  };
  const Case kCases[] = {
      {0, 10}, {0, 2.5f}, {0, 0}, {5, -1}, {5, 2.5f}, {5, 9}, {2, 3}, {2, 4.5f}, {3, 1}, {2, 2}, {4, 4},
  };
  for (const Case& c : kCases) {
    std::vector<float> key = {5, 1, 3, 2, 4, 6};
    std::vector<int> order = {1, 3, 2, 4, 0, 5};  // ascending by key
    const int moved = order[static_cast<size_t>(c.position)];
    key[static_cast<size_t>(moved)] = c.key;
    udsotr(order.data(), 6, c.position, key.data());
    for (size_t i = 1; i < order.size(); i++)
      EXPECT_LE(key[static_cast<size_t>(order[i - 1])], key[static_cast<size_t>(order[i])])
          << c.position << " " << c.key;
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5})) << c.position << " " << c.key;
  }
  int one[] = {0};
  float k[] = {7};
  udsotr(one, 1, 0, k);
  EXPECT_EQ(one[0], 0);
}

}  // namespace compress_test
