// The graph forms of Distance and Matrix on graphics objects through the
// command loop: a path of four points, an object without segments, the
// limit argument, and the refusals with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace fgrobgraph_test {

using testscript::Script;

// The two objects differ in connection: in g_p each point can be reached from the others, in g_two
// neither can, which brings out the values used for unreachable pairs.
class GrobGraphFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // g_p: four points joined in a path 1-2-3-4; g_two: two loose points.
    S_VAGROB* p = grobVariable("g_p");
    freeGrob(p);
    // Twelve coordinates make four points. The last list holds pairs of point indices counted from
    // 0, so {0, 1, 1, 2, 2, 3} is three segments.
    grobfixture::fill(p, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, {}, {0, 1, 1, 2, 2, 3});
    S_VAGROB* two = grobVariable("g_two");
    freeGrob(two);
    grobfixture::fill(two, {0, 0, 0, 1, 0, 0}, {});
  }
  // The matrix is flattened row by row. A missing variable gives an empty vector, so the
  // comparison fails without a null pointer being followed.
  std::vector<float> values(const char* name) {
    const S_VAMT* m = static_cast<const S_VAMT*>(settingRecord(name, WD_MATRIX));
    std::vector<float> v;
    if (!m) return v;
    for (int i = 0; i < m->rows; i++)
      for (int k = 0; k < m->cols; k++) v.push_back(m->mt[i][k]);
    return v;
  }
};

TEST_F(GrobGraphFunctionTest, PathOfFour) {
  // Matrix puts X wherever no segment joins two points, the diagonal included. Distance with wire
  // uses 1000000 or the given limit for unreachable pairs, while grid keeps X even with limit 5. A
  // limit does not shorten a real path: with limit 2 the ends of g_p stay 3 apart.
  const float X = 16777216.f;
  const struct {
    const char* line;
    std::vector<float> want;
  } cases[] = {
      {"M_r = Matrix(g_p wire)\n", {X, 1, X, X, 1, X, 1, X, X, 1, X, 1, X, X, 1, X}},
      {"M_r = Distance(g_p wire)\n", {0, 1, 2, 3, 1, 0, 1, 2, 2, 1, 0, 1, 3, 2, 1, 0}},
      {"M_r = Distance(g_p grid)\n", {0, 1, 2, 3, 1, 0, 1, 2, 2, 1, 0, 1, 3, 2, 1, 0}},
      {"M_r = Distance(g_p wire 2)\n", {0, 1, 2, 3, 1, 0, 1, 2, 2, 1, 0, 1, 3, 2, 1, 0}},
      {"M_r = Matrix(g_two wire)\n", {X, X, X, X}},
      {"M_r = Distance(g_two wire)\n", {0, 1000000, 1000000, 0}},
      {"M_r = Distance(g_two wire 5)\n", {0, 5, 5, 0}},
      {"M_r = Distance(g_two wire 0)\n", {0, 0, 0, 0}},
      {"M_r = Distance(g_two grid 5)\n", {0, X, X, 0}},
  };
  for (const auto& c : cases) {
    run(c.line);
    // Several neighbouring cases expect the same matrix, so a refused command could leave a
    // matching M_r behind. The empty report rules that out.
    EXPECT_EQ(reported, "") << c.line;
    EXPECT_EQ(values("M_r"), c.want) << c.line;
  }
}

TEST_F(GrobGraphFunctionTest, Refusals) {
  const char* const wrongDistance =
      "[1469] wrong arguments. Syntax:\n  Distance( <I><I> | <R><R> | <as> <as> | <seq> <seq> ) <r>\n";
  const Script scripts[] = {
      {"print Distance(g_p wire -1)\n", "", "distance limit should not be negative"},
      {"print Distance(g_p grid -3)\n", "", "distance limit should not be negative"},
      {"print Distance(g_p box)\n", "", wrongDistance},
      {"print Matrix(g_p grid)\n", "", "[1525] wrong arguments in function Matrix"},
      // Arrays of two kinds fit no form.
      {"print Distance({1, 2} {3., 4.})\n", "", wrongDistance},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fgrobgraph_test
