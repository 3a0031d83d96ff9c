// The older Wavefront-like text form through read grob: fans and
// polylines with positive and negative indices, the counts of the first
// pass, kept and dropped colours and normals, ignored lines and errors.
#include "graphics/grob/grobtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/testscript.h"

namespace grobtext_test {

// Small texts go through the script command read grob, and the tests compare the arrays, flags and
// messages that come out with worked values. The fixture writes each text to the same w.gro in the
// home, reads it as variable g and returns what grobNamed finds, which is nullptr for a refused
// file. Since the name is shared, a test that reads on after a success deletes g first.
class GrobTextTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  S_VAGROB* read(const std::string& text) {
    testshell::writeFile(home + "/w.gro", text);
    run(("read grob \"" + home + "/w.gro\" name=\"g\"\n").c_str());
    return grobNamed("g");
  }
};

TEST_F(GrobTextTest, FacesAndLines) {
  const std::string four = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  struct Case {
    std::string text;
    int points;
    std::vector<int> tr, ll;
    std::string info;  // after " Info> grob g "
  } cases[] = {
      {four + "f 1 2 3 4\n", 4, {0, 1, 2, 0, 2, 3}, {}, "(4 points, 0 lines, 2 triangles)"},
      {four + "v 2 2 0\nf -1 -2 -3\n", 5, {4, 3, 2}, {}, "(5 points, 0 lines, 1 triangles)"},
      // 9 is past the points read: no triangle, the first pass's count stays.
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", 3, {}, {}, "(3 points, 0 lines, 1 triangles)"},
      {four + "l 1 2 3\n", 4, {}, {0, 1, 1, 2}, "(4 points, 2 lines)"},
      {"#triples ordered\n" + four + "f 1/1/1 2/2/2 3//3\n", 4, {0, 1, 2}, {}, "(4 points, 0 lines, 1 triangles ordered)"},
      // Indices count only the points read so far.
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", 3, {}, {}, "(3 points, 0 lines, 1 triangles)"},
  };
  // Traced: f 1 2 3 4 is a fan around its first corner, 0 1 2 and 0 2 3 once counted from zero.
  // With five points read, -1 -2 -3 are 4 3 2.
  for (const Case& c : cases) {
    const S_VAGROB* g = read(c.text);
    ASSERT_NE(g, nullptr) << c.text << reported;
    EXPECT_EQ(g->npoints, c.points) << c.text;
    EXPECT_EQ(std::vector<int>(g->tr, g->tr + 3 * g->ntr), c.tr) << c.text;
    EXPECT_EQ(std::vector<int>(g->ll, g->ll + 2 * g->nll), c.ll) << c.text;
    // The summary is checked apart from the arrays because the two may differ: f 1 2 9 over three
    // points reports one triangle while tr stays empty.
    EXPECT_NE(reported.find(" Info> grob g " + c.info + " loaded from Wavefront \"" + home + "/w.gro\""),
              std::string::npos)
        << c.text << reported;
    // The word ordered in the expected text doubles as the expected state of the flag.
    EXPECT_EQ((g->flags & GROB_ORDERED_TRIPLES) != 0, c.info.find("ordered") != std::string::npos);
    run("delete g\n");
  }
}

TEST_F(GrobTextTest, ColoursAndNormalsPerPoint) {
  const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // Two colours for three points are too few, so all are dropped, while the three normals match
  // the point count and stay.
  S_VAGROB* g = read(three + "vt 1 0 0\nvt 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1 2 3\n");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->kr, nullptr);
  EXPECT_EQ(g->krsolid, 0);
  ASSERT_NE(g->norm, nullptr);
  EXPECT_EQ(std::vector<float>(g->norm, g->norm + 9), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_NE(reported.find(" Warning> [263] can only read textured grobs, where each point is provided with individual "
                          "color"),
            std::string::npos)
      << reported;
  run("delete g\n");
  // The reverse case: three colours are kept and the single normal is dropped.
  g = read(three + "vt 1 0 0\nvt 0 1 0\nvt 0 0 1\nvn 0 0 1\n");
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_NE(g->kr, nullptr);
  EXPECT_EQ(std::vector<float>(g->kr, g->kr + 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(g->norm, nullptr);
  EXPECT_NE(reported.find(" Warning> [264] can only read shaded grobs"), std::string::npos) << reported;
}

TEST_F(GrobTextTest, IgnoredLinesAndErrors) {
  // With l_bug set, skipped lines are named in the printed output, not in the reported messages.
  setLogical("l_bug", 1);
  const S_VAGROB* g = read("v 0 0 0\nvx 1 2 3\nv 1 0 0\nq\n");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->npoints, 2);
  EXPECT_NE(printed.find("ignored line #2  : vx 1 2 3"), std::string::npos) << printed;
  EXPECT_NE(printed.find("ignored line #4  : q"), std::string::npos) << printed;
  setLogical("l_bug", 0);
  run("delete g\n");
  struct Case {
    std::string text, error;
  } cases[] = {
      {"l 1 2\nvx 0 0 0\n", "[3594] Sorry, but the stuff in file  " + home + "/w.gro  does not look like a grob"},
      {"v 0 0 0\nv 1 0\n", "[3593] while reading line 2 from file  " + home + "/w.gro\n>> v 1 0"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 1 0 0\nvt 0 1\nvt 0 0 1\n", "[3593] while reading line 5"},
  };
  // Comparing the count of grobs before and after also catches a record left behind under some
  // other name than g.
  run("i_before = Nof(grob)\n");
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text), nullptr) << c.text;
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.text << reported;
  }
  run("i_after = Nof(grob)\n");
  EXPECT_EQ(integer("i_after"), integer("i_before"));
}

}  // namespace grobtext_test
