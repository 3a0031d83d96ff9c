// The feedback walk into graphics-object geometry on buffers built in
// code: pooled points with and without colours, lines with their colour
// codes, polygon fans with dropped degenerate triangles, the 1000-point
// merge window, every token kind stepped over by its size, unknown values
// warned about, tokens cut off at the end, and random buffers whose
// in-place pool must give what a pool kept apart gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/io/write/feedbacktokens.h"
#include "engine/io/write/grobfeedback.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace grobfeedback_test {

// Runs fbGrobWalk over feedback buffers built in code and checks the points, lines and triangles
// it delivers. Fb appends tokens as floats, walk() hands a copy to the engine and gathers the
// result in a Geometry, and the tests compare that with index lists written out by hand or with
// reference(), a second walk whose pool is a separate array. The engine writes its pool over the
// start of the buffer it is reading and reports the floats per point in the global fbGrobK. Heavy
// mode pools x, y, z and adds a colour code to a line; otherwise a point is six floats, position
// and colour.
struct V {
  float x, y, z, r, g, b, a;
};

// The four differ in position as well as colour, so they stay separate points in heavy mode too.
// Tests that need points in one place with different colours derive them with coloured(), and
// points of one colour in different places with moved().
const V kRed{1, 2, 0.5f, 1, 0, 0, 1};
const V kGreen{3, 2, 0.5f, 0, 1, 0, 1};
const V kBlue{3, 4, 0.5f, 0, 0, 1, 1};
const V kWhite{1, 4, 0.25f, 1, 1, 1, 1};

V moved(V v, float dx) {
  v.x += dx;
  return v;
}
V coloured(V v, float r, float g, float b) {
  v.r = r, v.g = g, v.b = b;
  return v;
}

// A feedback buffer written token by token.
struct Fb {
  std::vector<float> f;
  Fb& vertex(const V& v) {
    f.insert(f.end(), {v.x, v.y, v.z, v.r, v.g, v.b, v.a});
    return *this;
  }
  Fb& point(const V& v) {
    f.push_back(FB_POINT);
    return vertex(v);
  }
  // Both line tokens have the same layout, a token and two vertices, 15 floats.
  Fb& line(const V& a, const V& b, int token = FB_LINE) {
    f.push_back(static_cast<float>(token));
    return vertex(a).vertex(b);
  }
  // The vertex count follows the token as a float, so a polygon of n vertices takes 2 + 7n floats;
  // an empty list writes the two-float polygon with count 0.
  Fb& polygon(const std::vector<V>& vs) {
    f.push_back(FB_POLYGON);
    f.push_back(static_cast<float>(vs.size()));
    for (const V& v : vs) vertex(v);
    return *this;
  }
  Fb& pass(float marker) {
    f.insert(f.end(), {static_cast<float>(FB_PASS_THROUGH), marker});
    return *this;
  }
  Fb& raster(int token, const V& v) {
    f.push_back(static_cast<float>(token));
    return vertex(v);
  }
  // Writes one bare float, for what the other methods can't produce: unknown tokens, fractional
  // tokens and false vertex counts.
  Fb& raw(float value) {
    f.push_back(value);
    return *this;
  }
  int count() const { return static_cast<int>(f.size()); }
};

// The walk's result with the pool copied out of the buffer.
struct Geometry {
  int npoints = 0, k = 0;
  std::vector<float> pool;
  std::vector<int> lines, triangles;
  int nlines = 0, ntriangles = 0;
};

// The buffer is taken by value because the walk overwrites its start with the pool; a test can
// therefore walk one Fb twice, heavy and not, and both runs see the same tokens.
Geometry walk(Fb fb, int heavy) {
  const int count = fb.count();
  // The engine states how many ints the index arrays may need; one more is added so that data()
  // points at real storage even when the answer is 0, as it may be for an empty buffer.
  std::vector<int> lines(static_cast<size_t>(fbGrobLineInts(count, heavy)) + 1);
  std::vector<int> triangles(static_cast<size_t>(fbGrobTriangleInts(count)) + 1);
  S_FBGROB out{lines.data(), triangles.data(), 0, 0};
  Geometry g;
  g.npoints = fbGrobWalk(fb.f.data(), count, heavy, &out);
  g.k = fbGrobK;
  // The pool lies at the front of the walked buffer, npoints * k floats long; whatever follows it
  // is left over from the tokens and is not part of the result.
  g.pool.assign(fb.f.begin(), fb.f.begin() + static_cast<long>(g.npoints) * g.k);
  g.nlines = out.nlines;
  g.ntriangles = out.ntriangles;
  // A line takes three ints when heavy (two point indices and the colour code) and two otherwise.
  g.lines.assign(lines.begin(), lines.begin() + static_cast<long>(out.nlines) * (heavy ? 3 : 2));
  g.triangles.assign(triangles.begin(), triangles.begin() + 3L * out.ntriangles);
  return g;
}

class GrobFeedbackTest : public testshell::ShellOutputTest {
protected:
  // The type is checked before the write because the pointer is cast blindly. The ASSERT leaves
  // this helper alone, not the calling test, which runs on with the variable unchanged.
  static void setLogical(const char* name, int value) {
    int type = 0;
    auto* p = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    p->value = static_cast<unsigned char>(value);
  }
  std::string warnings() { return testshell::drain(err) + testshell::drain(out); }
};

TEST_F(GrobFeedbackTest, OneTriangleIsThreePointsWithTheirColours) {
  Geometry g = walk(Fb().polygon({kRed, kGreen, kBlue}), 0);
  EXPECT_EQ(g.npoints, 3);
  EXPECT_EQ(g.k, 6);
  EXPECT_EQ(g.nlines, 0);
  ASSERT_EQ(g.ntriangles, 1);
  EXPECT_EQ(g.triangles, (std::vector<int>{0, 1, 2}));
  // x, y, z, red, green, blue of each vertex; no alpha.
  EXPECT_EQ(g.pool, (std::vector<float>{1, 2, 0.5f, 1, 0, 0, 3, 2, 0.5f, 0, 1, 0, 3, 4, 0.5f, 0, 0, 1}));
}

TEST_F(GrobFeedbackTest, FansSharedVerticesAndDegenerateTriangles) {
  // Four points of one colour, one unit of x apart, so that position is all that tells them apart.
  // In the case a, b, a, c the indices are 0, 1, 0, 2: the first triangle repeats the fan's
  // centre, and the second has the centre as its previous vertex, so neither is kept though three
  // points are pooled.
  const V a = kRed, b = moved(kRed, 1), c = moved(kRed, 2), d = moved(kRed, 3);
  struct Case {
    const char* what;
    Fb fb;
    int points;
    std::vector<int> triangles;
  } cases[] = {
      {"two triangles sharing an edge", Fb().polygon({a, b, c}).polygon({a, c, d}), 4, {0, 1, 2, 0, 2, 3}},
      {"a quad as one polygon", Fb().polygon({a, b, c, d}), 4, {0, 1, 2, 0, 2, 3}},
      {"a repeated vertex drops its triangle, the fan goes on", Fb().polygon({a, b, b, c}), 3, {0, 1, 2}},
      {"the first vertex again", Fb().polygon({a, b, a, c}), 3, {}},
      {"a pentagon", Fb().polygon({a, b, c, d, moved(a, 9)}), 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"two vertices: nothing, not even points", Fb().polygon({a, b}), 0, {}},
      {"no vertices", Fb().polygon({}).polygon({a, b, c}), 3, {0, 1, 2}},
  };
  for (Case& c : cases) {
    Geometry g = walk(c.fb, 0);
    EXPECT_EQ(g.npoints, c.points) << c.what;
    EXPECT_EQ(g.triangles, c.triangles) << c.what;
  }
}

TEST_F(GrobFeedbackTest, LinesWithAndWithoutColourCodes) {
  const V grey = coloured(kRed, 0.5f, 0.5f, 0.5f), yellow = coloured(kGreen, 1, 1, 0.25f);
  Fb fb;
  // The code comes from a line's first vertex: red to green gives 4, white to blue 7, yellow to
  // blue 6.
  fb.line(kRed, kGreen).line(kWhite, kBlue, FB_LINE_RESET).line(grey, moved(grey, 1)).line(yellow, kBlue);
  fb.line(kBlue, kBlue);  // both ends one point: dropped
  Geometry g = walk(fb, 1);
  EXPECT_EQ(g.k, 3);
  // Heavy pools positions only: grey is red's position, yellow green's.
  EXPECT_EQ(g.npoints, 5);
  EXPECT_EQ(g.lines, (std::vector<int>{0, 1, 4, 2, 3, 7, 0, 4, 0, 1, 3, 6}));

  g = walk(fb, 0);
  EXPECT_EQ(g.npoints, 7);
  // With colour in the key, grey and yellow become points 4 and 6 of their own, while the last
  // vertex of the yellow line still finds blue at 3.
  EXPECT_EQ(g.lines, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 3}));

  // Red counts 4, green 2 and blue 1, when the component is above one half: 0.5 grey gives 0, and
  // 0.51 in red and blue gives 4 + 1 = 5.
  struct Code {
    V v;
    int code;
  } codes[] = {{kRed, 4},  {kGreen, 2}, {kBlue, 1}, {kWhite, 7}, {grey, 0}, {yellow, 6},
               {coloured(kRed, 0.51f, 0, 0.51f), 5}};
  for (const Code& c : codes) {
    float f[7] = {c.v.x, c.v.y, c.v.z, c.v.r, c.v.g, c.v.b, c.v.a};
    EXPECT_EQ(fbLineColorCode(f), c.code) << c.v.r << " " << c.v.g << " " << c.v.b;
  }
}

TEST_F(GrobFeedbackTest, ColourSeparatesPointsUnlessHeavy) {
  const V blueRed = coloured(kRed, 0, 0, 1);
  Fb fb;
  fb.point(kRed).point(blueRed).point(kRed);
  EXPECT_EQ(walk(fb, 0).npoints, 2);
  EXPECT_EQ(walk(fb, 1).npoints, 1);
  // Alpha takes no part in a point.
  V faint = kRed;
  faint.a = 0.25f;
  EXPECT_EQ(walk(Fb().point(kRed).point(faint), 0).npoints, 1);
}

TEST_F(GrobFeedbackTest, MergingLooksAtTheLastThousandPointsOnly) {
  for (int between : {998, 999, 1000}) {
    Fb fb;
    fb.point(kRed);
    // The points in between differ in x, so none merges. With 999 of them the pool holds 1000
    // points when red returns, and red is still the oldest one looked at. With 1000 the pool holds
    // 1001, red has left the window and is pooled again, giving 1002.
    for (int i = 0; i < between; i++) fb.point(moved(kBlue, static_cast<float>(i + 1)));
    fb.point(kRed);
    const int expect = between < 1000 ? between + 1 : between + 2;
    EXPECT_EQ(walk(fb, 0).npoints, expect) << between;
  }
}

TEST_F(GrobFeedbackTest, EveryTokenKindIsSteppedOverByItsSize) {
  Fb fb;
  // A wrong step would land on a marker or a coordinate and show up as an extra unknown-token
  // warning: 23, for one, is not a token.
  fb.pass(23).pass(0xF0F0).raster(FB_BITMAP, kWhite).raster(FB_DRAW_PIXEL, kWhite).raster(FB_COPY_PIXEL, kWhite);
  fb.raw(1793.75f).vertex(kWhite);  // a point token, truncated
  // None of these is a token, so each is stepped over as a single float. The warnings show the
  // conversion to int: NaN becomes 0 and 1e30 is held at 2147483647.
  fb.raw(5).raw(-1).raw(std::numeric_limits<float>::quiet_NaN()).raw(1e30f);
  fb.point(kRed).line(kGreen, kBlue);
  Geometry g = walk(fb, 0);
  // The raster tokens add no points.
  EXPECT_EQ(g.npoints, 4);
  EXPECT_EQ(g.nlines, 1);
  std::string w = warnings();
  EXPECT_EQ(w, "unknown GL_TOKEN = 5unknown GL_TOKEN = -1unknown GL_TOKEN = 0unknown GL_TOKEN = 2147483647")
      << w;
}

TEST_F(GrobFeedbackTest, UnknownTokensAreSilentWithoutWarnings) {
  setLogical("l_warn", 0);
  walk(Fb().raw(5).point(kRed), 0);
  EXPECT_EQ(warnings(), "");
}

TEST_F(GrobFeedbackTest, TokensCutOffAtTheEndAreNotRead) {
  // A complete beginning of four points and one triangle: the cases built on it must keep these
  // and add nothing from the damaged token that follows.
  const Fb whole = Fb().point(kRed).polygon({kGreen, kBlue, kWhite});
  struct Case {
    const char* what;
    Fb fb;
    int points, triangles;
  } cases[] = {
      {"a polygon one float short", Fb(whole).polygon({kRed, kGreen, kBlue}), 4, 1},
      {"a line one float short", Fb(whole).line(kRed, moved(kGreen, 5)), 4, 1},
      {"a point one float short", Fb(whole).point(moved(kRed, 7)), 4, 1},
      {"a polygon token without its count", Fb(whole).raw(FB_POLYGON), 4, 1},
      {"a count beyond the buffer", Fb(whole).raw(FB_POLYGON).raw(1e9f).vertex(kRed).vertex(kGreen).vertex(kBlue), 4, 1},
      {"a negative count ends the walk", Fb().raw(FB_POLYGON).raw(-3).point(kRed), 0, 0},
      {"a count of NaN is no vertices", Fb().raw(FB_POLYGON).raw(std::nanf("")).point(kRed), 1, 0},
  };
  for (Case& c : cases) {
    Fb fb = c.fb;
    // The case text steers the test: a name containing "short" has its last float removed, so a
    // new case must use that word just when it wants the cut.
    if (std::string(c.what).find("short") != std::string::npos) fb.f.pop_back();
    Geometry g = walk(fb, 0);
    EXPECT_EQ(g.npoints, c.points) << c.what;
    EXPECT_EQ(g.ntriangles, c.triangles) << c.what;
  }
  EXPECT_EQ(walk(Fb(), 0).npoints, 0);
}

TEST_F(GrobFeedbackTest, PoolRefusesAVertexItHasPassed) {
  // Red's vertex starts at float 1 and green's at float 9, each after its token.
  Fb fb = Fb().point(kRed).point(kGreen);
  fbGrobStart(fb.f.data(), 0);
  EXPECT_EQ(fnPt(fb.f.data() + 1), 0);
  // The pool now covers floats 0 to 5: a vertex starting before 6 is gone.
  EXPECT_EQ(fnPt(fb.f.data() + 5), -1);
  // Green's six floats move from 9 to 6, so source and target overlap. Pooling in place works
  // because a vertex takes seven floats of the buffer and gives at most six to the pool, which
  // keeps the pool's end behind the reader.
  EXPECT_EQ(fnPt(fb.f.data() + 9), 1);
  EXPECT_EQ(fbGrobPoints, 2);
  EXPECT_EQ(fb.f[6], kGreen.x);
}

// The walk with the pool kept in its own array: what the in-place pool
// must give on any buffer.
Geometry reference(const Fb& fb, int heavy) {
  Geometry g;
  g.k = heavy ? 3 : 6;
  const std::vector<float>& f = fb.f;
  const int count = fb.count();
  // Looks for the vertex among the newest 1000 points and appends it if it is not there. The
  // comparison is by bytes over k floats, so alpha is left out, and colour too when heavy.
  auto pt = [&](const float* v) {
    const int n = g.npoints, oldest = n > 1000 ? n - 1000 : 0;
    for (int i = n - 1; i >= oldest; i--)
      if (!std::memcmp(&g.pool[static_cast<size_t>(i) * g.k], v, sizeof(float) * g.k)) return i;
    g.pool.insert(g.pool.end(), v, v + g.k);
    return g.npoints++;
  };
  // The position and size are 64-bit because a polygon can state up to 2147483647 vertices, and
  // seven times that does not fit an int.
  for (long long l = 0; l < count;) {
    const int code = fbInt(f[l]);
    long long size = 1;
    if (code == FB_PASS_THROUGH) size = 2;
    if (code == FB_POINT || (code >= FB_BITMAP && code <= FB_COPY_PIXEL)) size = 8;
    if (code == FB_LINE || code == FB_LINE_RESET) size = 15;
    if (code == FB_POLYGON) {
      // A missing or negative count gives no size to step by, so the walk ends here.
      if (l + 1 >= count || fbInt(f[l + 1]) < 0) break;
      size = 2 + 7LL * fbInt(f[l + 1]);
    }
    // A token that does not fit in the rest of the buffer ends the walk before any of its vertices
    // is pooled.
    if (l + size > count) break;
    const float* v = &f[l + (code == FB_POLYGON ? 2 : 1)];
    if (code == FB_POINT) pt(v);
    if (code == FB_LINE || code == FB_LINE_RESET) {
      // The declarators run from left to right, so the first end gets the lower index when both
      // are new; swapping them would change the expected lists.
      const int c = fbLineColorCode(v), a = pt(v), b = pt(v + 7);
      if (a != b) {
        g.lines.insert(g.lines.end(), {a, b});
        if (heavy) g.lines.push_back(c);
        g.nlines++;
      }
    }
    // 23 floats are a token, a count and three vertices; a smaller polygon adds no points at all.
    if (code == FB_POLYGON && size >= 23) {
      const int n = static_cast<int>((size - 2) / 7), p0 = pt(v);
      int previous = pt(v + 7);
      for (int j = 2; j < n; j++) {
        const int pj = pt(v + 7 * j);
        if (p0 != previous && pj != p0 && pj != previous) {
          g.triangles.insert(g.triangles.end(), {p0, previous, pj});
          g.ntriangles++;
        }
        // This moves on even when the triangle was dropped, so a, b, b, c still yields the
        // triangle a, b, c.
        previous = pj;
      }
    }
    l += size;
  }
  return g;
}

TEST_F(GrobFeedbackTest, RandomBuffersGiveWhatAPoolKeptApartGives) {
  // The fixed seed gives the same buffers on each run, so a reported round can be repeated.
  std::mt19937 random(7);
  std::vector<V> alphabet;
  // The 40 vertices share 13 positions. Entries 0, 13, 26 and 39 lie in one place with four
  // different colours, which heavy mode merges and normal mode keeps apart, while 2 and 28 are
  // equal throughout.
  for (int i = 0; i < 40; i++)
    alphabet.push_back(coloured(moved(kRed, static_cast<float>(i % 13)), i % 2 ? 1.0f : 0.0f, 0, i % 3 ? 1.0f : 0.0f));
  auto any = [&] { return alphabet[random() % alphabet.size()]; };
  for (int round = 0; round < 200; round++) {
    Fb fb;
    const int tokens = 1 + static_cast<int>(random() % 60);
    for (int t = 0; t < tokens; t++) {
      switch (random() % 7) {
        case 0: fb.point(any()); break;
        case 1: fb.line(any(), any(), random() % 2 ? FB_LINE : FB_LINE_RESET); break;
        case 2: fb.pass(static_cast<float>(random() % 30)); break;
        case 3: fb.raster(FB_BITMAP, any()); break;
        // The number can happen to be a real token such as 1793, a point; the floats after it are
        // then read as its vertex and the walk goes on out of step with how the buffer was built.
        case 4: fb.raw(static_cast<float>(random() % 2000)); break;
        // Two of the seven draws come here, with 0 to 8 vertices, so polygons too small for a
        // triangle are covered as well.
        default: {
          std::vector<V> vs(random() % 9);
          for (V& v : vs) v = any();
          fb.polygon(vs);
        }
      }
    }
    // Cuts a third of the buffers at a random place. A buffer holds at least one float here, so
    // the modulus is not zero and at least one float remains.
    if (random() % 3 == 0) fb.f.resize(fb.f.size() - random() % fb.f.size());
    for (int heavy : {0, 1}) {
      const Geometry want = reference(fb, heavy);
      const Geometry got = walk(fb, heavy);
      ASSERT_EQ(got.npoints, want.npoints) << round << " " << heavy;
      // Vectors of floats compare by value, under which NaN differs from itself; these buffers
      // contain none.
      ASSERT_EQ(got.pool, want.pool) << round << " " << heavy;
      ASSERT_EQ(got.lines, want.lines) << round << " " << heavy;
      ASSERT_EQ(got.triangles, want.triangles) << round << " " << heavy;
    }
  }
}

}  // namespace grobfeedback_test
