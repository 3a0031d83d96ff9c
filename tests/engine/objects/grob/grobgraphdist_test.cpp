// Graph measures of graphics objects: connection matrices and path lengths
// of small graphs given in full, the two distance modes against each other
// on a larger random graph, and the refusals of sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/values/umatrix.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraphdist.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace grobgraphdist_test {

using grobfixture::fill;

const int X = GROB_NO_PATH;

std::vector<int> elements(const UMatrix<int>& m) {
  std::vector<int> v;
  for (int i = 0; i < m.rows(); i++)
    for (int k = 0; k < m.cols(); k++) v.push_back(m.at(i, k));
  return v;
}

class GrobGraphDistTest : public testscript::ScriptTest {
protected:
  // A graphics object of n points (on a line) and the segments.
  S_VAGROB* graph(int n, const std::vector<int>& ll) {
    S_VAGROB* g = grobVariable("g1");
    freeGrob(g);
    std::vector<float> points;
    for (int i = 0; i < n; i++) points.insert(points.end(), {static_cast<float>(i), 0, 0});
    fill(g, points, {}, ll);
    return g;
  }
};

TEST_F(GrobGraphDistTest, SmallGraphs) {
  const struct Case {
    const char* what;
    int n;
    std::vector<int> ll;
    std::vector<int> incidence, grid, wire;  // wire with the limit 1000000 (W)
  } cases[] = {
#define W 1000000
      {"path of four", 4, {0, 1, 1, 2, 2, 3},
       {X, 1, X, X, 1, X, 1, X, X, 1, X, 1, X, X, 1, X},
       {0, 1, 2, 3, 1, 0, 1, 2, 2, 1, 0, 1, 3, 2, 1, 0},
       {0, 1, 2, 3, 1, 0, 1, 2, 2, 1, 0, 1, 3, 2, 1, 0}},
      {"cycle of five", 5, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0},
       {X, 1, X, X, 1, 1, X, 1, X, X, X, 1, X, 1, X, X, X, 1, X, 1, 1, X, X, 1, X},
       {0, 1, 2, 2, 1, 1, 0, 1, 2, 2, 2, 1, 0, 1, 2, 2, 2, 1, 0, 1, 1, 2, 2, 1, 0},
       {0, 1, 2, 2, 1, 1, 0, 1, 2, 2, 2, 1, 0, 1, 2, 2, 2, 1, 0, 1, 1, 2, 2, 1, 0}},
      {"disconnected pair", 2, {}, {X, X, X, X}, {0, X, X, 0}, {0, W, W, 0}},
      {"two pieces", 4, {0, 1, 3, 2},
       {X, 1, X, X, 1, X, X, X, X, X, X, 1, X, X, 1, X},
       {0, 1, X, X, 1, 0, X, X, X, X, 0, 1, X, X, 1, 0},
       {0, 1, W, W, 1, 0, W, W, W, W, 0, 1, W, W, 1, 0}},
      // A segment twice counts once; one from a point to itself marks the
      // diagonal of the connection matrix only.
      {"repeated segment and loop", 3, {0, 1, 1, 0, 0, 1, 2, 2},
       {X, 1, X, 1, X, X, X, X, 1},
       {0, 1, X, 1, 0, X, X, X, 0},
       {0, 1, W, 1, 0, W, W, W, 0}},
      // A segment naming a point the object lacks is left out.
      {"segment out of range", 3, {0, 1, 1, 3, -1, 2},
       {X, 1, X, 1, X, X, X, X, X},
       {0, 1, X, 1, 0, X, X, X, 0},
       {0, 1, W, 1, 0, W, W, W, 0}},
#undef W
  };
  for (const Case& c : cases) {
    S_VAGROB* g = graph(c.n, c.ll);
    EXPECT_EQ(elements(grobIncidenceMatrix(g)), c.incidence) << c.what;
    EXPECT_EQ(elements(grobGraphDistances(g, 1000000, true)), c.grid) << c.what;
    EXPECT_EQ(elements(grobGraphDistances(g, 1000000, false)), c.wire) << c.what;
  }
}

// Lines carrying a colour code take three ints each: the code is no point.
TEST_F(GrobGraphDistTest, LinesWithColourCodes) {
  S_VAGROB* g = graph(3, {0, 1, 2, 1, 2, 0});
  g->lineCodes = 1;
  g->nll = 2;
  EXPECT_EQ(elements(grobGraphDistances(g, 9, false)), (std::vector<int>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
  EXPECT_EQ(elements(grobIncidenceMatrix(g)), (std::vector<int>{X, 1, X, 1, X, 1, X, 1, X}));
}

// The limit is only the fill of unconnected pairs, not a cut-off: a path
// longer than it keeps its length.
TEST_F(GrobGraphDistTest, LimitFillsUnconnectedPairsOnly) {
  S_VAGROB* g = graph(8, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6});
  UMatrix<int> d = grobGraphDistances(g, 5, false);
  EXPECT_EQ(d.at(0, 6), 6);
  EXPECT_EQ(d.at(6, 0), 6);
  EXPECT_EQ(d.at(0, 7), 5);
  EXPECT_EQ(d.at(7, 7), 0);
  g = graph(2, {});
  EXPECT_EQ(elements(grobGraphDistances(g, 5, false)), (std::vector<int>{0, 5, 5, 0}));
  EXPECT_EQ(elements(grobGraphDistances(g, 0, false)), (std::vector<int>{0, 0, 0, 0}));
}

// Breadth-first search and relaxation agree on a random sparse graph with
// several pieces, the marks of unconnected pairs aside.
TEST_F(GrobGraphDistTest, ModesAgreeOnARandomGraph) {
  std::mt19937 random(7);
  const int n = 300;
  std::vector<int> ll;
  std::uniform_int_distribution<int> point(0, n - 1);
  for (int k = 0; k < 330; k++) ll.insert(ll.end(), {point(random), point(random)});
  S_VAGROB* g = graph(n, ll);
  UMatrix<int> grid = grobGraphDistances(g, 0, true);
  UMatrix<int> wire = grobGraphDistances(g, -7, false);
  ASSERT_EQ(grid.rows(), n);
  ASSERT_EQ(wire.rows(), n);
  int unconnected = 0, far = 0;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < n; k++) {
      if (grid.at(i, k) == X) {
        unconnected++;
        EXPECT_EQ(wire.at(i, k), -7) << i << " " << k;
      } else {
        far = std::max(far, grid.at(i, k));
        EXPECT_EQ(wire.at(i, k), grid.at(i, k)) << i << " " << k;
      }
      EXPECT_EQ(grid.at(i, k), grid.at(k, i));
    }
  EXPECT_GT(unconnected, 0);
  EXPECT_GT(far, 3);
}

TEST_F(GrobGraphDistTest, SizesRefused) {
  // No points: an empty result, no message.
  S_VAGROB* g = graph(0, {});
  EXPECT_EQ(testshell::errorsOf([&] {
              EXPECT_TRUE(grobIncidenceMatrix(g).isNull());
              EXPECT_TRUE(grobGraphDistances(g, 3, true).isNull());
            }),
            "");
  // Grid mode costs n^3: refused above 4096 points before any matrix.
  g = grobVariable("g1");
  freeGrob(g);
  g->npoints = GROB_GRID_MAX_POINTS + 1;
  std::string reported = testshell::errorsOf([&] { EXPECT_TRUE(grobGraphDistances(g, 3, true).isNull()); });
  EXPECT_NE(reported.find("grid distances take at most 4096 points (4097 given)"), std::string::npos) << reported;
  // 50000^2 integers exceed a matrix's element count (a 32-bit product
  // would wrap to a small size).
  g->npoints = 50000;
  const struct {
    const char* what;
    std::function<UMatrix<int>()> f;
  } calls[] = {
      {"incidence", [&] { return grobIncidenceMatrix(g); }},
      {"wire", [&] { return grobGraphDistances(g, 3, false); }},
  };
  for (const auto& c : calls) {
    std::string reported = testshell::errorsOf([&] { EXPECT_TRUE(c.f().isNull()) << c.what; });
    EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED *** while NEW(UMatrix<int>)"), std::string::npos)
        << c.what << ": " << reported;
  }
  g->npoints = 0;
}

}  // namespace grobgraphdist_test
