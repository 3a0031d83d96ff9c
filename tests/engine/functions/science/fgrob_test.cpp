// Tests of Grob through the command loop (the shapes' counts, their
// points and normals, the refusals) and of truncateGrob on small meshes
// and point clouds, by box and by colour, with Trim's box form.
#include "engine/functions/science/fgrob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/functions/science/geosphere.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fgrob_test {

// Each test runs script text through the command loop and then reads the resulting record straight
// from the shell's tables, so the checks see stored points, indices and flags and not a printed
// form.
class GrobTest : public testscript::ScriptTest {
protected:
  // A fatal failure in the base SetUp only leaves that function, hence the check before the shell
  // settings are touched. Information and warnings are switched off because they would land in
  // reported, which several tests compare with the empty string.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // The type word and the index are both tested, so a name holding another kind of value gives
  // null. The result points into the shell's own array and is no copy.
  const S_VAGROB* grob(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_GROB || index < 0) return nullptr;
    return &sh->vagrob[index];
  }
  // The graphics object g made by the call, or null.
  const S_VAGROB* made(const std::string& call) {
    // Every call assigns the same variable g, so a result needed after the next call has to be
    // copied first.
    run(("g = " + call + "\n").c_str());
    return grob("g");
  }
};

const char* const kGrobErr =
    "Error> Legal syntax:\n"
    " Grob(\"line\",R_3N)\n"
    " Grob(\"distance\",as1,as2)\n"
    " Grob(\"SPHERE\",r_,i_) | Grob(ball)\n"
    " Grob(\"TORUS\"|\"ELLIPSOID\",r_,r2_ [i_quality])\n"
    " Grob(\"label\",R_3,<s_label>)\n"
    " Grob(\"cell\"|\"CELL\",R_3abc|R_6_abc_alpha_beta_gamma)\n"
    " Grob(\"arrow\"|\"ARROW[n]\",R_3|R_6)\n"
    " Grob(<G_grobArray> [<i>])\n";

TEST_F(GrobTest, ShapesHaveTheirCounts) {
  exprvalues::matrix("m2", 2, 2);
  // A height field has one point per matrix element and one centre per cell: 3 x 4 gives 12 + 6
  // points. Each cell brings 4 triangles and 6 lines, and the last column and last row add 2 + 3
  // closing lines, 41 in all.
  exprvalues::matrix("m34", 3, 4);
  struct {
    const char* call;
    // ARROWn has 3n + 3 points and 5n triangles: 12 gives 39 and 60. Plain ARROW and ARROW2 both
    // give the counts of n = 8, while 3 is taken as it stands. Spheres have 20 n n triangles and
    // 10 n n + 2 points: the ball's 720 and 362 fit n = 6. CELL gives each of its 12 triangles
    // three points of its own, hence 36.
    int points, lines, triangles;
    bool normals;
  } cases[] = {
      {"Grob(m2)", 5, 8, 4, false},
      {"Grob(m34)", 12 + 6, 6 * 6 + 2 + 3, 24, false},
      {"Grob(\"ARROW\" {0. 0. 0. 5. 0. 0.})", 27, 0, 40, false},
      {"Grob(\"ARROW2\" {5. 0. 0.})", 27, 0, 40, false},
      {"Grob(\"ARROW3\" {0. 0. 0. 5. 0. 0.})", 12, 0, 15, false},
      {"Grob(\"ARROW12\" {0. 1. 0.})", 39, 0, 60, false},
      {"Grob(\"arrow\" {0. 0. 0. 5. 0. 0.})", 5, 7, 0, false},
      {"Grob(\"cell\" {10. 10. 10.})", 8, 12, 0, false},
      {"Grob(\"CELL\" {10. 11. 12. 80. 90. 100.})", 36, 36, 12, true},
      {"Grob(\"line\" {0. 0. 0. 1. 1. 1.})", 2, 1, 0, false},
      {"Grob(\"lines\" {0. 0. 0. 1. 1. 1. 2. 2. 2. 3. 3. 3.})", 4, 2, 0, false},
      {"Grob(ball)", 362, 0, 720, true},
      {"Grob(\"sphere\" 2. 3)", 42, 0, 80, true},
      {"Grob({5. 1. 2. 3. 1.5 7. 7.})", 4002, 0, 8000, true},
      {"Grob({4. 1. 2. 3. 1.5})", 0, 0, 0, false},
      {"Grob({1. 2.})", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    const S_VAGROB* g = made(c.call);
    ASSERT_NE(g, nullptr) << c.call << reported;
    EXPECT_EQ(reported, "") << c.call;
    EXPECT_EQ(g->npoints, c.points) << c.call;
    EXPECT_EQ(g->nll, c.lines) << c.call;
    EXPECT_EQ(g->ntr, c.triangles) << c.call;
    EXPECT_EQ(g->norm != nullptr, c.normals) << c.call;
    // One expected value serves two checks: the shapes listed with normals must also carry this
    // flag, and the others must have neither.
    EXPECT_EQ((g->flags & GROB_ORDERED_TRIPLES) != 0, c.normals) << c.call;
  }
}

TEST_F(GrobTest, HeightFieldPointsAndLastLines) {
  exprvalues::matrix("m", 2, 2);  // 11 12 / 21 22
  const S_VAGROB* g = made("Grob(m)");
  ASSERT_NE(g, nullptr);
  const float centre[3] = {0.5f, 0.5f, 16.5f};
  // The four matrix elements come first, so the centre is point 4 and starts at float 12. Its
  // height is the mean of the corners, (11 + 12 + 21 + 22) / 4 = 16.5.
  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(g->points[12 + k], centre[k]);
  EXPECT_FLOAT_EQ(g->points[3 * 3 + 2], 22.f);
  // After the cell: the last-column line 1-3, the last-row line 2-3.
  EXPECT_EQ(g->ll[12], 1);
  // Lines take two indices each, so the cell's six lines fill ll[0] to ll[11] and the closing
  // lines start at ll[12].
  EXPECT_EQ(g->ll[13], 3);
  EXPECT_EQ(g->ll[14], 2);
  EXPECT_EQ(g->ll[15], 3);
}

TEST_F(GrobTest, SolidNormalsPointInside) {
  for (const char* call : {"Grob(\"BOX\" {1. 2. 3. 4. 6. 8.})", "Grob(\"CELL\" {3. 4. 5.})"}) {
    const S_VAGROB* g = made(call);
    ASSERT_NE(g, nullptr) << call;
    double c[3] = {0, 0, 0};
    // Corners shared by more triangles weigh more here, so this need not be the exact middle. Any
    // mean that gives every corner some weight still lies strictly inside the solid, which is all
    // the sign test below needs.
    for (int i = 0; i < 36; i++)
      for (int k = 0; k < 3; k++) c[k] += g->points[3 * i + k] / 36.;
    for (int i = 0; i < 36; i++) {
      double towards = 0, len = 0;
      for (int k = 0; k < 3; k++) {
        towards += (c[k] - g->points[3 * i + k]) * g->norm[3 * i + k];
        len += g->norm[3 * i + k] * g->norm[3 * i + k];
      }
      EXPECT_GT(towards, 0) << call << " point " << i;
      EXPECT_NEAR(len, 1., 1e-5) << call;
      EXPECT_FLOAT_EQ(g->kr[3 * i + 1], 1.f) << call;
    }
  }
  // The ball's normals point to its centre too.
  const S_VAGROB* b = made("Grob(ball)");
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < b->npoints; i++) {
    double towards = 0;
    // The ball is centred on the origin, so minus the dot product comes to 1 for a point at radius
    // 1 whose unit normal points straight in. Radius and direction are thus checked together.
    for (int k = 0; k < 3; k++) towards -= b->points[3 * i + k] * b->norm[3 * i + k];
    EXPECT_NEAR(towards, 1., 1e-5) << i;
  }
}

TEST_F(GrobTest, RightAnglesGiveTheRectangularCell) {
  const S_VAGROB* a = made("Grob(\"cell\" {3. 4. 5. 90. 90. 90.})");
  ASSERT_NE(a, nullptr);
  // The second call assigns g again, so the eight corners are copied out before it runs.
  float first[24];
  for (int i = 0; i < 24; i++) first[i] = a->points[i];
  const S_VAGROB* b = made("Grob(\"cell\" {3. 4. 5.})");
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 24; i++) EXPECT_NEAR(first[i], b->points[i], 1e-5) << i;
  // Comparing the two cells alone would pass if both were wrong in the same way; the last corner's
  // z must be the third edge, 5.
  EXPECT_FLOAT_EQ(b->points[7 * 3 + 2], 5.f);
}

TEST_F(GrobTest, RefusalsAndMessages) {
  // The second field is the printed text, the third a part of the reported message. Most refusals
  // print the syntax; the co-planar cell and the arrow whose two ends coincide give only their
  // message. The shape word is case sensitive, and "lines" refuses the two points that "line"
  // accepts.
  testscript::Script scripts[] = {
      {"g = Grob(\"line\" {1. 2. 3.})\n", kGrobErr, "[1486] wrong arguments in function Grob"},
      {"g = Grob(\"lines\" {1. 2. 3. 4. 5. 6.})\n", kGrobErr, "[1486] wrong arguments in function Grob"},
      {"g = Grob(\"Line\" {1. 2. 3. 4. 5. 6.})\n", kGrobErr, "[1486]"},
      {"g = Grob(\"cell\" {1. 1. 1. 0. 0. 0.})\n", "", "[1485] Grob(): 3 crystallographic axes are co-planar"},
      {"g = Grob(\"arrow\" {1. 1. 1. 1. 1. 1.})\n", "", "[1486] wrong arguments in function Grob"},
      {"g = Grob(\"SPHERE\" 1. 0)\n", kGrobErr, "[1486]"},
      {"g = Grob(\"label\" {1. 2.})\n", kGrobErr, "[1486]"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(GrobTest, FlatBoxReportsEachZeroTriangle) {
  const S_VAGROB* g = made("Grob(\"BOX\" {0. 0. 0. 1. 1. 0.})");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 36);
  // With no height, the 4 triangles of top and bottom keep their area and the 8 of the four sides
  // collapse. Each is reported, yet the object is still made with all 36 points.
  size_t n = 0;
  for (size_t at = reported.find("[1484] Grob(): zero triangle"); at != std::string::npos;
       at = reported.find("[1484] Grob(): zero triangle", at + 1))
    n++;
  EXPECT_EQ(n, 8u);
}

TEST_F(GrobTest, ArrowHeadSettingIsRepairedForGood) {
  // The zero is replaced by 3 in the setting itself, not just for this arrow, so later arrows see
  // the repaired value.
  run("GROB.relArrowHead = 0.\ng = Grob(\"arrow\" {1. 0. 0.})\n");
  EXPECT_DOUBLE_EQ(settingReal("GROB.relArrowHead", -1), 3.);
  const S_VAGROB* g = grob("g");
  ASSERT_NE(g, nullptr);
  // The rim point 3 lies the head radius (3 x 0.06) from the axis, at
  // the base 0.2 back from the tip.
  EXPECT_NEAR(g->points[9], 0.8, 1e-6);
  // The distance from the x axis is measured, so the check does not depend on where along the rim
  // the point sits.
  EXPECT_NEAR(std::hypot(g->points[10], g->points[11]), 0.18, 1e-6);
}

TEST_F(GrobTest, LabelKeepsZerosForMissingNumbers) {
  // With a text, a single number is enough; without one, even two numbers are refused, as
  // RefusalsAndMessages shows.
  const S_VAGROB* g = made("Grob(\"label\" {4.} \"here\")");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->npoints, 1);
  EXPECT_FLOAT_EQ(g->points[0], 4.f);
  EXPECT_FLOAT_EQ(g->points[1], 0.f);
  EXPECT_FLOAT_EQ(g->points[2], 0.f);
  EXPECT_NE(g->stla, nullptr);
}

TEST_F(GrobTest, ColourSubsetNeedsColours) {
  // In this form the six numbers are a low and high bound for each colour component in turn, so {0
  // 0 1 1 0 0} admits pure green only. The wire cell has no vertex colours and is refused with two
  // messages.
  run("c = Grob(\"cell\" {1. 1. 1.})\ng = Grob(c {0. 1. 0. 1. 0. 1.})\n");
  EXPECT_NE(reported.find("[3650] Grob(g R6): subgrob of certain color: individual vertex colors undefined"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("[1486] wrong arguments in function Grob"), std::string::npos);
  // The solid box is green everywhere: a green box keeps it all, a red
  // one nothing.
  const S_VAGROB* g = made("Grob(Grob(\"BOX\" {1. 1. 1.}) {0. 0. 1. 1. 0. 0.})");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 36);
  EXPECT_EQ(g->ntr, 12);
  // Red must be 1 here while green and blue may be anything. No vertex fits, and the result is an
  // object without points, not a missing one.
  g = made("Grob(Grob(\"BOX\" {1. 1. 1.}) {1. 1. 0. 1. 0. 1.})");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 0);
}

TEST_F(GrobTest, TrimCutsByABoxOfPositions) {
  run("c = Grob(\"cell\" {10. 10. 10.})\ng = Trim(c {0. 0. 0. 11. 11. 1.})\n");
  const S_VAGROB* g = grob("g");
  ASSERT_NE(g, nullptr) << reported;
  // The box ends at z = 1, so the four corners at z = 0 stay with the four edges between them. The
  // upright edges reach z = 10 and go.
  EXPECT_EQ(g->npoints, 4);
  EXPECT_EQ(g->nll, 4);
}

TEST_F(GrobTest, ElementsOfGraphicsObjectArrays) {
  // Brackets count elements from 1, but the index given to Grob counts from 0: p[1] is what
  // Grob(p) returns, Grob(p 1) is the empty second element, and Grob(p 2) is already past the end.
  run("p = Parray(grob 2)\np[1] = Grob(\"cell\" {1. 1. 1.})\n");
  ASSERT_EQ(reported, "");
  const S_VAGROB* g = made("Grob(p)");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 8);
  EXPECT_EQ(g->nll, 12);
  // An empty element gives the empty object; an index past the end falls
  // through to the syntax text.
  g = made("Grob(p 1)");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->npoints, 0);
  run("h = Grob(p 2)\n");
  EXPECT_EQ(printed, kGrobErr);
  EXPECT_NE(reported.find("[1486] wrong arguments in function Grob"), std::string::npos);
}

// A two-triangle strip with colours: points 0..3 at x = 0..3.
S_VAGROB* strip() {
  // The points are (0,0), (1,1), (2,0) and (3,1) at z = 0, with red rising 0, 0.25, 0.5, 0.75.
  // Green, blue and z rely on the zeroed allocation.
  S_VAGROB* g = mkbfgrob();
  g->npoints = 4;
  g->points = static_cast<float*>(banew0(12 * sizeof(float)));
  g->kr = static_cast<float*>(banew0(12 * sizeof(float)));
  g->tr = static_cast<int*>(banew0(6 * sizeof(int)));
  for (int i = 0; i < 4; i++) {
    g->points[3 * i] = static_cast<float>(i);
    g->points[3 * i + 1] = static_cast<float>(i % 2);
    g->kr[3 * i] = 0.25f * static_cast<float>(i);
  }
  const int tr[6] = {0, 1, 2, 1, 2, 3};
  for (int k = 0; k < 6; k++) g->tr[k] = tr[k];
  g->ntr = 2;
  return g;
}

TEST_F(GrobTest, TruncateKeepsWholeElementsInsideTheBox) {
  S_VAGROB* src = strip();
  struct {
    // The order depends on the mode. A position box lists three minima and then three maxima; a
    // colour box lists minimum and maximum for each component in turn. So {0, 0.5, 0, 0, 0, 0} by
    // colour admits red up to 0.5, which is points 0 to 2 and the first triangle.
    double box[6];
    long long mode;
    int points, triangles;
  } cases[] = {
      // By position: x up to 2 keeps the first triangle; point 3 goes.
      {{0, 0, 0, 2, 1, 0}, 0, 3, 1},
      // A vertex inside but used only by triangles reaching out is dropped.
      {{1, 0, 0, 2.5, 1, 0}, 0, 0, 0},
      {{-1, -1, -1, 9, 9, 9}, 0, 4, 2},
      // By colour: a bound equal to a component keeps that vertex.
      {{0.25, 0.75, 0, 0, 0, 0}, TRUNC_BY_COLOR, 3, 1},
      {{0, 0.5, 0, 0, 0, 0}, TRUNC_BY_COLOR, 3, 1},
      {{0, 0.5, 0.1, 1, 0, 0}, TRUNC_BY_COLOR, 0, 0},
  };
  for (const auto& c : cases) {
    S_VAGROB* dst = mkbfgrob();
    ASSERT_EQ(truncateGrob(src, dst, c.box, c.mode), 1);
    EXPECT_EQ(dst->npoints, c.points) << c.box[0] << " " << c.box[1] << " mode " << c.mode;
    EXPECT_EQ(dst->ntr, c.triangles) << c.box[0] << " " << c.box[1];
    // Triangles must be renumbered to the points kept; an index carried over from the source could
    // run past the shorter array.
    for (int t = 0; t < 3 * dst->ntr; t++) EXPECT_LT(dst->tr[t], dst->npoints);
  }
  // The kept triangle's points come in source order with their colours.
  S_VAGROB* dst = mkbfgrob();
  const double box[6] = {1, 0, 0, 3, 1, 0};
  ASSERT_EQ(truncateGrob(src, dst, box, 0), 1);
  ASSERT_EQ(dst->npoints, 3);
  EXPECT_FLOAT_EQ(dst->points[0], 1.f);
  EXPECT_FLOAT_EQ(dst->kr[0], 0.25f);
  // Source points 1, 2, 3 become 0, 1, 2, so the kept triangle 1 2 3 must read 0 1 2.
  EXPECT_EQ(dst->tr[0], 0);
  EXPECT_EQ(dst->tr[2], 2);
}

TEST_F(GrobTest, TruncatePointCloudKeepsPointsInside) {
  S_VAGROB* src = strip();
  // Without triangles or lines no element decides which points stay, so each point is judged on
  // its own. Points 1 and 3 fail on y = 1, point 0 on x = 0.
  src->ntr = 0;
  S_VAGROB* dst = mkbfgrob();
  const double box[6] = {0.5, 0, 0, 3, 0.5, 0};
  ASSERT_EQ(truncateGrob(src, dst, box, 0), 1);
  EXPECT_EQ(dst->npoints, 1);  // only point 2 (2, 0, 0)
  EXPECT_FLOAT_EQ(dst->points[0], 2.f);
}

TEST_F(GrobTest, DistanceLinesBetweenAtoms) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_EQ(reported, "");
  struct {
    const char* call;
    // Each pair gives two points. One selection of three atoms has 3 pairs; two selections pair in
    // both directions, so 1:2 with itself gives 2 pairs. With align, atoms pair by position, 2
    // pairs instead of 4. The limits 0 to 4 keep neighbouring CA atoms, about 3.8 apart, and drop
    // 1 with 3: 4 pairs, 8 points.
    int points;
  } cases[] = {
      {"Grob(\"distance\" a_1ubi.a/1/ca a_1ubi.a/2/ca)", 2},
      {"Grob(\"distance\" a_1ubi.a/1:3/ca)", 6},
      {"Grob(\"distance\" a_1ubi.a/1/ca)", 0},
      // An atom in both selections never pairs with itself.
      {"Grob(\"distance\" a_1ubi.a/1:2/ca a_1ubi.a/1:2/ca)", 4},
      {"Grob(\"distance align\" a_1ubi.a/1:2/ca a_1ubi.a/3:4/ca)", 4},
      {"Grob(\"distance\" a_1ubi.a/1:3/ca a_1ubi.a/1:3/ca 0. 4.)", 8},
  };
  for (const auto& c : cases) {
    const S_VAGROB* g = made(c.call);
    ASSERT_NE(g, nullptr) << c.call << reported;
    EXPECT_EQ(g->npoints, c.points) << c.call;
    // The pairs are marked by the flag and the point order alone; the line list stays empty.
    EXPECT_EQ(g->nll, 0) << c.call;
    EXPECT_NE(g->flags & GROB_DISTANCE, 0u) << c.call;
    if (c.points) {
      EXPECT_NE(g->kr, nullptr) << c.call;
    }
  }
  run("g = Grob(\"distance align\" a_1ubi.a/1:2/ca a_1ubi.a/3/ca)\n");
  EXPECT_NE(reported.find("[3780] Grob(a a s): two selections have different size 2 vs. 1"), std::string::npos)
      << reported;
}

TEST(GeoSphereTest, PartsAndCounts) {
  // These are the n of the sphere counts above: 6 parts fit the ball's 720 triangles, 20 parts the
  // 8000 of the array form.
  EXPECT_EQ(geoSphereParts(2), 1);
  EXPECT_EQ(geoSphereParts(11), 6);
  EXPECT_EQ(geoSphereParts(32), 20);
}

}  // namespace fgrob_test
