// Tests of readdata, the ranges and scales of an XY plot, on a plot state
// filled here: the automatic rulers with and without exact (their one
// refinement to a half or a fifth), ranges of equal values (also with
// exact, which must still give a finite scale), origin, link, requested
// ranges with the regression of two points on one X, the error [2286]
// with the line action against the dot action, line widths from point
// labels with [2285], and the warning [252].
#include "engine/io/write/plotrange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/io/write/plotstate.h"
#include "tests/engine/testscript.h"

namespace plotrange_test {

using testshell::drain;

class PlotRangeTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    S_PLOT_STATE& p = plotState;
    p.npt = p.nptx = 0;
    p.vx_xpa = p.vx_ypa = p.vx_0 = p.vx_ex = p.vxLink = p.vx_ll_regression = 0;
    p.xfr = p.xto = p.yfr = p.yto = 0;
    p.napt = nullptr;
    p.wk = nullptr;
    p.wili = 1;
    p.napv = "line";
    p.ixle = 460;
    p.iyle = 368;
  }
  // Loads the points (x[i], y[i]) and runs readdata; what it reported in
  // `reported`.
  int load(const std::vector<double>& x, const std::vector<double>& y) {
    xs = x;
    ys = y;
    plotState.x = xs.data();
    plotState.y = ys.data();
    plotState.nptx = static_cast<int>(xs.size());
    plotState.npt = static_cast<int>(ys.size());
    drain(out);
    testing::internal::CaptureStderr();
    int r = readdata();
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    return r;
  }
  std::vector<double> xs, ys;
};

// One axis's automatic ruler: the X values given, the Y values 0 ... 1.
struct Ruler {
  const char* what;
  std::vector<double> x;
  int exact;
  double xmi, xmx;  // the plotted range
  int kdx;
  double dx;
  int ixmi, ixmx;
};

TEST_F(PlotRangeTest, AutomaticRulersRoundTheRangeOutToWholeSteps) {
  const Ruler cases[] = {
      {"0-3", {0, 1, 2, 3}, 0, -0.5, 3.5, 5, -1, -1, 7},
      {"0-3 exact", {0, 1, 2, 3}, 1, 0, 3, 2, -1, 0, 15},
      {"0-45", {0, 15, 30, 45}, 0, -10, 50, 1, 1, -1, 5},
      {"0-45 exact", {0, 15, 30, 45}, 1, 0, 45, 5, 0, 0, 9},
      {"1.2-7.9", {1.2, 3, 7.9, 5}, 0, 1, 8, 1, 0, 1, 8},
      {"-3-120", {-3, 0, 60, 120}, 0, -20, 140, 2, 1, -1, 7},
  };
  for (const Ruler& c : cases) {
    plotState.vx_ex = c.exact;
    ASSERT_EQ(load(c.x, {0, 1, 0, 1}), 1) << c.what;
    const S_PLOT_STATE& p = plotState;
    EXPECT_NEAR(p.xmi, c.xmi, 1e-9) << c.what;
    EXPECT_NEAR(p.xmx, c.xmx, 1e-9) << c.what;
    EXPECT_EQ(p.kdx, c.kdx) << c.what;
    EXPECT_EQ(p.dx, c.dx) << c.what;
    EXPECT_EQ(p.ixmi, c.ixmi) << c.what;
    EXPECT_EQ(p.ixmx, c.ixmx) << c.what;
    EXPECT_NEAR(p.xsk, 460 / (c.xmx - c.xmi), 1e-9) << c.what;
    EXPECT_NEAR(p.xsp, p.xsk * c.kdx * std::pow(10.0, c.dx), 1e-9) << c.what;
    EXPECT_EQ(reported, "") << c.what;
  }
}

// Equal values: the range is widened to 1e-6 around them before the
// ruler, with or without exact, so the scale stays finite; values far
// from 0 still number their marks within an int.
TEST_F(PlotRangeTest, EqualValuesGiveAFiniteScale) {
  struct Case {
    double v;
    int exact;
  } cases[] = {{5, 0}, {5, 1}, {0, 1}, {-2.5, 0}, {1e6, 1}, {3e12, 0}};
  for (const Case& c : cases) {
    plotState.vx_ex = c.exact;
    plotState.vx_xpa = 0;
    ASSERT_EQ(load({c.v, c.v, c.v}, {1, 2, 3}), 1) << c.v;
    const S_PLOT_STATE& p = plotState;
    EXPECT_TRUE(std::isfinite(p.xsk) && p.xsk > 0) << c.v << " exact " << c.exact;
    EXPECT_LT(p.xmi, c.v) << c.v;
    EXPECT_GT(p.xmx, c.v) << c.v;
    EXPECT_LT(p.ixmi, p.ixmx) << c.v;
  }
  // The range before the ruler of the value 5 without exact.
  plotState.vx_ex = 0;
  plotState.vx_xpa = 1;
  plotState.xfr = plotState.xto = 5;
  ASSERT_EQ(load({5, 5}, {1, 2}), 1);
  EXPECT_NEAR(plotState.xmi, 4.9999995, 1e-12);
  EXPECT_NEAR(plotState.xmx, 5.0000005, 1e-12);
  // A requested range of zero width with exact.
  plotState.vx_ex = 1;
  ASSERT_EQ(load({5, 5}, {1, 2}), 1);
  EXPECT_TRUE(std::isfinite(plotState.xsk));
}

TEST_F(PlotRangeTest, OriginAndLinkExtendTheRanges) {
  // Origin (exact, so that no margin moves the ends): Y from 0.
  plotState.vx_0 = 1;
  plotState.vx_ex = 1;
  ASSERT_EQ(load({1, 2, 3, 4}, {5, 6, 7, 8}), 1);
  EXPECT_EQ(plotState.ymi, 0);
  EXPECT_EQ(plotState.ymx, 8);
  EXPECT_EQ(plotState.xmi, 0);
  plotState.vx_0 = 0;
  // Link: X range 10, Y range 4; Y is widened by 3 on each side, then
  // both rulers round the same range.
  plotState.vxLink = 1;
  ASSERT_EQ(load({0, 10}, {3, 7}), 1);
  EXPECT_EQ(plotState.ymi, 0);
  EXPECT_EQ(plotState.ymx, 10);
  EXPECT_EQ(plotState.xmx - plotState.xmi, plotState.ymx - plotState.ymi);
}

TEST_F(PlotRangeTest, RegressionOfTheCountedPoints) {
  plotState.vx_ll_regression = 1;
  ASSERT_EQ(load({0, 1, 2, 3}, {1, 3, 5, 7}), 1);
  EXPECT_NEAR(plotState.A, 2, 1e-12);
  EXPECT_NEAR(plotState.B, 1, 1e-12);
  EXPECT_NEAR(plotState.S, 0, 1e-12);
  // Two counted points on one X with a requested X range: the slope from
  // the ranges.
  plotState.vx_xpa = 1;
  plotState.xfr = 0;
  plotState.xto = 4;
  ASSERT_EQ(load({2, 2, 9}, {1, 5, 0}), 1);
  EXPECT_NEAR(plotState.A, (5.0 - 1.0) / (4.0 - 0.0), 1e-12);
  EXPECT_NE(reported.find("[252] 33.3% of 3 loaded points fall out of XY range (1 out of X, 0 out of Y)"),
            std::string::npos)
      << reported;
}

TEST_F(PlotRangeTest, NoPointInsideTheRangesStopsAllButALine) {
  plotState.vx_xpa = plotState.vx_ypa = 1;
  plotState.xfr = 10, plotState.xto = 20, plotState.yfr = 10, plotState.yto = 20;
  EXPECT_EQ(load({1, 2}, {1, 2}), 1);
  EXPECT_NE(reported.find("[2286] All 2 loaded points fall out of the selected XY range"), std::string::npos)
      << reported;
  plotState.napv = "dot";
  EXPECT_EQ(load({1, 2}, {1, 2}), 0);
  EXPECT_NE(reported.find("[2286]"), std::string::npos);
  // Only the X range requested: nothing to draw within.
  plotState.napv = "line";
  plotState.vx_ypa = 0;
  EXPECT_EQ(load({1, 2}, {1, 2}), 0);
}

TEST_F(PlotRangeTest, PointLabelsGiveLineWidths) {
  struct Case {
    const char* label;
    float width;
    bool error;
  } cases[] = {{"_xline", 2, false}, {"_xxxline", 4, false}, {"_line2.5", 2.5f, false},
               {"_line", 1, false},  {"_line0", 1, true},    {"plain", 7, false},
               {"_dot", 7, false}};
  for (const Case& c : cases) {
    char* labels[2] = {const_cast<char*>("a"), const_cast<char*>(c.label)};
    float wk[2] = {7, 7};
    plotState.napt = labels;
    plotState.wk = wk;
    ASSERT_EQ(load({0, 1}, {0, 1}), 1) << c.label;
    EXPECT_EQ(wk[1], c.width) << c.label;
    EXPECT_EQ(reported.find("[2285] Line width wk[1]=0.000000") != std::string::npos, c.error)
        << c.label << ": " << reported;
  }
}

TEST_F(PlotRangeTest, InformationLines) {
  setLogical("l_info", 1);
  plotState.vx_ll_regression = 1;
  ASSERT_EQ(load({0, 1, 2, 3}, {0, 1, 4, 9}), 1);
  EXPECT_NE(printed.find(" Info> 4 points loaded. xmin=-0.500000 xmax=3.500000 ymin=-1.000000 ymax=10.000000\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find(" Info> Xmin=0.000000 Xmax=3.000000 Ymin=0.000000 Ymax=9.000000\n"), std::string::npos);
  EXPECT_NE(printed.find(" Info> Linear regression: Y = 3.000000*X -1.000000   Stand.dev.="), std::string::npos)
      << printed;
}

}  // namespace plotrange_test
