// Tests of the plot's drawing actions on a filled plot state: the frame
// crossings of segments (inside, leaving, entering, passing, along and
// from an edge, through a corner), polylines clipped at the frame,
// markers and bars (above ymx, at ymi with and without labels), the
// series colours and the right, left, top and bottom legends, point
// label directives (colour, size, width, action, text labels escaped,
// directives that name no marker), the regression line and the filled
// form of an action; and whole plots through the command loop rendered
// by ghostscript: every action and legend place, directives, solid, the
// regression, a too thin line width and ranges that hold no point.
#include "engine/io/write/plotdraw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/colorlookup.h"
#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/interp_pending.h"  // rd_krcd
#include "engine/shell/interp/scratch.h"        // mnew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/write/plotpagefixture.h"
#include "tests/engine/testscript.h"

namespace plotdraw_test {

using testshell::drain;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The lines of text that contain what, each with its line end.
std::string linesWith(const std::string& text, const std::string& what) {
  std::string found;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (line.find(what) != std::string::npos) found += line;
    at = end;
  }
  return found;
}

// The body of a drawing: what drawAction writes between its settings
// lines and its closing grestore.
std::string body(const std::string& text) {
  const size_t font = text.find("scalefont setfont\n");
  const size_t end = text.rfind("grestore\n");
  if (font == std::string::npos || end == std::string::npos) return "<" + text + ">";
  const size_t start = font + std::strlen("scalefont setfont\n");
  return text.substr(start, end - start);
}

// A started shell with the built-in palette (display gamma 1) and a plot
// state of a 460 x 368 frame, default widths and sizes, action "line" and
// no colour.
class PlotDrawTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    nkr = 0;
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
    ASSERT_EQ(rd_krcd(0), 1);
    ASSERT_STREQ(kr[4].name, "red");
    drain(out);
    S_PLOT_STATE& p = plotState;
    p.ixle = 460, p.iyle = 368;
    p.fnsz = 10, p.wili = 1, p.sz = 1, p.wk0 = 1;
    p.ikr = -1;
    p.napv = "line";
    p.napt = nullptr, p.wk = nullptr, p.serLabels = nullptr;
    p.LserLabels = "";
    p.vx_ll_regression = 0;
    ranges(0, 10, 0, 10);
  }
  void TearDown() override {
    plotState.x = plotState.y = nullptr;
    plotState.napt = nullptr, plotState.wk = nullptr, plotState.serLabels = nullptr;
    nkr = 0;
    ScriptTest::TearDown();
  }
  // Plotted ranges with the scales of the frame.
  void ranges(double xmi, double xmx, double ymi, double ymx) {
    S_PLOT_STATE& p = plotState;
    p.xmi = xmi, p.xmx = xmx, p.ymi = ymi, p.ymx = ymx;
    p.xsk = p.ixle / (xmx - xmi);
    p.ysk = p.iyle / (ymx - ymi);
  }
  // X values shared by the series of Y values (one series per nptx of them).
  void data(std::vector<double> xs, std::vector<double> ys) {
    x = std::move(xs), y = std::move(ys);
    plotState.x = x.data(), plotState.y = y.data();
    plotState.nptx = static_cast<int>(x.size());
    plotState.npt = static_cast<int>(y.size());
  }
  // One label per point, with a line width per point as the plot command
  // leaves them (the width of the action "line").
  void labels(std::vector<std::string> texts) {
    ASSERT_EQ(texts.size(), y.size());
    labelText = std::move(texts);
    labelPointers.clear();
    for (std::string& t : labelText) labelPointers.push_back(&t[0]);
    plotState.napt = labelPointers.data();
    widths.assign(labelText.size(), plotState.wk0);
    plotState.wk = widths.data();
  }
  void seriesLabels(std::vector<std::string> texts, const char* longest) {
    seriesText = std::move(texts);
    seriesPointers.clear();
    for (std::string& t : seriesText) seriesPointers.push_back(&t[0]);
    plotState.serLabels = seriesPointers.data();
    plotState.LserLabels = longest;
  }
  std::string draw() {
    int r = 0;
    std::string text = shown(drawAction, &r);
    EXPECT_EQ(r, 1);
    return text;
  }
  std::vector<double> x, y;
  std::vector<std::string> labelText, seriesText;
  std::vector<char*> labelPointers, seriesPointers;
  std::vector<float> widths;
};

TEST_F(PlotDrawTest, BorderCrossingsOfSegments) {
  // The frame is 0..10 by 0..10.
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    int n;
    double r[4];  // the n counted coordinates
  } cases[] = {
      {"inside", 1, 1, 9, 9, 0, {}},
      {"equal end points", 5, 5, 5, 5, 0, {}},
      {"leaving to the right", 5, 5, 15, 5, 2, {10, 5}},
      {"entering from the left", -5, 5, 5, 5, 2, {0, 5}},
      {"leaving at the top", 5, 5, 5, 20, 2, {5, 10}},
      {"entering from below", 2, -6, 2, 4, 2, {2, 0}},
      {"passing left to right", -5, 5, 15, 5, 4, {0, 5, 10, 5}},
      {"passing bottom to top", 5, -5, 5, 15, 4, {5, 0, 5, 10}},
      {"cutting the lower left corner", -2, 3, 3, -2, 4, {0, 1, 1, 0}},
      {"cutting the upper right corner", 7, 12, 12, 7, 4, {10, 9, 9, 10}},
      {"missing the frame on the left", -5, -5, -1, 20, 0, {}},
      {"passing above it", 5, 12, 15, 12, 0, {}},
      {"ending on the right edge", 5, 5, 10, 5, 0, {}},
      {"starting on the left edge inwards", 0, 5, 5, 5, 0, {}},
      {"starting on the bottom edge inwards", 4, 0, 6, 3, 0, {}},
      {"starting on the left edge outwards", 0, 5, -5, 5, 2, {0, 5}},
      {"along the bottom edge", 0, 0, 10, 0, 0, {}},
      {"along the left edge", 0, 2, 0, 8, 0, {}},
      // Outside along the edge's line: both ends are nudged inwards.
      {"along the bottom edge from outside to outside", -5, 0, 15, 0, 4, {0, 0.00125, 10, 0.00175}},
      // Through a corner only one crossing counts: x must lie strictly
      // between the ends of the bottom and top edges.
      {"through the upper left corner", -5, 5, 5, 15, 2, {0, 10}},
      {"through the lower right corner", 8, -2, 12, 2, 2, {10, 0}},
      {"to the upper right corner and beyond", 5, 5, 15, 15, 2, {10, 10}},
      {"from a point without a place", std::nan(""), 5, 15, 5, 0, {}},
      {"to a point without a place", 5, 5, 15, std::nan(""), 0, {}},
  };
  for (const Case& c : cases) {
    const int n = borderCross(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(n, c.n) << c.what;
    for (int i = 0; i < n && i < 4; i++) EXPECT_NEAR(plotState.r[i], c.r[i], 1e-9) << c.what << " r[" << i << "]";
  }
}

TEST_F(PlotDrawTest, EndPointsOnAnEdgeMoveInwardsByTheirPartOfTheRange) {
  // From the bottom edge out through the right one: the first point
  // moves up by 1e-4 of the range, the second (on the top edge) down by
  // 2e-4, so the crossing is not at y = 5 but a little below.
  ranges(0, 10, 0, 100);
  ASSERT_EQ(borderCross(5, 0, 15, 100), 2);
  const double y1 = 0.01, y2 = 100 - 0.02;
  EXPECT_NEAR(plotState.r[0], 10, 1e-12);
  EXPECT_NEAR(plotState.r[1], y1 + (y2 - y1) / 2, 1e-9);
  // The nudges follow each range: on the left edge of 0..1000.
  ranges(0, 1000, 0, 10);
  ASSERT_EQ(borderCross(0, 5, -1000, 15), 2);
  EXPECT_NEAR(plotState.r[1], 5 + 10 * 0.1 / 1000.1, 1e-9);
}

TEST_F(PlotDrawTest, SettingsLinesAndNoColourLeaveBlack) {
  plotState.wili = 0.5, plotState.sz = 2, plotState.fnsz = 12;
  run("PLOT.labelFont = \"Helvetica\"\n");
  data({1, 2}, {1, 2});
  EXPECT_EQ(draw(),
            "gsave\n0.500000 setlinewidth \n/sz 2.000000 def\n/Helvetica findfont 12.00 scalefont setfont\n"
            "46.000000 36.800000 1.000000 beginline\n92.000000 73.600000 line\ngrestore\n");
  EXPECT_EQ(plotState.ikr, 3);
  plotState.ikr = 4;
  EXPECT_EQ(linesWith(draw(), "setrgbcolor"), "1.000 0.000 0.000 setrgbcolor\n");
}

TEST_F(PlotDrawTest, PolylinesEndAtTheFrameAndPassingSegmentsAreDrawnBetweenTheirCrossings) {
  ranges(0, 4, 0, 4);
  // In, out over the top, a segment wholly outside, back in from the
  // right, out there again, and through the upper right corner region.
  data({0, 2, 3, 5, 3, 6, -2}, {1, 3, 6, 3, 1, 1, 9});
  EXPECT_EQ(body(draw()),
            "0.000000 92.000000 1.000000 beginline\n"
            "230.000000 276.000000 line\n"                // (2, 3)
            "268.333333 368.000000 line\n"                // the top edge at x = 2 + 1/3
            "460.000000 184.000000 1.000000 beginline\n"  // in through the right edge at y = 2
            "345.000000 92.000000 line\n"                 // (3, 1)
            "460.000000 92.000000 line\n"                 // out at the right edge
            "460.000000 276.000000 1.000000 beginline\n"  // from the right edge at y = 3
            "345.000000 368.000000 line\n");              // to the top edge at x = 3
  // Outside to outside through the frame: begun at the first crossing and
  // drawn to the second.
  data({-1, 5}, {2, 2});
  EXPECT_EQ(body(draw()), "0.000000 184.000000 1.000000 beginline\n460.000000 184.000000 line\n");
  // Outside to outside through a corner only: nothing; a line out through
  // a corner ends there, one in through a corner begins there.
  data({3, 5}, {6, 2});
  EXPECT_EQ(body(draw()), "");
  data({3, 5}, {-1, 1});
  EXPECT_EQ(body(draw()), "");
  data({3, 5, 1}, {3, 5, 1});
  EXPECT_EQ(body(draw()), "345.000000 276.000000 1.000000 beginline\n460.000000 368.000000 line\n"
                          "460.000000 368.000000 1.000000 beginline\n115.000000 92.000000 line\n");
}

TEST_F(PlotDrawTest, PositionsAndWidthsAreWrittenAsPrintfWritesThem) {
  // One point per data unit, so positions are the values themselves.
  ranges(0, 460, 0, 368);
  std::vector<double> xs, ys;
  const double special[] = {0, 1, 0.5, 0.0078125, 1.0078125, 0.0000005, 0.0000015, 0.0000025, 1.0000005,
                            459.9999995, 367.9999999, 1e-300, 4.9e-324, 123.456789, 0.1, 0.7, 2.675, 100.0000005};
  for (double v : special) xs.push_back(v), ys.push_back(v > 368 ? v - 100 : v);
  // Halves, quarters ... of a millionth land on exact ties.
  for (int k = 0; k < 200; k++) xs.push_back(k / 128.0 + k), ys.push_back(k / 1048576.0);
  unsigned seed = 12345;
  for (int k = 0; k < 3000; k++) {
    seed = seed * 1103515245u + 12345u;
    const double u = (seed >> 8) / 16777216.0;
    seed = seed * 1103515245u + 12345u;
    const double w = (seed >> 8) / 16777216.0;
    xs.push_back(460 * u), ys.push_back(368 * w * w);
  }
  data(xs, ys);
  std::string expected;
  char line[128];
  for (size_t i = 0; i < xs.size(); i++) {
    std::snprintf(line, sizeof line, i ? "%f %f line\n" : "%f %f %f beginline\n", xs[i], ys[i], 1.0);
    expected += line;
  }
  EXPECT_EQ(body(draw()), expected);
  // Widths of every sign and size, also those printf writes for us.
  for (double width : {0.0, -0.0, -0.0000001, -2.5, 0.0000005, 1e11 + 0.5, 1e13, 1e300}) {
    plotState.wk0 = static_cast<float>(width);
    data({1}, {1});
    std::snprintf(line, sizeof line, "1.000000 1.000000 %f beginline\n", static_cast<double>(plotState.wk0));
    EXPECT_EQ(body(draw()), line) << width;
  }
}

TEST_F(PlotDrawTest, PointsWithoutAPlaceAreLeftOut) {
  ranges(0, 4, 0, 4);
  const double nan = std::nan(""), inf = HUGE_VAL;
  // The line ends before such a point and begins again at the next one
  // inside.
  data({0.5, 1, 1.5, 2, 2.5, 3}, {1, nan, 2, -inf, 3, 3});
  EXPECT_EQ(body(draw()),
            "57.500000 92.000000 1.000000 beginline\n"
            "172.500000 184.000000 1.000000 beginline\n"
            "287.500000 276.000000 1.000000 beginline\n"
            "345.000000 276.000000 line\n");
  for (const char* action : {"circle", "bar"}) {
    plotState.napv = action;
    data({1, nan, 2}, {nan, 2, inf});
    EXPECT_EQ(body(draw()), action[0] == 'b' ? "230.000000 368.000000 bar\n" : "") << action;
    labels({"", "_line", "x"});
    const std::string text = draw();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    plotState.napt = nullptr;
  }
  plotState.napv = "line";
  data({1, 2}, {1, 2});
  plotState.vx_ll_regression = 1;
  plotState.A = nan, plotState.B = 0, plotState.S = 0, plotState.xmill = 1, plotState.xmxll = 2;
  EXPECT_EQ(draw().find("regression"), std::string::npos);
}

TEST_F(PlotDrawTest, MarkersInsideOnlyAndBarsClippedAtTheTop) {
  ranges(0, 4, 0, 4);
  plotState.napv = "circle";
  data({1, 2, 5, 3}, {1, 5, 1, 4});
  EXPECT_EQ(body(draw()), "115.000000 92.000000 circle\n345.000000 368.000000 circle\n");
  // Bars: above ymx at ymx, at ymi not at all, outside the X range not.
  plotState.napv = "BAR";
  data({1, 2, 3, 5}, {0, 7, 2, 2});
  EXPECT_EQ(body(draw()), "230.000000 368.000000 BAR\n345.000000 184.000000 BAR\n");
  // With point labels the bar at ymi is drawn.
  labels({"", "", "", ""});
  EXPECT_EQ(body(draw()), "115.000000 0.000000 BAR\n230.000000 368.000000 BAR\n345.000000 184.000000 BAR\n");
}

TEST_F(PlotDrawTest, SeriesTakeColourfulPaletteColoursAfterTheFirstBlackOne) {
  // Two series without a colour: black, then red, the first colourful
  // entry after 3.
  run("PLOT.seriesLabels = \"none\"\n");
  data({1, 2}, {1, 2, 3, 4});
  std::string text = draw();
  EXPECT_EQ(linesWith(text, "setrgbcolor"), "1.000 0.000 0.000 setrgbcolor\n");
  EXPECT_LT(text.find("92.000000 73.600000 line"), text.find("setrgbcolor"));
  EXPECT_EQ(plotState.ikr, 4);
  // The next after red is yellow; from the last entry the walk wraps to
  // red; from navy it skips seashell, a near-white, to lightred.
  struct Case {
    int from;
    const char* colour;
  } cases[] = {
      {4, "0.698 0.698 0.000 setrgbcolor\n"},
      {nkr - 1, "1.000 0.000 0.000 setrgbcolor\n"},
      {vkfnkr("navy"), "1.000 0.502 0.502 setrgbcolor\n"},
  };
  ASSERT_STREQ(kr[vkfnkr("navy") + 1].name, "seashell");
  ASSERT_STREQ(kr[vkfnkr("navy") + 2].name, "lightred");
  for (const Case& c : cases) {
    plotState.ikr = c.from;
    text = draw();
    const std::string first = linesWith(text, "setrgbcolor");
    EXPECT_EQ(first.substr(first.find('\n') + 1), c.colour) << c.from;
  }
  // One series gets no second colour.
  plotState.ikr = -1;
  data({1, 2}, {1, 2});
  EXPECT_EQ(count(draw(), "setrgbcolor"), 0);
}

TEST_F(PlotDrawTest, RightLegendStacksDownFromTheTopAndDropsEntriesBelowTheFrame) {
  data({1, 2}, {1, 2, 3, 4, 5, 6});
  seriesLabels({"a", "b(c)", "d\\"}, "b(c)");
  const std::string text = draw();
  EXPECT_EQ(linesWith(text, "show\n"),
            "460 (b\\(c\\) ) stringwidth pop sub dup 2 sub 362.0 moveto -10 0 rlineto stroke 0 setgray 358.0 "
            "moveto (a) show\n"
            "460 (b\\(c\\) ) stringwidth pop sub dup 2 sub 352.0 moveto -10 0 rlineto stroke 0 setgray 348.0 "
            "moveto (b\\(c\\)) show\n"
            "460 (b\\(c\\) ) stringwidth pop sub dup 2 sub 342.0 moveto -10 0 rlineto stroke 0 setgray 338.0 "
            "moveto (d\\\\) show\n");
  // Each legend entry follows its series and comes before the next colour.
  EXPECT_LT(text.find("(a) show"), text.find("setrgbcolor"));
  // Markers: the legend glyph, a square for bars; on a low frame the
  // third entry (y = -5) is left out.
  plotState.iyle = 25;
  ranges(0, 10, 0, 10);
  plotState.napv = "bar";
  EXPECT_EQ(linesWith(draw(), "show\n"),
            "460 (b\\(c\\) ) stringwidth pop sub dup 7 sub 19.0 square 0 setgray 15.0 moveto (a) show\n"
            "460 (b\\(c\\) ) stringwidth pop sub dup 7 sub 9.0 square 0 setgray 5.0 moveto (b\\(c\\)) show\n");
}

TEST_F(PlotDrawTest, LegendFormsByPlace) {
  // Nine series of markers: seven entries per row on top of a frame 460
  // wide with the font size 10 (columns of 65 points).
  plotState.napv = "STAR";
  data({1}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  seriesLabels({"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}, "s1");
  struct Case {
    const char* place;
    const char* action;
    const char* entries;  // the legend lines of series 1, 7 and 8
  } cases[] = {
      {"top", "STAR",
       "8 362.0 STAR 0 setgray (s1) 15 358.0 label\n398 362.0 STAR 0 setgray (s7) 405 358.0 label\n"
       "8 352.0 STAR 0 setgray (s8) 15 348.0 label\n"},
      {"top", "line",
       "3 362.0 moveto 10 0 rlineto stroke 0 setgray (s1) 15 358.0 label\n"
       "393 362.0 moveto 10 0 rlineto stroke 0 setgray (s7) 405 358.0 label\n"
       "3 352.0 moveto 10 0 rlineto stroke 0 setgray (s8) 15 348.0 label\n"},
      // Two rows: the first one stands 25 points (2.5 font sizes) up.
      {"bottom", "BAR",
       "8 19.0 SQUARE 0 setgray (s1) 15 15.0 label\n398 19.0 SQUARE 0 setgray (s7) 405 15.0 label\n"
       "8 9.0 SQUARE 0 setgray (s8) 15 5.0 label\n"},
      {"left", "STAR",
       "8 362.0 STAR 0 setgray (s1) 15 358.0 label\n8 302.0 STAR 0 setgray (s7) 15 298.0 label\n"
       "8 292.0 STAR 0 setgray (s8) 15 288.0 label\n"},
      {"left", "line",
       "3 362.0 moveto 10 0 rlineto stroke 0 setgray (s1) 15 358.0 label\n"
       "3 302.0 moveto 10 0 rlineto stroke 0 setgray (s7) 15 298.0 label\n"
       "3 292.0 moveto 10 0 rlineto stroke 0 setgray (s8) 15 288.0 label\n"},
      {"none", "STAR", ""},
  };
  for (const Case& c : cases) {
    run((std::string("PLOT.seriesLabels = \"") + c.place + "\"\n").c_str());
    plotState.napv = c.action;
    plotState.ikr = -1;
    const std::string text = draw();
    const std::string entries =
        linesWith(text, "(s1)") + linesWith(text, "(s7)") + linesWith(text, "(s8)");
    EXPECT_EQ(entries, c.entries) << c.place << " " << c.action;
    EXPECT_EQ(count(text, " label\n"), c.entries[0] ? 9 : 0) << c.place << " " << c.action;
  }
  // A frame narrower than one column takes one entry per row.
  run("PLOT.seriesLabels = \"top\"\n");
  plotState.ixle = 50;
  plotState.napv = "STAR";
  EXPECT_EQ(linesWith(draw(), "(s2)"), "8 352.0 STAR 0 setgray (s2) 15 348.0 label\n");
}

TEST_F(PlotDrawTest, LabelDirectivesSetColourSizeWidthAndAction) {
  ranges(0, 4, 0, 4);
  plotState.napv = "square";
  struct Case {
    const char* label;
    const char* drawn;        // what the labelled point at (1, 2) writes
    const char* nextAction;   // napv afterwards
  } cases[] = {
      {"_red", "1.000 0.000 0.000 setrgbcolor\n115.000000 184.000000 square\n", "square"},
      {"_2 square", "/sz 2.000000 def 115.000000 184.000000 square\n", "square"},
      {"_blue dot", "0.000 0.302 1.000 setrgbcolor\n115.000000 184.000000 dot\n", "dot"},
      {"_dot  blue", "0.000 0.302 1.000 setrgbcolor\n115.000000 184.000000 dot\n", "dot"},
      {"_square 2.5 red", "/sz 2.500000 def 1.000 0.000 0.000 setrgbcolor\n115.000000 184.000000 square\n",
       "square"},
      {"_rgbff0000 circle", "1.000 0.000 0.000 setrgbcolor\n115.000000 184.000000 circle\n", "circle"},
      {"_", "115.000000 184.000000 square\n", "square"},
      {"_bar", "115.000000 184.000000 bar\n", "bar"},
      {"_line3", "115.000000 184.000000 3.000000 beginline\n", "line"},
      {"plain (text)", "(plain \\(text\\)) 115.000000 184.000000 label\n", "square"},
      // Names the prolog does not define draw nothing, whatever follows.
      {"_quit", "", "quit"},
      {"_) show (", "", ")"},
      {"_CROSS", "", "CROSS"},
      // A number PostScript cannot take is no size.
      {"_1e999 square", "", "1e999"},
  };
  for (const Case& c : cases) {
    plotState.napv = "square";
    plotState.sz = 1, plotState.wk0 = 1, plotState.ikr = -1;
    data({1}, {2});
    labels({c.label});
    EXPECT_EQ(body(draw()), c.drawn) << c.label;
    EXPECT_EQ(plotState.napv, c.nextAction) << c.label;
  }
  plotState.napv = "square";
  labels({"_line3"});
  draw();
  EXPECT_EQ(plotState.wk0, 3);
  EXPECT_EQ(plotState.wk[0], 3);
  // A width too thin to draw stays the default one.
  plotState.wili = 1.5;
  data({1, 2}, {2, 2});
  for (const char* thin : {"_line0", "_line-2"}) {
    labels({"", thin});
    draw();
    EXPECT_EQ(plotState.wk0, 1.5f) << thin;
    EXPECT_EQ(plotState.wk[1], 1.5f) << thin;
  }
  data({1}, {2});
  plotState.napv = "square";
  labels({"_2.5 square"});
  draw();
  EXPECT_EQ(plotState.sz, 2.5);
  EXPECT_EQ(plotState.wk0, 2.5f);
}

TEST_F(PlotDrawTest, DirectiveActionsCarryOverToEmptyLabels) {
  ranges(0, 4, 0, 4);
  plotState.napv = "square";
  data({0.5, 1, 1.5, 2, 2.5, 3}, {1, 1, 1, 1, 1, 1});
  labels({"", "_blue dot", "", "note", "", "_green"});
  EXPECT_EQ(body(draw()),
            "57.500000 92.000000 square\n"
            "0.000 0.302 1.000 setrgbcolor\n115.000000 92.000000 dot\n"
            "172.500000 92.000000 dot\n"
            "(note) 230.000000 92.000000 label\n"
            "287.500000 92.000000 dot\n"
            "0.200 0.898 0.000 setrgbcolor\n345.000000 92.000000 dot\n");
}

TEST_F(PlotDrawTest, LineDirectivesBeginAndContinuePolylines) {
  ranges(0, 6, 0, 3);
  data({0, 1, 2, 3, 4, 5, 6}, {1, 2, 1, 2, 1, 2, 1});
  labels({"", "", "_line3", "", "x", "", "_line2"});
  EXPECT_EQ(body(draw()),
            "0.000000 122.666667 1.000000 beginline\n"
            "76.666667 245.333333 line\n"
            // After an empty label a new polyline of width 3 begins.
            "153.333333 122.666667 3.000000 beginline\n"
            "230.000000 245.333333 line\n"
            "(x) 306.666667 122.666667 label\n"
            // The text label ended the line; "line" names no marker, so the
            // empty label after it draws nothing, and the directive begins
            // a new line.
            "460.000000 122.666667 2.000000 beginline\n");
  // After a directive the next one continues the line, to the frame when
  // it leaves.
  plotState.wk0 = 1;
  data({1, 2, 3, 4}, {1, 2, 5, 1});
  labels({"_line", "_line5", "_line", "_line"});
  EXPECT_EQ(body(draw()),
            "76.666667 122.666667 1.000000 beginline\n"
            "153.333333 245.333333 line\n"
            "178.888889 368.000000 line\n"
            // Back in through the top edge: begun there with the width 5
            // that the last number set.
            "268.333333 368.000000 5.000000 beginline\n"
            "306.666667 122.666667 line\n");
}

TEST_F(PlotDrawTest, RegressionLineAndItsText) {
  ranges(0, 4, 0, 4);
  data({1, 2}, {1, 2});
  plotState.vx_ll_regression = 1;
  plotState.A = 0.5, plotState.B = -0.25, plotState.S = 0.125;
  plotState.xmill = 1, plotState.xmxll = 3;
  const std::string text = body(draw());
  EXPECT_EQ(text.substr(text.find("115.000000 23.000000 0.500000")),
            "115.000000 23.000000 0.500000 beginline\n345.000000 115.000000 line\n"
            "(Linear regression: Y = 0.500000*X -0.250000   Stand.dev.=0.125000) -46.000000 -110.400000 label\n");
}

TEST_F(PlotDrawTest, SolidActionsAreFilledInACopy) {
  struct Case {
    const char* action;
    const char* filled;
  } cases[] = {
      {"square", "SQUARE"}, {"bar", "BAR"},     {"dstar", "DSTAR"}, {"SQUARE", "SQUARE"},
      {"line", "line"},     {"cross", "cross"}, {"dot", "dot"},
  };
  for (const Case& c : cases) EXPECT_EQ(solidAction(c.action), c.filled) << c.action;
  EXPECT_STREQ(namq[2], "square");
  EXPECT_STREQ(namq[0], "line");
}

// Whole plots through the command loop, each page rendered by
// ghostscript.
class PlotDrawPageTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    plotpagefixture::readPaletteQuietly();
    run("R_x = {0.0, 1.0, 2.0, 3.0}\nR_y = {0.0, 1.0, 4.0, 9.0}\n");
  }
  // Ghostscript's complaints about the page; "" when it renders.
  std::string render(const std::string& name) {
    std::string errors;
    std::string output = testshell::runIn(
        home, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + name + "' </dev/null; echo rc=$?", &errors);
    return output == "rc=0\n" ? errors : output + errors;
  }
  // The data drawing of the page: from the font line of the labels to
  // the frame's grestore.
  std::string drawing(const std::string& name) {
    const std::string eps = testshell::readFile(home + "/" + name);
    const size_t start = eps.find("/Times-Roman findfont");
    const size_t end = eps.find("grestore 0 0 0 setrgbcolor", start);
    return start == std::string::npos || end == std::string::npos ? "" : eps.substr(start, end - start);
  }
};

TEST_F(PlotDrawPageTest, EveryActionAndLegendRenders) {
  // Column 0 is X of three series.
  matrix("M_s", 4, 4, {0, 1, 2, 3, 1, 5, 2, 8, 2, 3, 4, 1, 3, 2, 7, 6});
  run("S_n = {\"T(\", \"X)\", \"Y\\\\\", \"one (1)\", \"two\\\\\", \"three)\"}\n");
  ASSERT_EQ(reported, "");
  // Every action with the legend on the right; a line, a marker and
  // bars with the others.
  std::vector<std::pair<const char*, const char*>> plots;
  for (int a = 0; namq[a][0]; a++) plots.push_back({"right", namq[a]});
  for (const char* place : {"left", "top", "bottom", "none"})
    for (const char* action : {"line", "square", "BAR"}) plots.push_back({place, action});
  int n = 0;
  for (const auto& pl : plots) {
    const std::string name = "a" + std::to_string(n++) + ".eps";
    run((std::string("PLOT.seriesLabels = \"") + pl.first + "\"\nplot M_s S_n " + pl.second + " \"" + name +
         "\"\n").c_str());
    EXPECT_EQ(reported, "") << pl.first << " " << pl.second;
    EXPECT_EQ(render(name), "") << pl.first << " " << pl.second;
  }
  // The three legend entries on the right, in black after their samples.
  run("PLOT.seriesLabels = \"right\"\nplot M_s S_n \"legend.eps\"\n");
  const std::string text = drawing("legend.eps");
  EXPECT_EQ(count(text, "stringwidth pop sub dup 2 sub"), 3) << text;
  EXPECT_NE(text.find("(one \\(1\\)) show"), std::string::npos) << text;
  EXPECT_NE(text.find("(three\\)) show"), std::string::npos) << text;
}

TEST_F(PlotDrawPageTest, LabelDirectivesRender) {
  run("R_a = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}\nR_b = {1.0, 3.0, 2.0, 5.0, 4.0, 6.0, 2.0, 30.0}\n"
      "S_l = {\"\", \"_red\", \"_2 square\", \"_line3\", \"\", \"(x) show\", \"_blue dot\", \"_BAR\"}\n"
      "plot R_a R_b S_l {0.0, 9.0, 1.0, 1.0, 0.0, 10.0, 1.0, 1.0} \"l.eps\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(render("l.eps"), "");
  const std::string text = drawing("l.eps");
  EXPECT_NE(text.find("(\\(x\\) show) "), std::string::npos) << text;
  EXPECT_NE(text.find("/sz 2.000000 def "), std::string::npos) << text;
  EXPECT_NE(text.find(" 3.000000 beginline\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" dot\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 368.000000 BAR\n"), std::string::npos) << text;  // above the range: at its top
}

TEST_F(PlotDrawPageTest, SolidFillsMarkersAndBars) {
  struct Case {
    const char* words;
    const char* called;  // the marker the points call
  } cases[] = {
      {"square solid", " SQUARE\n"}, {"bar solid", " BAR\n"}, {"cross solid", " cross\n"}, {"solid", " line\n"},
  };
  for (const Case& c : cases) {
    run(("plot R_x R_y " + std::string(c.words) + " \"s.eps\"\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_NE(drawing("s.eps").find(c.called), std::string::npos) << c.words << drawing("s.eps");
    EXPECT_EQ(render("s.eps"), "") << c.words;
  }
  EXPECT_STREQ(namq[2], "square");
  EXPECT_STREQ(namq[8], "bar");
}

TEST_F(PlotDrawPageTest, RegressionLineUnderItsData) {
  run("plot R_x R_y regression \"r.eps\"\n");
  EXPECT_EQ(reported, "");
  const std::string text = drawing("r.eps");
  EXPECT_NE(text.find(" 0.500000 beginline\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(Linear regression: Y = 3.000000*X -1.000000   Stand.dev.="), std::string::npos) << text;
  EXPECT_LT(text.rfind(" line\n"), text.find("(Linear regression"));
  EXPECT_EQ(render("r.eps"), "");
}

TEST_F(PlotDrawPageTest, ThinLineWidthsAndRangesWithoutPoints) {
  // _line0 is reported, and the polyline it begins has the default width.
  run("PLOT.lineWidth = 1.5\nS_l = {\"\", \"\", \"_line0\", \"\"}\nplot R_x R_y S_l \"w.eps\"\n");
  EXPECT_NE(reported.find("[2285] Line width wk[2]=0.000000"), std::string::npos) << reported;
  const std::string text = drawing("w.eps");
  EXPECT_EQ(text.find(" 0.000000 beginline"), std::string::npos) << text;
  EXPECT_NE(text.find("287.500000 167.272727 1.500000 beginline\n"), std::string::npos) << text;
  EXPECT_EQ(render("w.eps"), "");
  // Requested ranges holding no point: a line still crosses the frame
  // and is drawn; dots would show nothing, and the command fails.
  run("R_p = {0.0, 30.0}\nR_r = {10.0, 20.0, 5.0, 1.0, 10.0, 20.0, 5.0, 1.0}\n");
  run("plot R_p R_p R_r \"n1.eps\"\n");
  EXPECT_NE(reported.find("[2286] All 2 loaded points fall out of the selected XY range"), std::string::npos)
      << reported;
  EXPECT_NE(drawing("n1.eps").find("0.000000 0.000000 1.000000 beginline\n460.000000 368.000000 line\n"),
            std::string::npos)
      << drawing("n1.eps");
  EXPECT_EQ(render("n1.eps"), "");
  run("plot R_p R_p R_r dot \"n2.eps\"\n");
  EXPECT_NE(reported.find("[2286]"), std::string::npos) << reported;
  struct stat st;
  EXPECT_NE(stat((home + "/n2.eps").c_str(), &st), 0);
}

// The drawing inside the whole page the plot command writes around it,
// rendered by ghostscript with its marks inside the page.
class PlotDrawOnPageTest : public plotpagefixture::PlotPageTest {
protected:
  void SetUp() override {
    PlotPageTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    rd_krcd(0);
    drain(out);
    drain(err);
    plotState.napv = "line";
    plotState.ikr = -1;
    plotState.wk0 = 1;
    plotState.wk = nullptr;
  }
  void TearDown() override {
    plotState.x = plotState.y = nullptr;
    plotState.napt = nullptr, plotState.serLabels = nullptr, plotState.wk = nullptr;
    PlotPageTest::TearDown();
  }
  std::vector<double> x, y;
};

TEST_F(PlotDrawOnPageTest, DrawingsRenderInsideThePage) {
  x = {0, 1, 2, 3, 4, 5};
  char a[] = "one (1)", b[] = "two\\", c[] = "three)", d[] = "", e[] = "_red", f[] = "_2 square", g[] = "_line3",
       h[] = "(x) show", k[] = "_blue dot";
  char* series[] = {a, b, c, d, a, b, c, d, a};
  char* pointLabels[] = {d, e, f, g, h, k};
  float widths[6] = {1, 1, 1, 3, 1, 1};
  struct Case {
    const char* what;
    const char* action;
    std::vector<double> ys;  // one series per 6 values
    char** labels;           // point labels or null
    int legendPlace;         // PLOT.seriesLabels choice: 1 right, 3 top
    int regression;
  } cases[] = {
      {"three lines leaving the frame, legend right", "line",
       {1, 5, 2, 8, -3, 1, 2, 3, 4, 1, 0, 2, 3, 2, 7, 6, 9, 3}, nullptr, 1, 0},
      {"nine series of stars, legend on top", "DSTAR", std::vector<double>(54, 2), nullptr, 3, 0},
      {"bars above ymx", "BAR", {1, 5, 2, 8, 3, 9, 4, 1, 6, 2, 3, 0}, nullptr, 1, 0},
      {"label directives and a regression", "line", {1, 3, 2, 5, 4, 6}, pointLabels, 1, 1},
  };
  std::vector<std::string> pages, whats;  // rendered in one start
  std::vector<std::vector<double>> boxes;
  for (const Case& t : cases) {
    y = t.ys;
    S_PLOT_STATE& p = plotState;
    p.x = x.data(), p.y = y.data();
    p.nptx = 6, p.npt = static_cast<int>(y.size());
    p.napv = t.action;
    p.ikr = -1, p.wk0 = 1, p.sz = 1;
    p.napt = t.labels;
    p.wk = t.labels ? widths : nullptr;
    p.serLabels = p.npt > p.nptx ? series : nullptr;
    p.LserLabels = "one (1)";
    p.vx_ll_regression = t.regression;
    p.A = 1, p.B = 0.5, p.S = 0.25, p.xmill = 0, p.xmxll = 3;
    setChoice("PLOT.seriesLabels", t.legendPlace);
    pages.push_back(page(drawAction));
    boxes.push_back(std::vector<double>(sh->psBox, sh->psBox + 4));
    whats.push_back(t.what);
  }
  expectAllRenderOnThePage(pages, boxes, whats);
}

}  // namespace plotdraw_test
