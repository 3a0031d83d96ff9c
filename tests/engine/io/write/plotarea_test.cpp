// Tests of the matrix area plot through the command loop: a 10 x 20
// matrix painted as 200 cells in 129 rainbow levels with its rulers, the
// reversed colour range, the refused colour range [249], both orders of
// the transparency range, a matrix of equal values, comment lines in
// place of the ruler numbers, square cells with link, the four rainbow
// styles, the names array, and every page rendered by ghostscript inside
// its bounding box.
#include "engine/io/write/plotarea.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/interp_pending.h"  // rd_krcd
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/write/plotpagefixture.h"

namespace plotarea_test {

using plotpagefixture::count;
using plotpagefixture::linesEnding;
using plotpagefixture::linesWith;
using testshell::readFile;

// The cell lines "j i SQ" of a page, each with the setrainb level it was
// painted at.
struct Cells {
  std::vector<std::string> levels;          // the setrainb values in order
  std::map<std::pair<int, int>, std::string> at;  // (row, column) -> level
  std::vector<std::pair<int, int>> order;   // cells in the order written
  int repeated = 0;                         // cells written more than once
};

Cells cellsOf(const std::string& eps) {
  Cells c;
  std::string level;
  for (const std::string& line : linesWith(eps, "")) {
    int i = 0, j = 0;
    char tail[8] = "";
    if (line.size() > 9 && line.compare(line.size() - 9, 9, " setrainb") == 0 && line[0] != '%' &&
        line.find('{') == std::string::npos) {
      level = line.substr(0, line.size() - 9);
      c.levels.push_back(level);
    } else if (std::sscanf(line.c_str(), "%d %d %7s", &j, &i, tail) == 3 && std::string(tail) == "SQ") {
      if (c.at.count({i, j})) c.repeated++;
      c.at[{i, j}] = level;
      c.order.push_back({i, j});
    }
  }
  return c;
}

// The colour value of the level that value v falls into for the range
// lo..hi (K = 128 / (hi - lo)).
std::string levelOf(float v, double lo, double hi) {
  const double K = 128 / (hi - lo);
  int k = 0;
  while (k < 128 && !(v < static_cast<float>((k + 1) / K + lo))) k++;
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", k / 64.0 - 1);
  return text;
}

class PlotArea : public plotpagefixture::PlotPageTest {
protected:
  void SetUp() override {
    PlotPageTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    plotpagefixture::readPaletteQuietly();
    setLogical("l_warn", 1);
    // 10 rows of 20 columns from 0 to 1 by rows.
    std::vector<float> v;
    for (int k = 0; k < 200; k++) v.push_back(static_cast<float>(k / 199.0));
    matrix("M_a", 10, 20, v);
  }
  void TearDown() override {
    if (sh) sh->autoStartup = 0;
    PlotPageTest::TearDown();
  }
  float value(int i, int j) const { return static_cast<float>((i * 20 + j) / 199.0); }
  // Runs the plot command line and returns the page it wrote to name.eps,
  // checked to render inside its bounding box.
  std::string plot(const std::string& words, const char* name, const char* warning = nullptr) {
    run(("plot area M_a " + words + " \"" + name + "\"\n").c_str());
    if (warning) EXPECT_NE(reported.find(warning), std::string::npos) << words << reported;
    else EXPECT_EQ(reported, "") << words;
    std::string eps = readFile(home + "/" + name + ".eps");
    expectRendersOnThePage(eps, name);
    return eps;
  }
};

TEST_F(PlotArea, EveryCellIsPaintedOnceAtItsLevel) {
  std::string eps = plot("", "plain");
  Cells c = cellsOf(eps);
  ASSERT_EQ(c.levels.size(), 129u);
  for (int k = 0; k < 129; k++) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", k / 64.0 - 1);
    EXPECT_EQ(c.levels[static_cast<size_t>(k)], text);
  }
  EXPECT_EQ(c.order.size(), 200u);
  EXPECT_EQ(c.repeated, 0);
  for (int i = 0; i < 10; i++)
    for (int j = 0; j < 20; j++) EXPECT_EQ((c.at[{i, j}]), levelOf(value(i, j), 0, 1)) << i << " " << j;
  // 1 is the red end, 0 the blue end; level 0 holds the values below 1/128.
  EXPECT_EQ((c.at[{9, 19}]), "1.000");
  EXPECT_EQ((c.at[{0, 0}]), "-1.000");
  EXPECT_EQ((c.at[{0, 1}]), "-1.000");
  EXPECT_EQ((c.at[{0, 2}]), "-0.984");
  // Within a level, row by row from row 0.
  for (size_t q = 1; q < c.order.size(); q++)
    if (c.at[c.order[q]] == c.at[c.order[q - 1]]) {
      EXPECT_LT(c.order[q - 1], c.order[q]);
    }
  // One unit per cell on the 460 x 368 frame, SQ fills the cell.
  EXPECT_NE(eps.find("23.000000 36.800000 scale\n% UNCOMMENT ONLY ONE OF THE RAINBOW VARIANTS:\n"), std::string::npos);
  EXPECT_NE(eps.find("/SQ {1 1 rectfill} def\n%/SQ {newpath moveto 0 1 rlineto 1 0 rlineto 0 -1 rlineto "
                     "closepath fill} def % uncomment for Level1 printers\n"),
            std::string::npos);
  EXPECT_EQ(count(eps, " /setrainb {dup 0 lt {1 add dup 1} {1 exch 1 exch sub dup} ifelse setrgbcolor} def % "
                       "blue/white/red\n"),
            1);
  EXPECT_EQ(count(eps, "\n%/setrainb"), 3);
  // Rulers 0 to 20 by 10 and 0 to 10 by 1; no exponent label.
  EXPECT_EQ(linesEnding(eps, " xtic"),
            (std::vector<std::string>{"(0) 0.000 xtic", "(10) 230.000 xtic", "(20) 460.000 xtic"}));
  std::vector<std::string> y = linesEnding(eps, " ytic");
  ASSERT_EQ(y.size(), 11u);
  EXPECT_EQ(y[1], "(1) 36.800 ytic");
  EXPECT_EQ(y[10], "(10) 368.000 ytic");
  EXPECT_EQ(count(eps, "(*10)"), 0);
  EXPECT_NE(eps.find("(VEK plot) dup"), std::string::npos);
  EXPECT_NE(eps.find("(X) dup stringwidth"), std::string::npos);
}

TEST_F(PlotArea, AColourRangeGivenHighToLowReversesTheScale) {
  Cells plain = cellsOf(plot("", "plain"));
  std::string eps = plot("color={1.0, 0.0}", "reversed");
  Cells reversed = cellsOf(eps);
  EXPECT_EQ(reversed.order, plain.order);
  EXPECT_EQ(reversed.at, plain.at);
  EXPECT_EQ(count(eps, "/setrainb {neg "), 4);
  EXPECT_EQ(count(eps, " /setrainb {neg dup 0 lt {1 add dup 1}"), 1);
  // Low to high is the normal order; a narrower range puts more cells at
  // the ends.
  Cells narrow = cellsOf(plot("color={0.25, 0.75}", "narrow"));
  EXPECT_EQ((narrow.at[{0, 10}]), "-1.000");
  EXPECT_EQ((narrow.at[{9, 10}]), "1.000");
  EXPECT_EQ((narrow.at[{5, 0}]), levelOf(value(5, 0), 0.25, 0.75));
}

TEST_F(PlotArea, AColourRangeNotOfTwoDifferentValuesWarns) {
  const std::string plain = plot("", "plain");
  for (const char* option : {"color={0.5}", "color={0.3, 0.3}", "color={0.1, 0.2, 0.3}"}) {
    std::string eps = plot(option, "warned", " Warning> [249] option syntax: color=R_2min_max \n");
    EXPECT_EQ(cellsOf(eps).at, cellsOf(plain).at) << option;
    EXPECT_EQ(count(eps, "{neg "), 0) << option;
  }
}

TEST_F(PlotArea, TransparencyLeavesCellsUnpaintedInEitherOrder) {
  // From 0.4 to 0.6: those cells stay unpainted, levels wholly inside are
  // left out.
  Cells outside = cellsOf(plot("transparent={0.4, 0.6}", "outside"));
  int expected = 0;
  for (int i = 0; i < 10; i++)
    for (int j = 0; j < 20; j++) {
      const double v = value(i, j);
      const bool shown = v < 0.4 || v > 0.6;
      expected += shown;
      EXPECT_EQ(outside.at.count({i, j}), shown ? 1u : 0u) << v;
      if (shown) {
        EXPECT_EQ((outside.at[{i, j}]), levelOf(value(i, j), 0, 1));
      }
    }
  EXPECT_EQ(static_cast<int>(outside.order.size()), expected);
  EXPECT_LT(outside.levels.size(), 129u);
  EXPECT_GT(outside.levels.size(), 100u);
  // From 0.6 down to 0.4: only the cells strictly between are painted,
  // under all 129 levels.
  Cells inside = cellsOf(plot("transparent={0.6, 0.4}", "inside"));
  EXPECT_EQ(inside.levels.size(), 129u);
  EXPECT_EQ(static_cast<int>(inside.order.size()), 200 - expected);
  for (const auto& cell : inside.order) {
    const double v = value(cell.first, cell.second);
    EXPECT_TRUE(v > 0.4 && v < 0.6) << v;
  }
  // Not two values: no transparency.
  EXPECT_EQ(cellsOf(plot("transparent={0.5}", "opaque")).order.size(), 200u);
}

TEST_F(PlotArea, EqualValuesFallIntoTheLowestLevel) {
  matrix("M_e", 3, 4, std::vector<float>(12, 2.5f));
  run("plot area M_e \"equal\"\n");
  EXPECT_EQ(reported, "");
  const std::string eps = readFile(home + "/equal.eps");
  Cells c = cellsOf(eps);
  EXPECT_EQ(c.order.size(), 12u);
  for (const auto& cell : c.at) EXPECT_EQ(cell.second, "-1.000");
  EXPECT_EQ(plotAreaState.K, 1);
  expectRendersOnThePage(eps, "equal");
}

// A matrix read from a file may hold values that are not numbers or are
// infinite: the colour range comes from the finite ones and the page stays
// finite.
TEST_F(PlotArea, ValuesThatAreNotFiniteLeaveTheScaleFinite) {
  matrix("M_n", 2, 3, {0, 1, std::nanf(""), INFINITY, -INFINITY, 0.5f});
  run("plot area M_n \"nonfinite\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(plotAreaState.kmin, 0);
  EXPECT_EQ(plotAreaState.kmax, 1);
  const std::string eps = readFile(home + "/nonfinite.eps");
  Cells c = cellsOf(eps);
  EXPECT_EQ(c.levels.size(), 129u);
  EXPECT_EQ((c.at[{0, 0}]), "-1.000");
  EXPECT_EQ((c.at[{0, 1}]), "1.000");
  EXPECT_EQ((c.at[{1, 1}]), "-1.000");
  EXPECT_EQ((c.at[{1, 2}]), "0.000");
  EXPECT_EQ(c.at.count({0, 2}), 0u);  // not a number: in no level
  EXPECT_EQ(c.order.size(), 4u);
  EXPECT_EQ(count(eps, "nan"), 0);
  EXPECT_EQ(count(eps, "inf"), 0);
  expectRendersOnThePage(eps, "nonfinite");
}

TEST_F(PlotArea, CommentsAlongTheEdgesReplaceTheRulerNumbers) {
  const std::string x(20, 'x'), y(10, 'y');
  const std::string words = "comment={\"" + x + "\", \"" + y + "\", \"ABCDEFGHIJKLMNOPQRST\", \"" + y + "\"}";
  std::string eps = plot(words, "comments");
  EXPECT_EQ(linesEnding(eps, " xtic").size(), 0u);
  EXPECT_EQ(linesEnding(eps, " ytic").size(), 0u);
  // One character per cell: 20 a line along X, 10 along Y.
  EXPECT_EQ(count(eps, "(" + x + ")\n{fixshow} forall\n"), 1);
  EXPECT_EQ(count(eps, "(" + y + ")\n{fixshow} forall\n"), 2);
  EXPECT_NE(eps.find("/fixshow {s 0 3 -1 roll put s stringwidth pop -2 div dup 23.000000 add 0 rmoveto"),
            std::string::npos);
  EXPECT_NE(eps.find("/fixshow {s 0 3 -1 roll put s stringwidth pop -2 div dup 36.800000 add 0 rmoveto"),
            std::string::npos);
  // The axis titles give way to the comments.
  EXPECT_NE(eps.find("230 -40.00 moveto ( ) dup"), std::string::npos);
  // With a grid the rulers come back.
  eps = plot(words + " grid", "commentsgrid");
  EXPECT_EQ(linesEnding(eps, " xtic").size(), 3u);
  EXPECT_GT(count(eps, "setdash"), 0);
}

TEST_F(PlotArea, LinkMakesTheCellsSquare) {
  plot("link", "linked");
  const S_PLOT_STATE& p = plotState;
  EXPECT_NEAR(p.xsk / p.ysk, 1, 0.01) << p.ixle << " x " << p.iyle;
}

TEST_F(PlotArea, TheChosenRainbowStyleIsTheOneUncommented) {
  const char* styles[] = {"black/white", "blue/white/red", "blue/rainbow/red", "white/rainbow/red"};
  for (int s = 0; s < 4; s++) {
    setChoice("PLOT.rainbowStyle", s);
    std::string eps = plot("", "style");
    for (int t = 0; t < 4; t++) {
      const std::string tail = std::string("% ") + styles[t] + "\n";
      std::vector<std::string> defs = linesEnding(eps, tail.substr(0, tail.size() - 1));
      ASSERT_EQ(defs.size(), 1u) << styles[t];
      EXPECT_EQ(defs[0][0], t == s ? ' ' : '%') << styles[s] << " " << styles[t];
    }
    // The second line of white/rainbow/red leads with the same character.
    EXPECT_EQ(count(eps, s == 3 ? "\n     {dup dup neg" : "\n%    {dup dup neg"), 1) << styles[s];
  }
}

TEST_F(PlotArea, ANamesArrayOfThreeGivesTheTitles) {
  std::string eps = plot("{\"Map (a)\", \"res\\\\i\", \"j)\"}", "names");
  EXPECT_NE(eps.find("(Map \\(a\\)) dup stringwidth pop 2 div neg"), std::string::npos);
  EXPECT_NE(eps.find("(res\\\\i) dup stringwidth pop -0.5 mul"), std::string::npos);
  EXPECT_NE(eps.find("90 rotate (j\\)) dup"), std::string::npos);
}

TEST_F(PlotArea, AnEmptyMatrixIsRefused) {
  S_VAMT empty{};
  std::string title;
  testing::internal::CaptureStderr();
  EXPECT_EQ(plotAreaSetup(&empty, &title), 0);
  EXPECT_EQ(plotAreaSetup(nullptr, &title), 0);
  std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find("[2272] Syntax: plot area M_data [...options...]"), std::string::npos) << errors;
}

}  // namespace plotarea_test
