// Tests of the re-alignment passes on hand-made chains: points 3.8 apart
// along x, the second chain a copy with some points moved, and pair maps
// with gaps, holes and shifted runs; the maps the passes leave and their
// debug lines.
#include "engine/sequence/analysis/realign.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace realign_test {

const double kSentinel = 3.4028234663852886e38;
const int U = -1;  // unpaired

using Point = std::array<double, 3>;

// A moved point of the second chain: index and offset.
struct Move {
  int index;
  double dx, dy, dz;
};

// Two chains of points along x, the second moved where asked (or by a
// drift per residue), with the sentinels and the map around them.
class Chains {
public:
  Chains(int n1, int n2, const std::vector<int>& map, const std::vector<Move>& moves = {}, Point drift = {0, 0, 0},
         double t = 3) {
    for (int k = 0; k < n1; k++) p1.push_back({3.8 * k, 0, 0});
    for (int k = 0; k < n2; k++) p2.push_back({3.8 * k + drift[0] * k, drift[1] * k, drift[2] * k});
    for (const Move& m : moves) {
      Point& p = p2[static_cast<size_t>(m.index)];
      p[0] += m.dx, p[1] += m.dy, p[2] += m.dz;
    }
    x1.push_back(low);
    for (const Point& p : p1) x1.push_back(p.data());
    x1.push_back(high);
    x2.push_back(low);
    for (const Point& p : p2) x2.push_back(p.data());
    x2.push_back(high);
    store.push_back(-1);
    store.insert(store.end(), map.begin(), map.end());
    store.push_back(n2);
    r.x1 = x1.data() + 1;
    r.x2 = x2.data() + 1;
    r.map = store.data() + 1;
    r.n1 = n1;
    r.n2 = n2;
    r.t2 = t * t;
    r.res1 = nullptr;
  }
  std::vector<int> map() const { return std::vector<int>(store.begin() + 1, store.end() - 1); }
  bool sentinelsKept() const { return store.front() == -1 && store.back() == r.n2; }
  S_REALIGN r;

private:
  double low[3] = {-kSentinel, -kSentinel, -kSentinel};
  double high[3] = {kSentinel, kSentinel, kSentinel};
  std::vector<Point> p1, p2;
  std::vector<const double*> x1, x2;
  std::vector<int> store;
};

class RealignTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_bug", 1);
  }
  void TearDown() override {
    if (sh) setLogical("l_bug", 0);
    ScriptTest::TearDown();
  }
  // What the pass printed; its result in *changed.
  std::string pass(const std::function<bool()>& f, bool* changed) {
    int result = 0;
    const std::string text = shown([&] { return f() ? 1 : 0; }, &result);
    *changed = result != 0;
    return text;
  }
};

// Every point of the second chain moved by dy.
std::vector<Move> allUp(int n, double dy) {
  std::vector<Move> v;
  for (int k = 0; k < n; k++) v.push_back({k, 0, dy, 0});
  return v;
}

struct Case {
  const char* what;
  int n1, n2;
  std::vector<int> map;
  std::vector<Move> moves;
  Point drift;
  bool changed;
  std::vector<int> expected;
  const char* debug;
};

TEST_F(RealignTest, GapsFilledOrBridgedByTheBestPair) {
  const Case cases[] = {
      {"an equal gap along a linear drift is interpolated at once", 10, 10, {0, 1, 2, U, U, U, 6, 7, 8, 9}, {},
       {0.1, 0.2, 0}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, " p3:5/3:5"},
      {"a gap of one residue", 6, 6, {0, 1, 2, U, 4, 5}, {}, {0, 0, 0}, true, {0, 1, 2, 3, 4, 5}, " p3/3"},
      // 7 A off: 49 exceeds 1.5 t2 (g - 1) = 40.5; the pairs at both
      // borders come in, the outlier stays out.
      {"an outlier stops the interpolation", 10, 10, {0, 1, 2, U, U, U, 6, 7, 8, 9}, {{4, 0, 0, 7}}, {0, 0, 0}, true,
       {0, 1, 2, 3, U, 5, 6, 7, 8, 9}, " 2:3/2:3 5:6/5:6"},
      {"nothing within 2 t2", 10, 10, {0, 1, 2, U, U, U, 6, 7, 8, 9}, {{3, 0, 0, 7}, {4, 0, 0, 7}, {5, 0, 0, 7}},
       {0, 0, 0}, false, {0, 1, 2, U, U, U, 6, 7, 8, 9}, ""},
      // The second chain lacks the first one's residue 4.
      {"unequal gaps", 9, 8, {0, 1, 2, U, U, U, 5, 6, 7},
       {{4, 3.8, 0, 0}, {5, 3.8, 0, 0}, {6, 3.8, 0, 0}, {7, 3.8, 0, 0}}, {0, 0, 0}, true, {0, 1, 2, 3, U, 4, 5, 6, 7}, " 2:3/2:3 5:6/4:5"},
      // No pair at all: the low sentinel pair starts the walk.
      {"an empty map along the sentinels", 4, 4, {U, U, U, U}, {}, {0, 0, 0}, true, {0, 1, 2, 3},
       " -1:0/-1:0 0:1/0:1 1:2/1:2 2:3/2:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chains ch(c.n1, c.n2, c.map, c.moves, c.drift);
    bool changed = false;
    EXPECT_EQ(pass([&] { return realignGaps(ch.r); }, &changed), c.debug);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(ch.map(), c.expected);
    EXPECT_TRUE(ch.sentinelsKept());
  }
}

TEST_F(RealignTest, PartnersAtGapBordersMoveCloser) {
  const Case cases[] = {
      {"partners move down the second chain", 8, 8, {0, U, U, 5, 6, 7, U, U}, {}, {0, 0, 0}, true,
       {0, U, U, 3, 4, 5, U, U}, " ~3:3(5) ~4:4(6) ~5:5(7)"},
      {"a partner moves to an earlier residue", 8, 8, {0, U, U, 1, U, U, U, U}, {}, {0, 0, 0}, true,
       {0, 1, U, U, U, U, U, U}, " ~1(3)/1"},
      // Half an angstrom off: the sentinel pair at distance 0 wins at the
      // start, while the same register error after a real pair is mended.
      {"the first pair stays against the sentinel", 8, 8, {1, 2, 3, 4, 5, 6, 7, U}, allUp(8, 0.5), {0, 0, 0}, false,
       {1, 2, 3, 4, 5, 6, 7, U}, ""},
      {"the register error after a pair is mended", 8, 8, {0, 2, 3, 4, 5, 6, 7, U}, allUp(8, 0.5), {0, 0, 0}, true,
       {0, 1, 2, 3, 4, 5, 6, U}, " ~1:1(2) ~2:2(3) ~3:3(4) ~4:4(5) ~5:5(6) ~6:6(7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chains ch(c.n1, c.n2, c.map, c.moves, c.drift);
    bool changed = false;
    EXPECT_EQ(pass([&] { return realignBorders(ch.r); }, &changed), c.debug);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(ch.map(), c.expected);
    EXPECT_TRUE(ch.sentinelsKept());
  }
}

TEST_F(RealignTest, HolesOnADiagonalAreStitched) {
  struct Stitch {
    const char* what;
    bool twoWide;
    int n2;
    std::vector<int> map;
    std::vector<int> expected;
    const char* debug;
  };
  const Stitch cases[] = {
      // Residue 2 of the second chain lies 20 A away: stitched all the same.
      {"a far hole of one", false, 5, {0, 1, U, 3, 4}, {0, 1, 2, 3, 4}, " stitched> ??? 4 to 1:3\n"},
      {"a hole of one off the diagonal", false, 6, {0, 1, U, 4, 5}, {0, 1, U, 4, 5}, ""},
      {"one of two unpaired", true, 5, {0, U, 2, 3, 4}, {0, 1, 2, 3, 4}, " stitched> ???? 4 to 0:3\n"},
      {"a partner off the diagonal is put on it", true, 5, {0, 2, U, 3, 4}, {0, 1, 2, 3, 4},
       " stitched> ???? 4 to 0:3\n"},
      {"two unpaired stay", true, 5, {0, U, U, 3, 4}, {0, U, U, 3, 4}, ""},
  };
  for (const Stitch& c : cases) {
    SCOPED_TRACE(c.what);
    Chains ch(static_cast<int>(c.map.size()), c.n2, c.map, {{2, 0, 0, 20}});
    bool changed = false;
    const std::string text = pass(
        [&] {
          if (c.twoWide) stitchDouble(ch.r);
          else stitchSingle(ch.r);
          return true;
        },
        &changed);
    EXPECT_EQ(text, c.debug);
    EXPECT_EQ(ch.map(), c.expected);
  }
}

TEST_F(RealignTest, RunsOfSixShiftOnePosition) {
  const std::string reverse = "\x1b[7m shifting-1 \x1b[m", reverseUp = "\x1b[7m shifting+1 \x1b[m";
  struct Shift {
    const char* what;
    std::vector<int> map;
    std::vector<Move> moves;
    std::vector<int> expected;
    std::string debug;
  };
  const Shift cases[] = {
      {"six pairs one over go down", {U, 2, 3, 4, 5, 6, 7, U, U, U, U, U}, {},
       {U, 1, 2, 3, 4, 5, 6, U, U, U, U, U}, reverse + "?????? 7 to 1:6\n"},
      {"five pairs stay", {U, 2, 3, 4, 5, 6, U, U, U, U, U, U}, {}, {U, 2, 3, 4, 5, 6, U, U, U, U, U, U}, ""},
      {"six pairs one under go up", {U, 0, 1, 2, 3, 4, 5, U, U, U, U, U}, {},
       {U, 1, 2, 3, 4, 5, 6, U, U, U, U, U}, reverseUp + "?????? 7 to 1:6\n"},
      // Residue 2 fits its partner far better than the one below it: the
      // run stops there, and after the shift it shares a partner with the
      // run's first residue, so it goes.
      {"the neighbour left with the run's partner is unpaired", {U, U, 3, 4, 5, 6, 7, 8, 9, U, U, U},
       {{2, 0, 0, 20}}, {U, U, U, 3, 4, 5, 6, 7, 8, U, U, U}, reverse + "?????? 9 to 3:8\n"},
  };
  for (const Shift& c : cases) {
    SCOPED_TRACE(c.what);
    Chains ch(12, 12, c.map, c.moves);
    bool changed = false;
    EXPECT_EQ(pass(
                  [&] {
                    shiftRuns(ch.r);
                    return true;
                  },
                  &changed),
              c.debug);
    EXPECT_EQ(ch.map(), c.expected);
    EXPECT_TRUE(ch.sentinelsKept());
  }
}

// Passes 3 to 5 edit the map without counting as a change.
TEST_F(RealignTest, OnlyTheFirstTwoPassesCountAsAChange) {
  setLogical("l_bug", 0);
  Chains stitched(3, 3, {0, U, 2}, {{1, 0, 0, 20}});
  EXPECT_FALSE(realignPasses(stitched.r));
  EXPECT_EQ(stitched.map(), (std::vector<int>{0, 1, 2}));
  Chains filled(6, 6, {0, 1, 2, U, 4, 5});
  EXPECT_TRUE(realignPasses(filled.r));
  EXPECT_EQ(filled.map(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace realign_test
