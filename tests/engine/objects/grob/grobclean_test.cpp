// Tests of the clean-up of graphics objects (merged points, oriented
// triangles through the fix command, points per leaf), of permutations
// applied along their cycles, of unique face vertices, and of the build
// and clear grob tree commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobclean.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace grobclean_test {

using namespace grobfixture;

class GrobCleanTest : public testscript::ScriptTest {
protected:
};

TEST_F(GrobCleanTest, PointsCloserThanTheToleranceMerge) {
  struct Case {
    const char* what;
    std::vector<float> points, kr;
    std::vector<int> tr;
    int npoints;
    std::vector<int> merged;
  };
  const Case kCases[] = {
      {"a run of near points merges, 0.0002 stays apart",
       {0, 0, 0, 0.00004f, 0, 0, 0.00008f, 0, 0, 0.0002f, 0, 0},
       {},
       {0, 1, 3, 2, 3, 0},
       2,
       {0, 0, 1, 0, 1, 0}},
      {"coincident points of different colours stay apart",
       {1, 1, 1, 1, 1, 1},
       {1, 0, 0, 0, 1, 0},
       {0, 1, 1},
       2,
       {1, 0, 0}},
      {"a triangle with two merged corners is kept",
       {0, 0, 0, 1, 0, 0, 1, 0, 0},
       {},
       {0, 1, 2},
       2,
       {0, 1, 1}},
  };
  for (const Case& c : kCases) {
    S_VAGROB* g = grobVariable("g1");
    freeGrob(g);
    fill(g, c.points, c.tr, {}, c.kr);
    ASSERT_TRUE(sortUniquePoints(g, false)) << c.what;
    EXPECT_EQ(g->npoints, c.npoints) << c.what;
    EXPECT_EQ(ints(g->tr, 3LL * g->ntr), c.merged) << c.what;
    EXPECT_EQ(g->kr != nullptr, !c.kr.empty()) << c.what;
  }
  // The survivors are in sorted order, with their colours.
  S_VAGROB* g = grobVariable("g1");
  freeGrob(g);
  fill(g, {2, 0, 0, 1, 0, 0, 1, 0, 0}, {0, 1, 2}, {2, 1}, {0, 0, 1, 0.5f, 0, 0, 0.5f, 0, 0});
  ASSERT_TRUE(sortUniquePoints(g, false));
  EXPECT_EQ(floats(g->points, 6), (std::vector<float>{1, 0, 0, 2, 0, 0}));
  EXPECT_EQ(floats(g->kr, 6), (std::vector<float>{0.5f, 0, 0, 0, 0, 1}));
  EXPECT_EQ(ints(g->ll, 2), (std::vector<int>{0, 0}));
  // Lines with colour codes: the indices follow the points, the codes
  // (which would name points) stay.
  freeGrob(g);
  fill(g, {2, 0, 0, 1, 0, 0, 1, 0, 0}, {}, {0, 1, 2, 0});
  codeLines(g, {2, 1});
  ASSERT_TRUE(sortUniquePoints(g, false));
  EXPECT_EQ(ints(g->ll, 6), (std::vector<int>{1, 0, 2, 0, 1, 1}));
}

TEST_F(GrobCleanTest, FixOrientsTrianglesOverSharedEdges) {
  struct Case {
    std::vector<float> points;
    std::vector<int> tr, fixed;
    const char* printed;
  };
  const std::vector<float> four = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 0, 1};
  const std::vector<float> three = {0, 0, 0, 1, 0, 0, 2, 1, 0};
  const Case kCases[] = {
      {four, {0, 1, 2, 0, 1, 3}, {0, 1, 2, 0, 3, 1},
       " Info> 0 redundant points removed.\n Info> 1 triangles reversed.\n"},
      {three, {0, 1, 2, 0, 1, 2}, {0, 1, 2, 0, 2, 1},
       " Info> 0 redundant points removed.\n Info> 1 duplicate triangles found.\n Info> 1 triangles reversed.\n"},
      {three, {0, 1, 2, 0, 2, 1}, {0, 1, 2, 0, 2, 1},
       " Info> 0 redundant points removed.\n Info> 1 duplicate triangles found.\n"},
      {four, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}, " Info> 0 redundant points removed.\n"},
      {three, {}, {}, " Info> 0 redundant points removed.\n Info> points 0,1,2 are not used.\n"},
  };
  for (const Case& c : kCases) {
    S_VAGROB* g = grobVariable("g1");
    freeGrob(g);
    fill(g, c.points, c.tr);
    run("fix g1\n");
    g = grobNamed("g1");
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(ints(g->tr, 3LL * g->ntr), c.fixed) << c.printed;
  }
}

TEST_F(GrobCleanTest, ACountWithoutPointsIsNoWork) {
  // The binary form keeps a point count without its array; nothing may be
  // sized by it.
  S_VAGROB* g = grobVariable("g1");
  g->npoints = 700000000;
  EXPECT_EQ(fixGrobNormals(g), 1);
  VekGrob h(g);
  EXPECT_FALSE(h.arrangePointsByGroupedTriangles());
  EXPECT_FALSE(h.buildGraphFromKr());
}

TEST_F(GrobCleanTest, CycleChainsApplyPermutationsInPlace) {
  std::vector<std::vector<int>> perms = {{0, 2, 1}, {1, 2, 0}, {2, 0, 1, 3}, {0, 1, 2},
                                         {3, 2, 1, 0}, {1, 0, 3, 2}, {0}, {4, 0, 1, 2, 3, 5}};
  std::vector<int> big(1000);
  std::iota(big.begin(), big.end(), 0);
  std::shuffle(big.begin(), big.end(), std::mt19937(7));
  perms.push_back(big);
  for (const std::vector<int>& p : perms) {
    int n = static_cast<int>(p.size());
    std::vector<int> chain = p;
    makeCyclesArray(n, chain.data());
    // Two ints per element, as a triangle has three.
    std::vector<int> e(2 * n), want(2 * n);
    for (int i = 0; i < n; i++) e[2 * i] = 10 * i, e[2 * i + 1] = 10 * i + 1;
    for (int k = 0; k < n; k++) want[2 * k] = e[2 * p[k]], want[2 * k + 1] = e[2 * p[k] + 1];
    applyCycles(n, chain.data(), e.data(), 2);
    EXPECT_EQ(e, want) << "permutation of " << n;
  }
  // Swapping the last two: position 0 stays, yet the chain reaches the
  // cycle.
  std::vector<int> chain = {0, 2, 1};
  makeCyclesArray(3, chain.data());
  int e[3] = {5, 6, 7};
  applyCycles(3, chain.data(), e, 1);
  EXPECT_EQ(std::vector<int>(e, e + 3), (std::vector<int>{5, 7, 6}));
}

TEST_F(GrobCleanTest, LeavesGetContiguousPoints) {
  S_VAGROB* g = grobVariable("g1");
  fill(g, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 9, 9, 9}, {0, 1, 2, 2, 3, 1}, {0, 4});
  GrobGraph* graph = demandGrobGraph(g, false);
  GrobNode& a = graph->addGroup("a");
  a.firstTr = 0, a.ntr = 1;
  GrobNode& b = graph->addGroup("b");
  b.firstTr = 1, b.ntr = 1;
  VekGrob h(g);
  ASSERT_TRUE(h.arrangePointsByGroupedTriangles());
  // Points 1 and 2 belong to both leaves and are copied into each; point 4
  // served only a line segment, which is dropped.
  EXPECT_EQ(g->npoints, 6);
  EXPECT_EQ(g->ll, nullptr);
  EXPECT_EQ(ints(g->tr, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(floats(g->points, 18), (std::vector<float>{0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 3, 0, 0, 1, 0, 0}));
  EXPECT_EQ(graph->nodes[1].firstPoint, 3);
  EXPECT_EQ(graph->nodes[1].npoints, 3);
}

TEST_F(GrobCleanTest, UniqueVerticesOfFaces) {
  const float positions[] = {0, 0, 0, 1, 1, 1};
  const float normals[] = {0, 0, 1};
  const float textures[] = {0.5f, 0.25f, 0, 0.75f, 1, 0};
  KivUniqueIndex<GrobVertex> index;
  GrobVertex v;
  v.position = 1, v.normal = 0, v.texture = 1;
  EXPECT_EQ(index.add(v), 0);
  v.position = 0, v.texture = 0;
  EXPECT_EQ(index.add(v), 1);
  v.texture = 1;  // the same key: the texture index takes no part
  EXPECT_EQ(index.add(v), 1);
  VertexOrderer o(positions, 2, normals, 1, textures, 2);
  ASSERT_TRUE(o.orderBy(index));
  EXPECT_EQ(std::vector<float>(o.positions.begin(), o.positions.end()), (std::vector<float>{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(std::vector<float>(o.textures.begin(), o.textures.end()),
            (std::vector<float>{0.75f, 1, 0.5f, 0.25f}));
  EXPECT_TRUE(o.allTextured);
  v.position = 1, v.normal = 0, v.texture = -1;
  KivUniqueIndex<GrobVertex> bare;
  bare.add(v);
  VertexOrderer p(positions, 2, normals, 1, textures, 2);
  ASSERT_TRUE(p.orderBy(bare));
  EXPECT_FALSE(p.allTextured);
  v.position = 2;  // past the positions
  KivUniqueIndex<GrobVertex> bad;
  bad.add(v);
  VertexOrderer q(positions, 2, nullptr, 0, nullptr, 0);
  EXPECT_FALSE(q.orderBy(bad));
}

TEST_F(GrobCleanTest, TreeCommands) {
  // Points 0-2 red, 3 blue, 4-5 green; the triangles' colours are blue,
  // red, green, red.
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0};
  const std::vector<float> colours = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0};
  S_VAGROB* g = grobVariable("g1");
  fill(g, points, {3, 3, 3, 0, 1, 2, 4, 5, 4, 2, 1, 0}, {0, 1}, colours);
  run("build grob tree g1\n");
  EXPECT_EQ(reported, "");
  g = grobNamed("g1");
  ASSERT_NE(g->graph, nullptr);
  ASSERT_EQ(nofMaterials(g), 3);
  // Materials in ascending packed order: blue, green, red.
  EXPECT_EQ(g->mtllib->materials[0].name, KivString("k0000FF"));
  EXPECT_EQ(g->mtllib->materials[1].name, KivString("k00FF00"));
  EXPECT_EQ(g->mtllib->materials[2].name, KivString("kFF0000"));
  const GVector<GrobNode>& nodes = g->graph->nodes;
  ASSERT_EQ(nodes.size(), 3);
  EXPECT_EQ(nodes[0].name, KivString("node1"));
  EXPECT_EQ(nodes[2].name, KivString("node3"));
  EXPECT_EQ(nodes[2].firstTr, 2);
  EXPECT_EQ(nodes[2].ntr, 2);
  EXPECT_EQ(nodes[2].npoints, 3);  // the two red triangles share their points
  EXPECT_EQ(g->npoints, 6);
  EXPECT_EQ(g->ll, nullptr);
  EXPECT_TRUE(g->flags & VA_MODIFIED);
  // Each leaf's triangles name only its own points, which keep their colour.
  for (int k = 0; k < 3; k++) {
    const GrobNode& n = nodes[k];
    for (int c = 3 * n.firstTr; c < 3 * (n.firstTr + n.ntr); c++) {
      int p = g->tr[c];
      EXPECT_TRUE(p >= n.firstPoint && p < n.firstPoint + n.npoints) << "leaf " << k;
    }
  }
  EXPECT_EQ(floats(g->kr + 3 * nodes[0].firstPoint, 3), (std::vector<float>{0, 0, 1}));

  // A second build leaves the hierarchy alone; with l_warn off it is quiet.
  run("build grob tree g1\n");
  EXPECT_NE(reported.find(" Warning> grob g1 already has hierarchy."), std::string::npos) << reported;
  setLogical("l_warn", 0);
  run("build grob tree g1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "");

  run("clear grob tree g1\n");
  g = grobNamed("g1");
  EXPECT_EQ(printed, " Info> hierarchy and material information removed from the grob g1\n");
  EXPECT_EQ(g->graph, nullptr);
  EXPECT_EQ(g->mtllib, nullptr);
  g->flags &= ~VA_MODIFIED;
  run("clear grob tree g1\n");  // nothing left to remove
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(grobNamed("g1")->flags & VA_MODIFIED);

  // Without per-point colours: one material of the solid colour.
  S_VAGROB* plain = grobVariable("g2");
  fill(plain, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 2, 1, 0});
  run("build grob tree g2\n");
  plain = grobNamed("g2");
  EXPECT_EQ(nofMaterials(plain), 1);
  ASSERT_NE(plain->graph, nullptr);
  EXPECT_EQ(plain->graph->nodes.size(), 1);
  EXPECT_EQ(plain->graph->nodes[0].ntr, 2);

  // An object without triangles cannot be split.
  S_VAGROB* bare = grobVariable("g3");
  fill(bare, {0, 0, 0}, {});
  run("build grob tree g3\n");
  EXPECT_NE(reported.find("problems splitting grob g3 by used colors"), std::string::npos) << reported;
}

TEST_F(GrobCleanTest, TreeCommandSyntax) {
  grobVariable("g1");
  const testscript::Script kScripts[] = {
      {"clear grob tree\n", "", "grob not specified. Syntax:\n clear grob tree <g_grob>\n"},
      {"clear grob g1\n", "", "wrong arguments. Syntax:\n clear grob tree <g_grob>\n"},
      {"build grob tree\n", "", "grob not specified. Syntax:\n build grob tree <g_grob>\n"},
      {"build grob g1\n", "", "wrong arguments. Syntax:\n build grob tree <g_grob>\n"},
  };
  CHECK_SCRIPTS(kScripts);
}

TEST_F(GrobCleanTest, ColoursDifferingInAlphaMakeSeparateMaterials) {
  S_VAGROB* g = grobVariable("g1");
  fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 1});
  GVector<KivColor> f;
  f.append(KivColor(0xFFFF0000u));
  f.append(KivColor(0x40FF0000u));
  VekGrob h(g);
  ASSERT_TRUE(h.buildGraphFromFaceColors(f));
  ASSERT_EQ(nofMaterials(g), 2);
  EXPECT_EQ(g->mtllib->materials[0].diffuse.rgba(), 0x40FF0000u);  // the opaque one sorts last
  EXPECT_EQ(ints(g->tr, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(h.buildGraphFromFaceColors(GVector<KivColor>(3)));  // not one colour per triangle
}

}  // namespace grobclean_test
