// Tests of the plot page around the data: the Letter prolog and its
// landscape placement, the zero line of the bars, the automatic ruler
// formats with their multiplier, given rulers with minor marks and the
// dashed and dotted grid, the origin letter, comment lines split per line,
// the page without a frame, the date, the logo, user text escaped into
// PostScript strings, and whole pages rendered by ghostscript inside their
// bounding box.
#include "engine/io/write/plotpage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/io/write/epsshared.h"
#include "engine/io/write/plotstate.h"
#include "tests/engine/io/write/plotpagefixture.h"

namespace plotpage_test {

using plotpagefixture::count;
using plotpagefixture::linesEnding;
using plotpagefixture::linesWith;

// Sets fields of the shared plotState and the PLOT options, captures the PostScript that the page
// functions write, and compares it as text, mostly down to exact coordinates. The text reflects
// the state at the moment of the call, so a test changes a field and calls head() or foot() again;
// earlier settings stay in force until the test resets them. The expected numbers rest on a
// default frame 460 wide and 368 high. What head() writes ends inside an open gsave, and what
// foot() writes begins with the matching grestore. The last test builds full pages around
// markers() and has them rendered.
class PlotPage : public plotpagefixture::PlotPageTest {
protected:
  std::string head() { return shown(plothead); }
  std::string foot() { return shown(plotfoot); }
  // Markers of every drawing action and a line, as the data drawing uses
  // the prolog's procedures.
  static int markers() {
    wrou("/sz 1 def\n");
    const char* names[] = {"cross", "square", "triangle", "diamond", "circle", "star", "dstar", "bar", "dot",
                           "SQUARE", "TRIANGLE", "DIAMOND", "CIRCLE", "STAR", "DSTAR", "BAR"};
    const S_PLOT_STATE& p = plotState;
    int k = 0;
    // The product is taken before the division, so sixteen markers spread evenly in integers: with
    // a width of 460 the first stands at 460 * 1 / 18 = 25 and the last at 460 * 16 / 18 = 408,
    // both inside the frame.
    for (const char* n : names) wrou("%d %d %s\n", p.ixle * ++k / 18, p.iyle / 2, n);
    wrou("(label) 30 30 label\n0 0 1 beginline 0 0 %d %d line %d 0 line pop pop\n", p.ixle / 2, p.iyle, p.ixle);
    return 1;
  }
};

TEST_F(PlotPage, LetterPrologCentresTheFrameInTheBox) {
  // The macro is captured on its own, so the prolog can be compared from the offset where the
  // macro ends, whatever it contains. The comma expression gives the lambda the int result that
  // the writers passed to shown() also return.
  std::string gamma = shown([] { return gammaMacro(1), 1; });
  std::string text = head();
  EXPECT_EQ(text.substr(0, gamma.size()), gamma);
  // The origin moves to the frame's lower left corner: (612 - 460) / 2 = 76 and (792 - 368) / 2 =
  // 212.
  const std::string prolog =
      "gsave\n76 212 translate\n0 0 0 setrgbcolor 0.800000 setlinewidth 1 setlinecap\n/q {quit} def\n"
      "/Times-Bold findfont 10.00 scalefont setfont \n/label {moveto show} def\n/yzer  0.000000 def\n"
      "/xtic  {0 moveto 0 -8.00 rlineto";
  EXPECT_EQ(text.substr(gamma.size(), prolog.size()), prolog);
  // ytic draws the tick to the left, then moves back by the label's width plus 2, so labels of
  // different length end at the same distance from the tick. beginline sets the line width, rolls
  // a mark and the top two operands to the bottom of the stack and clears down to the mark, so
  // just the two start coordinates survive.
  EXPECT_NE(text.find("/ytic  {0 exch moveto -8.00 0 rlineto dup stringwidth pop neg 2 sub -4.00 rmoveto show} "
                      "def\n/beginline {setlinewidth mark count 3 roll cleartomark} def\n"),
            std::string::npos);
  // Both axis names are centred on their side, at 460 / 2 = 230 and 368 / 2 = 184, by stepping
  // back half the string width. The Y name is turned inside its own gsave, so the rotation does
  // not reach the data.
  EXPECT_NE(text.find("/Times-Bold findfont 15.00 scalefont setfont\n"
                      "230 -40.00 moveto (X) dup stringwidth pop -0.5 mul 0 rmoveto show\n"
                      "gsave -40.00 184 moveto 90 rotate (Y) dup stringwidth pop -0.5 mul 0 rmoveto show grestore\n"
                      "gsave newpath 0 0 moveto \n"),
            std::string::npos);
  // The prolog has to end with the gsave still open and the current point at the origin, because
  // the data drawing follows directly. 26 is the length of this last line.
  EXPECT_EQ(text.substr(text.size() - 26), "gsave newpath 0 0 moveto \n");
  // The slash and the trailing blank pin down the whole name: without the slash, "star " would
  // also be found in "/dstar ". These are the sixteen names that markers() draws.
  for (const char* marker : {"/bar ", "/BAR ", "/cross ", "/triangle ", "/TRIANGLE ", "/diamond ", "/DIAMOND ",
                             "/square ", "/SQUARE ", "/circle ", "/CIRCLE ", "/dot ", "/dstar ", "/DSTAR ", "/star ",
                             "/STAR "})
    EXPECT_EQ(count(text, marker), 1) << marker;
}

TEST_F(PlotPage, LandscapeTurnsThePageAndTheScaleFollowsTheBox) {
  setChoice("PLOT.orientation", 1);
  setChoice("PLOT.font", 2);
  paperW = 792, paperH = 612;
  // The sheet is given already turned, 792 wide and 612 high, matching the paper size above.
  plotState.ixsheet = 792, plotState.iysheet = 612;
  plotState.ixshoff = 10, plotState.iyshoff = 20;
  plotState.scCanon = 0.5;
  std::string text = head();
  // The first translate brings the turned origin back onto the page: 612 - 20 = 592 across, and
  // the X offset 10 becomes the upward shift. After the rotation the frame is centred in the
  // turned sheet: (792 - 460) / 2 = 166 and (612 - 368) / 2 = 122. The pen width shrinks with the
  // scale, 0.8 * 0.5 = 0.4, while the frame keeps its size.
  EXPECT_NE(text.find("gsave\n592 10 translate 90 rotate\n166 122 translate\n"
                      "0 0 0 setrgbcolor 0.400000 setlinewidth"),
            std::string::npos);
  // 10 * 0.5 = 5; the ticks below shrink likewise from 8 to 4.
  EXPECT_NE(text.find("/Helvetica findfont 5.00 scalefont setfont \n"), std::string::npos);
  EXPECT_NE(text.find("/xtic  {0 moveto 0 -4.00 rlineto dup stringwidth pop -0.5 mul -6.00 rmoveto show} def\n"),
            std::string::npos);
}

TEST_F(PlotPage, TheZeroLineOfBarsFollowsTheSignsOfY) {
  // ysk is the number of points per unit of y, so a range across zero puts the line at -ymi * ysk,
  // here 1 * 92 = 92. The spelling tells the branches apart: "0" and "368" are the fixed edges,
  // while six decimals mean a computed position.
  struct {
    double ymi, ymx, ysk;
    const char* line;
  } cases[] = {
      {1, 5, 92, "/yzer  0 def\n"},            // all positive: the bottom edge
      {-5, -1, 92, "/yzer  368 def\n"},        // all negative: bars hang from the top
      {-1, 3, 92, "/yzer  92.000000 def\n"},   // across zero: the zero line
      {0, 3, 92, "/yzer  0.000000 def\n"},     // starting at zero
  };
  for (const auto& c : cases) {
    plotState.ymi = c.ymi, plotState.ymx = c.ymx, plotState.ysk = c.ysk;
    std::string text = head();
    // A second definition would override the first when the page runs, so finding the expected
    // line is not enough.
    EXPECT_EQ(linesWith(text, "/yzer").size(), 1u);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.ymi << " " << c.ymx << "\n" << linesWith(text, "/yzer")[0];
  }
}

TEST_F(PlotPage, AutomaticRulersWriteTheirValuesByExponent) {
  // A mark stands for its index times kdx times ten to the power dx. Exponents 0 to 2 are
  // multiplied out, as in 1 * 5 * 10 = 50; -1 to -3 set the number of decimals, as in 1 * 5 *
  // 0.001 = 0.005; the exponents 3 and -4 leave the bare product on the ruler and move the power
  // into a separate (*10) label. Positions divide the width by last - first: four steps of 115 in
  // the first case.
  struct {
    double dx;
    int kdx, first, last;
    std::vector<std::string> marks;
    const char* multiplier;  // null: none
  } cases[] = {
      {3, 2, 0, 4, {"(0) 0.000 xtic", "(2) 115.000 xtic", "(4) 230.000 xtic", "(6) 345.000 xtic", "(8) 460.000 xtic"},
       " 475.00 -20.00 moveto (*10) show 0 5 rmoveto (3) show\n"},
      {-3, 5, 1, 3, {"(0.005) 0.000 xtic", "(0.010) 230.000 xtic", "(0.015) 460.000 xtic"}, nullptr},
      {-2, 2, -1, 1, {"(-0.02) 0.000 xtic", "(0.00) 230.000 xtic", "(0.02) 460.000 xtic"}, nullptr},
      {-1, 1, 0, 1, {"(0.0) 0.000 xtic", "(0.1) 460.000 xtic"}, nullptr},
      {0, 5, 2, 3, {"(10) 0.000 xtic", "(15) 460.000 xtic"}, nullptr},
      {1, 5, 1, 2, {"(50) 0.000 xtic", "(100) 460.000 xtic"}, nullptr},
      {2, 2, 1, 2, {"(200) 0.000 xtic", "(400) 460.000 xtic"}, nullptr},
      {-4, 1, 0, 1, {"(0) 0.000 xtic", "(1) 460.000 xtic"}, " 475.00 -20.00 moveto (*10) show 0 5 rmoveto (-4) show\n"},
      // one mark: the step count is taken as 1
      {0, 1, 3, 3, {"(3) 0.000 xtic"}, nullptr},
  };
  for (const auto& c : cases) {
    plotState.dx = c.dx, plotState.kdx = c.kdx, plotState.ixmi = c.first, plotState.ixmx = c.last;
    std::string text = foot();
    // Comparing the whole list also catches a surplus or missing mark and a wrong order.
    EXPECT_EQ(linesEnding(text, " xtic"), c.marks) << c.dx;
    EXPECT_EQ(count(text, "(*10)"), c.multiplier ? 1 : 0) << c.dx;
    if (c.multiplier) {
      EXPECT_NE(text.find(c.multiplier), std::string::npos) << c.dx;
    }
  }
  // The Y exponent label stands above the Y ruler; an area plot computes no
  // automatic rulers, so a left-over exponent gets no label.
  plotState.dx = 0, plotState.dy = 5;
  // The label stands 15 beyond the end of the ruler, 368 + 15 = 383, as the X label does at 460 +
  // 15 = 475.
  EXPECT_NE(foot().find(" -30.00 383.00 moveto (*10) show 0 5 rmoveto (5) show\n"), std::string::npos);
  plotState.vxArea = 1;
  EXPECT_EQ(count(foot(), "(*10)"), 0);
}

TEST_F(PlotPage, TheOriginLetterMarksZeroOfTheXRuler) {
  // With indexes -1 to 3 the ruler has four steps of 115, so zero lies at 115; the letter starts
  // 10 to the left of it, at 105.
  plotState.vx_0 = 1, plotState.ixmi = -1, plotState.ixmx = 3;
  EXPECT_EQ(count(foot(), " 105 0 rmoveto (Z) show 0 0 moveto \n"), 1);
  plotState.ixmi = 1;  // zero is not on the ruler
  EXPECT_EQ(count(foot(), "(Z)"), 0);
  // The given range now decides: zero lies halfway at 230, and the letter at 220. ixmi is still 1,
  // so the letter would stay away if the automatic indexes were still consulted.
  plotState.vx_xpa = 1, plotState.xmi = -1, plotState.xmx = 1, plotState.xsplr = 0.5;
  EXPECT_EQ(count(foot(), " 220 0 rmoveto (Z) show 0 0 moveto \n"), 1);
}

TEST_F(PlotPage, GivenRulersLabelMajorStepsAndTheMinorGridSkipsThem) {
  S_PLOT_STATE& p = plotState;
  p.vx_xpa = p.vx_ypa = 1;
  p.xmi = p.ymi = 0, p.xmx = p.ymx = 1;
  // Four major steps and twenty minor steps per axis, so every fifth minor step falls on a major
  // one.
  p.xsplr = p.ysplr = 0.25, p.xsplt = p.ysplt = 0.05;
  p.vx_xgrid = 1;
  std::string text = foot();
  EXPECT_EQ(linesEnding(text, " xtic"),
            (std::vector<std::string>{"(0) 0.000 xtic", "(0.25) 115.000 xtic", "(0.5) 230.000 xtic",
                                      "(0.75) 345.000 xtic", "(1) 460.000 xtic"}));
  EXPECT_EQ(linesEnding(text, " ytic"),
            (std::vector<std::string>{"(0) 0.000 ytic", "(0.25) 92.000 ytic", "(0.5) 184.000 ytic",
                                      "(0.75) 276.000 ytic", "(1) 368.000 ytic"}));
  // 21 minor marks on each ruler, the last at the end of the axis.
  std::vector<std::string> minor = linesEnding(text, " 0 -4.00 rlineto");
  // 0.05 has no exact binary form, so this count and the position of the last mark show that
  // rounding does not lose the mark at the end of the axis. The assertion stops the test before
  // back() could run on an empty list.
  ASSERT_EQ(minor.size(), 21u);
  EXPECT_EQ(minor.back(), "460.000 0 moveto 0 -4.00 rlineto");
  EXPECT_EQ(linesEnding(text, " -4.00 0 rlineto").size(), 21u);
  EXPECT_EQ(linesEnding(text, " -4.00 0 rlineto").back(), " 0 368.000 moveto -4.00 0 rlineto");
  // Vertical grid only: dashed at the inner major steps, dotted at the
  // minor steps between them.
  const size_t dashed = text.find("[8 2] 0 setdash\n"), dotted = text.find("[1 3] 0 setdash\n");
  // Both positions must be valid before they are used, since substr throws when given npos as its
  // start.
  ASSERT_NE(dashed, std::string::npos);
  ASSERT_NE(dotted, std::string::npos);
  std::vector<std::string> majors = linesWith(text.substr(dashed, dotted - dashed), "newpath ");
  // The lines at 0 and 460 are left out because they would fall on the frame.
  EXPECT_EQ(majors, (std::vector<std::string>{"newpath 115.000 0 moveto 0 368 rlineto stroke closepath ",
                                              "newpath 230.000 0 moveto 0 368 rlineto stroke closepath ",
                                              "newpath 345.000 0 moveto 0 368 rlineto stroke closepath "}));
  std::string minors = text.substr(dotted);
  // Twenty minor steps have 19 inner positions; the three that coincide with the dashed lines at
  // 115, 230 and 345 are skipped, which leaves 16. The first is at 460 / 20 = 23 and the last at
  // 19 * 23 = 437.
  EXPECT_EQ(linesWith(minors, "newpath ").size(), 16u);
  EXPECT_EQ(count(minors, "newpath 23.000 0 moveto"), 1);
  EXPECT_EQ(count(minors, "newpath 437.000 0 moveto"), 1);
  for (const char* skipped : {"newpath 115.000", "newpath 230.000", "newpath 345.000", "newpath 460.000"})
    EXPECT_EQ(count(minors, skipped), 0) << skipped;
  EXPECT_EQ(count(text, "moveto 368 0 rlineto"), 0);
  EXPECT_NE(text.find("newpath 0.2 setlinewidth\n[8 2]"), std::string::npos);
  EXPECT_NE(text.find("[] 0 setdash closepath stroke\n"), std::string::npos);
  // The horizontal grid of the same rulers.
  p.vx_xgrid = 0, p.vx_ygrid = 1;
  text = foot();
  // Three dashed lines at the inner major steps and 16 dotted ones between them, as in the
  // vertical grid.
  EXPECT_EQ(count(text, " moveto 460 0 rlineto stroke closepath \n"), 3 + 16);
  EXPECT_EQ(count(text, "newpath 0 92.000 moveto 460 0 rlineto"), 1);
}

TEST_F(PlotPage, AutomaticGridLinesStandAtTheInnerMarks) {
  plotState.vx_xgrid = plotState.vx_ygrid = 1;
  std::string text = foot();
  // One grey, solid setup for each direction; the dash patterns belong to given rulers.
  EXPECT_EQ(count(text, "gsave 0.5 setgray [] 0 setdash\n"), 2);
  EXPECT_EQ(linesEnding(text, " 0 368 rlineto stroke closepath "),
            (std::vector<std::string>{"newpath 115.000 0 moveto 0 368 rlineto stroke closepath ",
                                      "newpath 230.000 0 moveto 0 368 rlineto stroke closepath ",
                                      "newpath 345.000 0 moveto 0 368 rlineto stroke closepath "}));
  EXPECT_EQ(linesEnding(text, " 460 0 rlineto stroke closepath ").size(), 3u);
}

TEST_F(PlotPage, AGivenRulerWithATinyStepStopsAtItsMarkLimit) {
  // A step far below the range would otherwise write billions of marks.
  plotState.vx_xpa = 1, plotState.xmi = 0, plotState.xmx = 1e9, plotState.xsplr = 1e-3, plotState.xsplt = 1e-4;
  plotState.vx_xgrid = 1;
  std::string text = foot();
  EXPECT_LE(count(text, " xtic\n"), 10000);
  EXPECT_LE(count(text, "rlineto\n"), 10000);
  // The bound is twice that of the marks because this count takes in the dashed and the dotted
  // lines together.
  EXPECT_LE(count(text, "stroke closepath \n"), 20000);
}

TEST_F(PlotPage, CommentsAreSplitIntoLinesOfPerLineCharacters) {
  // Lines are one font size apart, here 5 * 1.5 = 7.5. Upward, the last line sits nearest the
  // offset, at 0.4 * 7.5 = 3, and the earlier ones above it at 10.5 and 18. Downward, the first
  // line hangs 1.2 * 7.5 = 9 below the offset, at 368 - 9 = 359, and the rest follow beneath. Each
  // line starts half a step to the left, at -2.5.
  struct {
    const char* text;
    int perLine, upward;
    double step, offset;
    const char* written;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 10, 1, 5, 0,
       "-2.500000 18.000000 moveto\n(ABCDEFGHIJ)\n{fixshow} forall\n"
       "-2.500000 10.500000 moveto\n(KLMNOPQRST)\n{fixshow} forall\n"
       "-2.500000 3.000000 moveto\n(UVWXY)\n{fixshow} forall\n"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 10, 0, 5, 368,
       "-2.500000 359.000000 moveto\n(ABCDEFGHIJ)\n{fixshow} forall\n"
       "-2.500000 351.500000 moveto\n(KLMNOPQRST)\n{fixshow} forall\n"
       "-2.500000 344.000000 moveto\n(UVWXY)\n{fixshow} forall\n"},
      // a newline ending a line is skipped
      {"ABC\nDE", 3, 1, 20, 0, "-10.000000 14.000000 moveto\n(ABC)\n{fixshow} forall\n"
                               "-10.000000 4.000000 moveto\n(DE)\n{fixshow} forall\n"},
      {"a(b)\\", 10, 1, 20, 0, "-10.000000 4.000000 moveto\n(a\\(b\\)\\\\)\n{fixshow} forall\n"},
  };
  for (const auto& c : cases) {
    std::string text = shown([&] { return commentLine(c.text, c.perLine, c.upward, c.step, c.offset), 1; });
    // The font grows with the step up to 10: a step of 5 gives 7.5, a step of 20 would give 30 and
    // is held at 10.
    const double f = c.step * 1.5 < 10 ? c.step * 1.5 : 10;
    char font[64], fix[160];
    std::snprintf(font, sizeof font, "/Times-Roman findfont %.2f scalefont setfont\n", f);
    // forall hands fixshow one character code at a time, which is put into the one-character
    // string s. The moves add up to step - w/2 + w - w/2 = step for a character of width w, so the
    // text advances evenly in a proportional font. Starting at -step/2, the first character is
    // centred at step/2.
    std::snprintf(fix, sizeof fix,
                  "/fixshow {s 0 3 -1 roll put s stringwidth pop -2 div dup %f add 0 rmoveto s show 0 rmoveto} def\n",
                  c.step);
    EXPECT_EQ(text, std::string(font) + fix + c.written) << c.text;
  }
}

TEST_F(PlotPage, CommentsRunAlongTheFourEdges) {
  S_PLOT_STATE& p = plotState;
  p.s_x1 = "bottom", p.s_y1 = "left", p.s_x2 = "top", p.s_y2 = "right";
  p.xsk = p.ysk = 20;
  p.nptx = 10, p.npt = 100;  // ten points of ten series: ten characters a line
  std::string text = foot();
  // The leading blank keeps the search for the turn to 90 from matching "-90 rotate". s must be
  // defined before the first comment because fixshow writes into it.
  const size_t defs = text.find("/s ( ) def\n"), rotate = text.find(" 90 rotate\n"), back = text.find("-90 rotate\n");
  ASSERT_NE(defs, std::string::npos);
  ASSERT_NE(rotate, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(defs, text.find("(bottom)"));
  EXPECT_LT(text.find("(top)"), rotate);
  EXPECT_LT(rotate, text.find("(left)"));
  EXPECT_LT(text.find("(right)"), back);
  // XY plots stack the bottom comment upward and the top one downward
  // from the top edge; the right one starts at the frame's width.
  EXPECT_NE(text.find("-10.000000 4.000000 moveto\n(bottom)"), std::string::npos);
  EXPECT_NE(text.find("-10.000000 356.000000 moveto\n(top)"), std::string::npos);
  // After the turn by 90 degrees a negative second coordinate points to the right on the page: the
  // left comment has its baseline 12 inside the left edge, the right one at -460 + 4 = -456, which
  // is 4 inside the right edge.
  EXPECT_NE(text.find("-10.000000 -12.000000 moveto\n(left)"), std::string::npos);
  EXPECT_NE(text.find("-10.000000 -456.000000 moveto\n(right)"), std::string::npos);
  // An empty bottom comment still opens the comment section; no comment,
  // no section.
  p.s_x1 = "", p.s_y1 = p.s_x2 = p.s_y2 = nullptr;
  text = foot();
  EXPECT_EQ(count(text, "/s ( ) def\n"), 1);
  EXPECT_EQ(count(text, "fixshow"), 0);
  p.s_x1 = nullptr;
  EXPECT_EQ(count(foot(), "/s ( ) def"), 0);
}

TEST_F(PlotPage, WithoutTheFrameOnlyCommentsAndDateRemain) {
  setLogical("PLOT.date", 1);
  plotState.s_x1 = "abc";
  // Grids and an exponent are switched on so that each would show up in the text if the missing
  // frame did not suppress it.
  plotState.vx_xgrid = plotState.vx_ygrid = 1;
  plotState.dx = 3;
  // dup leaves a second 460 on the stack, which neg later turns into the move back along the upper
  // edge.
  const std::string frameLine = "0 0 moveto 460 dup 0 lineto 0 368 rlineto neg 0 rlineto closepath stroke\n";
  std::string with = foot();
  EXPECT_EQ(count(with, frameLine), 1);
  EXPECT_EQ(count(with, "setgray"), 2);
  plotState.vx_frame = 0;
  std::string text = foot();
  // The grestore closes the gsave left open at the end of the prolog, so the data drawing's
  // graphics state does not leak into the rulers and comments.
  const std::string start = "grestore 0 0 0 setrgbcolor\n/Times-Bold findfont 15.00 scalefont setfont\nnewpath";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(count(text, frameLine), 0);
  EXPECT_EQ(count(text, " xtic\n"), 0);
  EXPECT_EQ(count(text, " ytic\n"), 0);
  EXPECT_EQ(count(text, "(*10)"), 0);
  EXPECT_EQ(count(text, "setdash"), 0);
  EXPECT_EQ(count(text, "(abc)\n{fixshow} forall\n"), 1);
  // The date: month to year, right-aligned under the frame's right end.
  std::smatch m;
  // The date stands 0.3 * 368 = 110.4 below the frame and steps back by its own width from 460.
  // The first character of the day may be a blank, for days below ten.
  ASSERT_TRUE(std::regex_search(text, m,
                                std::regex("/Times-Roman findfont 10.00 scalefont setfont\n/xtic  [^\n]*\n"
                                           "460 -110.400000 moveto \\(([A-Z][a-z][a-z] [ 0-9][0-9] "
                                           "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9]{4})\\) dup stringwidth pop neg "
                                           "0 rmoveto show\n$")))
      << text;
  // PLOT.drawTics off keeps the frame but writes no ruler.
  setLogical("PLOT.drawTics", 0);
  plotState.vx_frame = 1;
  text = foot();
  EXPECT_EQ(count(text, frameLine), 1);
  EXPECT_EQ(count(text, " xtic\n"), 0);
}

TEST_F(PlotPage, TheLogoIsSixtyRowsOfThirtyTwoBits) {
  std::string text = shown([] { return plotLogo(20, 460, 418); });
  // The size 20 gives 20 * 0.768 = 15.36 by 20 * 1.44 = 28.8, the same proportion as 32 by 60
  // bits. pix holds 8 bytes, so each read supplies two rows.
  const std::string start =
      "gsave 0 0 0 setrgbcolor\n/pix 8 string def\n460.000000 418.000000 translate\n"
      "15.360000 28.800000 scale\n32 60 1  [32 0 0 -60 0 60]\n{currentfile pix readhexstring pop}\nimage\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(text.substr(text.size() - 9), "grestore\n");
  const std::regex line("[0-9A-F]{8}( [0-9A-F]{8}){7}|[0-9A-F]{8}( [0-9A-F]{8}){3}");
  std::vector<std::string> rows;
  for (const std::string& l : linesWith(text, ""))
    if (std::regex_match(l, line)) rows.push_back(l);
  // Sixty rows of 32 bits are sixty words of eight hex digits: seven lines of eight words and one
  // of four. Too few digits would make readhexstring read on into the PostScript behind the data,
  // because currentfile is the page itself.
  ASSERT_EQ(rows.size(), 8u);
  // Four words of eight digits with a blank between them are 35 characters.
  EXPECT_EQ(rows.back().size(), 4u * 9 - 1);
  // A size below the scale becomes ten times the scale.
  EXPECT_NE(shown([] { return plotLogo(0.5, 0, 0); }).find("7.680000 14.400000 scale\n"), std::string::npos);
}

TEST_F(PlotPage, UserTextReachesThePageEscaped) {
  plotState.Xname = "a(b";
  plotState.Yname = "c)d\\";
  std::string text = head();
  EXPECT_NE(text.find("230 -40.00 moveto (a\\(b) dup"), std::string::npos);
  EXPECT_NE(text.find("90 rotate (c\\)d\\\\) dup"), std::string::npos);
  // The percent sign has to come through unchanged, which shows that the title is not taken as a
  // format. It stands 10 percent above the frame, at 368 * 1.1 = 404.8.
  text = shown([] { return pr_title("50% (x)", 20, 460, 368); });
  EXPECT_EQ(text,
            "gsave\n/Times-Bold findfont 20.00 scalefont setfont \n230.000000 404.800000 moveto\n"
            "(50% \\(x\\)) dup stringwidth pop 2 div neg 0 rmoveto show\ngrestore\n");
}

TEST_F(PlotPage, TextFiltersForStringsAndComments) {
  // Strings keep every byte: parentheses and backslashes get a backslash, while control and
  // non-ASCII bytes become three octal digits. Comments have no escapes, so control characters are
  // dropped there; a newline kept in the text would end the comment and let "%%EOF" begin a line
  // of its own. Null counts as empty for both.
  struct {
    const char* text;
    const char* string;
    const char* comment;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"(a)\\b", "\\(a\\)\\\\b", "(a)\\b"},
      {"line\nnext\r\t%%EOF\x7f", "line\\012next\\015\\011%%EOF\\177", "linenext%%EOF"},
      {"caf\xc3\xa9", "caf\\303\\251", "caf\xc3\xa9"},
      {"", "", ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(psString(c.text), c.string) << (c.text ? c.text : "null");
    EXPECT_EQ(dscText(c.text), c.comment) << (c.text ? c.text : "null");
  }
}

TEST_F(PlotPage, WholePagesRenderInsideTheirBoundingBox) {
  struct Case {
    const char* what;
    bool landscape, date;
    // The setups capture nothing, so they fit a plain function pointer and change the shared state
    // directly.
    void (*setup)();
  } cases[] = {
      {"defaults", false, false, [] {}},
      {"landscape", true, false,
       [] {
         paperW = 792, paperH = 612;
         plotState.ixsheet = 792, plotState.iysheet = 612;
       }},
      {"given rulers and grids", false, false,
       [] {
         S_PLOT_STATE& p = plotState;
         p.vx_xpa = p.vx_ypa = 1, p.xmi = p.ymi = 0, p.xmx = p.ymx = 1;
         p.xsplr = p.ysplr = 0.25, p.xsplt = p.ysplt = 0.05, p.vx_xgrid = p.vx_ygrid = 1, p.vx_0 = 1;
       }},
      {"exponents and comments", false, true,
       [] {
         S_PLOT_STATE& p = plotState;
         p.dx = 3, p.dy = -4, p.kdx = 2, p.vx_xgrid = 1;
         // The unbalanced parentheses and the closing backslash would break the PostScript strings
         // if they reached the page unescaped, which the renderer would notice.
         p.s_x1 = "ABCDEFGHIJKLMNOPQRSTUVWXY", p.s_y1 = "le(ft", p.s_x2 = "to)p", p.s_y2 = "right\\";
         // Ten points across the frame: 460 / 10 = 46 and 368 / 10 = 36.8 per step, with ten
         // characters to a comment line.
         p.nptx = 10, p.npt = 10, p.xsk = 46, p.ysk = 36.8;
       }},
      {"no frame, quarter box", false, true,
       [] {
         S_PLOT_STATE& p = plotState;
         // Half the Letter sheet and half the frame in each direction, moved by the offsets into
         // the upper right quarter; the lower left corner of the box is moved to match.
         p.vx_frame = 0, p.s_x1 = "x", p.scCanon = 0.5, p.ixsheet = 306, p.iysheet = 396, p.ixle = 230, p.iyle = 184;
         p.ixshoff = 306, p.iyshoff = 396;
         sh->psBox[0] = 306, sh->psBox[1] = 396;
       }},
  };
  std::vector<std::string> pages, whats;  // rendered in one start
  std::vector<std::vector<double>> boxes;
  for (const Case& c : cases) {
    // The state outlives a case, so it is reset first; the options and the case's own setup then
    // go on top of the defaults.
    letterDefaults();
    setChoice("PLOT.orientation", c.landscape ? 1 : 0);
    setLogical("PLOT.date", c.date ? 1 : 0);
    c.setup();
    std::string eps = page(markers, "Title (1)");
    EXPECT_EQ(eps.substr(0, 23), "%!PS-Adobe-3.0 EPSF-3.0") << c.what;
    EXPECT_EQ(eps.substr(eps.size() - 41), "stroke grestore\nshowpage\n%%Trailer\n%%EOF\n") << c.what;
    pages.push_back(eps);
    // The box is copied for each page, since the next case overwrites it before the rendering
    // starts.
    boxes.push_back(std::vector<double>(sh->psBox, sh->psBox + 4));
    whats.push_back(c.what);
  }
  expectAllRenderOnThePage(pages, boxes, whats);
}

}  // namespace plotpage_test
