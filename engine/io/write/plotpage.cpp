// The plot page around its data: the prolog with the placement of the
// frame on the paper and the PostScript procedures of the rulers and the
// data drawing, the logo, the title, and after the data the rulers, the
// frame, the grid, the comment lines along the edges and the date. After
// plothead one unit is one point and the origin is the frame's lower left
// corner. User text (axis titles, title, comments) reaches the page only
// as a "%s" argument through psString.
#include "engine/io/write/plotpage.h"

#include <cmath>
#include <cstdint>
#include <algorithm>  // for std::min
#include <cstring>
#include <ctime>  // for localtime_r, asctime_r
#include <string>

#include "engine/io/write/epsshared.h"  // gammaMacro, paperH
#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace plotpage {

// Most marks a given ruler or its grid writes: far more than a readable
// axis has, and a bound on the page a tiny step could otherwise make.
const int kMaxMarks = 10000;

const char* plotFont() { return settingWord("PLOT.font", "Times-Bold"); }
const char* labelFont() { return settingWord("PLOT.labelFont", "Times-Roman"); }

void xticDefinition(double s) {
  wrou("/xtic  {0 moveto 0 %.2f rlineto dup stringwidth pop -0.5 mul %.2f rmoveto show} def\n", -8 * s, -12 * s);
}

// The marker procedures of the drawing actions; each takes x y and reads sz.
const char kMarkers[] =
    "/bar      {dup yzer sub /y1 exch def newpath moveto 3 sz mul 0 rlineto 0 y1 neg rlineto -6 sz mul 0 rlineto 0 y1 "
    "rlineto closepath stroke} bind def\n"
    "/BAR      {dup yzer sub /y1 exch def newpath moveto 3 sz mul 0 rlineto 0 y1 neg rlineto -6 sz mul 0 rlineto 0 y1 "
    "rlineto closepath fill} bind def\n"
    "/cross    {newpath moveto -3 sz mul 0 rmoveto 6 sz mul 0 rlineto -3 sz mul dup rmoveto 0 6 sz mul rlineto stroke "
    "closepath } def\n"
    "/triangle {newpath moveto 0 2.4 sz mul rmoveto -2.4 sz mul -3.6 sz mul rlineto 4.8 sz mul 0 rlineto closepath "
    "stroke} def\n"
    "/TRIANGLE {newpath moveto 0 2.4 sz mul rmoveto -2.4 sz mul -3.6 sz mul rlineto 4.8 sz mul 0 rlineto closepath "
    "fill  } def\n"
    "/diamond  {newpath moveto 3 sz mul dup 0 rmoveto dup dup neg dup dup dup dup neg rlineto rlineto rlineto "
    "closepath stroke} def\n"
    "/DIAMOND  {newpath moveto 3 sz mul dup 0 rmoveto dup dup neg dup dup dup dup neg rlineto rlineto rlineto "
    "closepath fill  } def\n"
    "/square   {newpath moveto -2 sz mul dup rmoveto 0 4 sz mul rlineto 4 sz mul 0 rlineto 0 -4 sz mul rlineto "
    "closepath stroke } def\n"
    "/SQUARE   {newpath moveto -2 sz mul dup rmoveto 0 4 sz mul rlineto 4 sz mul 0 rlineto 0 -4 sz mul rlineto "
    "closepath fill   } def\n"
    "/circle   {newpath 2.5 sz mul 0 360 arc stroke closepath } def\n"
    "/CIRCLE   {newpath 2.5 sz mul 0 360 arc fill   closepath } def\n"
    "/dot      {newpath 0.5 sz mul 0 360 arc fill   closepath } def\n";

const char kDstar[] =
    "/dstar {newpath moveto -3 sz mul -1.6 sz mul rmoveto 6 sz mul 3.2 sz mul rlineto 0 -3.2 sz mul rmoveto -6 sz "
    "mul 3.2 sz mul rlineto\n        3 sz mul 1.4 sz mul rmoveto 0 -6 sz mul rlineto stroke closepath} def\n";
const char kDSTAR[] =
    "/DSTAR {newpath moveto 0 3 sz mul rmoveto sz -1.5 sz mul rlineto 2 sz mul 0 rlineto sz neg -1.5 sz mul rlineto "
    "sz -1.5 sz mul rlineto\n        -2 sz mul 0 rlineto sz neg -1.5 sz mul rlineto sz neg 1.5 sz mul rlineto -2 sz "
    "mul 0 rlineto sz 1.5 sz mul rlineto\n        sz neg 1.5 sz mul rlineto 2 sz mul 0 rlineto closepath fill} def\n";
// The five-pointed star after its name, a format whose %s is "stroke"
// or "fill".
const char kStarBody[] =
    "{newpath moveto 0 3 sz mul rmoveto .66 sz mul -2.07 sz mul rlineto 2.19 sz mul 0 rlineto -1.74 sz mul -1.29 sz "
    "mul rlineto\n        .66 sz mul -2.07 sz mul rlineto -1.77 sz mul 1.32 sz mul rlineto -1.77 sz mul -1.32 sz mul "
    "rlineto .66 sz mul 2.07 sz mul rlineto\n        -1.74 sz mul 1.29 sz mul rlineto 2.19 sz mul 0 rlineto closepath "
    "%s} def\n";

// Row r (from the top) of the 32 x 60 logo, a set bit white: a white "V"
// of two strokes on a black field.
uint32_t logoRow(int r) {
  uint32_t bits = 0;
  const double left = 3 + 12.5 * r / 59.0, right = 28 - 12.5 * r / 59.0;
  for (int x = 0; x < 32; x++)
    if ((std::fabs(x - left) < 2.6 || std::fabs(x - right) < 2.6) && r > 1 && r < 58)
      bits |= 1u << (31 - x);
  return bits;
}

// The text of a given ruler's value: "%f" without trailing zeros and then
// without a trailing point.
std::string rulerValue(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  if (std::strchr(text, '.')) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '0') text[--n] = 0;
    if (n > 0 && text[n - 1] == '.') text[--n] = 0;
  }
  return text;
}

// Value k of the given ruler from lo by step. Taken by index so that no
// error accumulates, and a value within rounding of 0 is 0 (not "-0").
double rulerStep(double lo, double step, int k) {
  double v = lo + k * step;
  if (std::fabs(v) < 1e-9 * std::fabs(step)) v = 0;
  return v;
}

// Whether value v lies at or below hi, allowing for rounding of the steps.
bool notPast(double v, double hi, double step) { return v <= hi + 1e-9 * std::fabs(step); }

// Position along an axis of length len for value v of the range lo..hi.
double along(double len, double v, double lo, double hi) { return hi > lo ? len * (v - lo) / (hi - lo) : 0; }

// The automatic marks of one axis: indices first..last, exponent e,
// multiplier k, length len; tic is "xtic" or "ytic".
void autoRuler(int first, int last, double e, int k, int len, const char* tic) {
  const int n = last - first > 0 ? last - first : 1;
  const int ex = static_cast<int>(std::lround(e));
  for (int i = first; i <= last; i++) {
    const double at = static_cast<double>(i - first) * len / n;
    switch (ex) {
      case -3: wrou("(%.3f) %.3f %s\n", k * i * 0.001, at, tic); break;
      case -2: wrou("(%.2f) %.3f %s\n", k * i * 0.01, at, tic); break;
      case -1: wrou("(%.1f) %.3f %s\n", k * i * 0.1, at, tic); break;
      case 1: wrou("(%d) %.3f %s\n", k * 10 * i, at, tic); break;
      case 2: wrou("(%d) %.3f %s\n", k * 100 * i, at, tic); break;
      default: wrou("(%d) %.3f %s\n", k * i, at, tic); break;
    }
  }
}

// The marks of one given ruler over lo..hi: minor marks every minor (none
// when 0), then the labelled major marks every major. X when isX (with the
// origin letter), else Y.
void givenRuler(bool isX, double lo, double hi, double major, double minor, int len, double s) {
  const S_PLOT_STATE& p = plotState;
  if (settingOn("l_bug")) wrwarn("%f %f %f\n", lo, hi, major);
  if (minor > 0)
    for (int k = 0; k < kMaxMarks; k++) {
      const double v = rulerStep(lo, minor, k);
      if (!notPast(v, hi, minor)) break;
      if (isX) wrou("%.3f 0 moveto 0 %.2f rlineto\n", along(len, v, lo, hi), -4 * s);
      else wrou(" 0 %.3f moveto %.2f 0 rlineto\n", along(len, v, lo, hi), -4 * s);
    }
  if (major <= 0) return;
  for (int k = 0; k < kMaxMarks; k++) {
    const double v = rulerStep(lo, major, k);
    if (!notPast(v, hi, major)) break;
    if (settingOn("l_bug")) {
      char raw[64];
      std::snprintf(raw, sizeof raw, "%f", v);
      wrwarn("%s\n", raw);
    }
    const std::string text = rulerValue(v);
    if (settingOn("l_bug")) wrwarn("%s\n", text.c_str());
    wrou("(%s) %.3f %s\n", text.c_str(), along(len, v, lo, hi), isX ? "xtic" : "ytic");
    if (isX && p.vx_0 && v == 0)
      wrou(" %d 0 rmoveto (%c) show 0 0 moveto \n",
           -10 - static_cast<int>(hi > lo ? len * lo / (hi - lo) : 0), 'Z');
  }
}

// One grid line at position at: vertical (isX) or horizontal.
void gridLine(bool isX, double at) {
  const S_PLOT_STATE& p = plotState;
  if (isX) wrou("newpath %.3f 0 moveto 0 %d rlineto stroke closepath \n", at, p.iyle);
  else wrou("newpath 0 %.3f moveto %d 0 rlineto stroke closepath \n", at, p.ixle);
}

// The grid lines of one axis: at the inner automatic marks, or dashed at
// the given major steps and dotted at the minor ones between them.
void gridAxis(bool isX) {
  const S_PLOT_STATE& p = plotState;
  const bool given = isX ? p.vx_xpa : p.vx_ypa;
  const int len = isX ? p.ixle : p.iyle;
  if (!given) {
    const int first = isX ? p.ixmi : p.iymi, last = isX ? p.ixmx : p.iymx;
    wrou("gsave 0.5 setgray [] 0 setdash\n");
    for (int i = first + 1; i <= last - 1; i++)
      gridLine(isX, static_cast<double>(len) * (i - first) / (last - first));
    wrou("grestore\n");
    return;
  }
  const double lo = isX ? p.xmi : p.ymi, hi = isX ? p.xmx : p.ymx;
  const double major = isX ? p.xsplr : p.ysplr, minor = isX ? p.xsplt : p.ysplt;
  wrou("[8 2] 0 setdash\n");
  if (major > 0)
    for (int k = 1; k < kMaxMarks; k++) {
      const double v = rulerStep(lo, major, k);
      if (!notPast(v, hi - 0.01 * major, major)) break;
      gridLine(isX, along(len, v, lo, hi));
    }
  if (minor <= 0) return;
  wrou("[1 3] 0 setdash\n");
  if (major == 0) return;
  for (int k = 1; k < kMaxMarks; k++) {
    const double v = rulerStep(lo, minor, k);
    if (!notPast(v, hi - 0.01 * minor, minor)) break;
    if (std::fabs(std::remainder((v - lo) / major, 1.0)) > 0.01) gridLine(isX, along(len, v, lo, hi));
  }
}

// Both rulers and the exponent labels of automatic ones.
void rulers() {
  const S_PLOT_STATE& p = plotState;
  const double s = p.scCanon;
  if (!p.vx_xpa) {
    autoRuler(p.ixmi, p.ixmx, p.dx, p.kdx, p.ixle, "xtic");
    const int n = p.ixmx - p.ixmi > 0 ? p.ixmx - p.ixmi : 1;
    if (p.vx_0 && static_cast<double>(p.ixmi) * p.ixmx < 1)
      wrou(" %d 0 rmoveto (%c) show 0 0 moveto \n", -10 - static_cast<int>(static_cast<double>(p.ixmi) * p.ixle / n),
           'Z');
  } else {
    givenRuler(true, p.xmi, p.xmx, p.xsplr, p.xsplt, p.ixle, s);
  }
  if (!p.vx_ypa) autoRuler(p.iymi, p.iymx, p.dy, p.kdy, p.iyle, "ytic");
  else givenRuler(false, p.ymi, p.ymx, p.ysplr, p.ysplt, p.iyle, s);
  // Only where this plot computed automatic rulers (an area plot never
  // does: its dx and dy are a former plot's).
  if (!p.vx_xpa && !p.vxArea && (p.dx < -3 || p.dx > 2))
    wrou(" %.2f %.2f moveto (*10) show 0 5 rmoveto (%.0f) show\n", p.ixle + 15 * s, -20 * s, p.dx);
  if (!p.vx_ypa && !p.vxArea && (p.dy < -3 || p.dy > 2))
    wrou(" %.2f %.2f moveto (*10) show 0 5 rmoveto (%.0f) show\n", -30 * s, p.iyle + 15 * s, p.dy);
}

// The comments along the bottom and top, then turned, along the left and
// right edge; an area plot stacks them away from the cells.
void comments() {
  const S_PLOT_STATE& p = plotState;
  const int series = p.nptx > 0 ? p.npt / p.nptx : 0;
  wrou("/s ( ) def\n");
  if (*p.s_x1) commentLine(p.s_x1, p.nptx, !p.vxArea, p.xsk, 0);
  if (p.s_x2 && *p.s_x2) commentLine(p.s_x2, p.nptx, p.vxArea, p.xsk, p.iyle);
  wrou(" 90 rotate\n");
  if (p.s_y1 && *p.s_y1) commentLine(p.s_y1, series, p.vxArea, p.ysk, 0);
  if (p.s_y2 && *p.s_y2) commentLine(p.s_y2, series, !p.vxArea, p.ysk, -p.ixle);
  wrou("-90 rotate\n");
}

// The date as the C library's 24-character form without the weekday.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm t;
  char text[64] = "";
  if (localtime_r(&now, &t) && asctime_r(&t, text) && std::strlen(text) >= 24) return std::string(text + 4, 20);
  return "";
}

}  // namespace plotpage

int plothead() {
  using namespace plotpage;
  const S_PLOT_STATE& p = plotState;
  const double s = p.scCanon;
  gammaMacro(settingReal("IMAGE.gammaCorrection", 1));
  wrou("gsave\n");
  if (std::strcmp(settingWord("PLOT.orientation", "portrait"), "landscape") == 0)
    wrou("%d %d translate 90 rotate\n%d %d translate\n", static_cast<int>(paperH) - p.iyshoff, p.ixshoff,
         (p.ixsheet - p.ixle) / 2, (p.iysheet - p.iyle) / 2);
  else
    wrou("%d %d translate\n", (p.ixsheet - p.ixle) / 2 + p.ixshoff, (p.iysheet - p.iyle) / 2 + p.iyshoff);
  wrou("0 0 0 setrgbcolor %f setlinewidth 1 setlinecap\n", 0.8 * s);
  wrou("/q {quit} def\n");
  wrou("/%s findfont %.2f scalefont setfont \n", plotFont(), 10 * s);
  wrou("/label {moveto show} def\n");
  // The zero line the bars stand on: the bottom edge for positive data,
  // the top edge for negative data.
  if (p.ymi > 0) wrou("/yzer  0 def\n");
  else if (p.ymx < 0) wrou("/yzer  %d def\n", p.iyle);
  else wrou("/yzer  %f def\n", -p.ymi * p.ysk + 0.0);  // + 0.0: no "-0" for ymi 0
  xticDefinition(s);
  wrou("/ytic  {0 exch moveto %.2f 0 rlineto dup stringwidth pop neg 2 sub %.2f rmoveto show} def\n", -8 * s,
       -4 * s);
  wrou("/beginline {setlinewidth mark count 3 roll cleartomark} def\n");
  wrou("/line  {newpath 4 2 roll moveto 2 copy lineto stroke closepath} def\n");
  wrou("%s", kMarkers);
  wrou("%s", kDstar);
  wrou("%s", kDSTAR);
  wrou("/star  ");
  wrou(kStarBody, "stroke");
  wrou("/STAR  ");
  wrou(kStarBody, "fill");
  wrou("/%s findfont %.2f scalefont setfont\n", plotFont(), 15 * s);
  wrou("%d %.2f moveto (%s) dup stringwidth pop -0.5 mul 0 rmoveto show\n", p.ixle / 2, -40 * s,
       psString(p.Xname.c_str()).c_str());
  wrou("gsave %.2f %d moveto 90 rotate (%s) dup stringwidth pop -0.5 mul 0 rmoveto show grestore\n", -40 * s,
       p.iyle / 2, psString(p.Yname.c_str()).c_str());
  wrou("gsave newpath 0 0 moveto \n");
  return 1;
}

int plotLogo(double size, double x, double y) {
  if (size < plotState.scCanon) size = 10 * plotState.scCanon;
  wrou("gsave 0 0 0 setrgbcolor\n");
  wrou("/pix 8 string def\n");
  wrou("%f %f translate\n", x, y);
  wrou("%f %f scale\n", 0.768 * size, 1.44 * size);
  wrou("32 60 1  [32 0 0 -60 0 60]\n");
  wrou("{currentfile pix readhexstring pop}\n");
  wrou("image\n");
  // Eight rows of 32 bits a line, four on the last.
  for (int r = 0; r < 60; r++)
    wrou("%08X%s", static_cast<unsigned>(plotpage::logoRow(r)), r % 8 == 7 || r == 59 ? "\n" : " ");
  wrou("grestore\n");
  return 1;
}

int pr_title(const char* title, double size, double x, double y) {
  wrou("gsave\n");
  wrou("/%s findfont %.2f scalefont setfont \n", plotpage::plotFont(), size);
  wrou("%f %f moveto\n", x / 2, 1.1 * y);
  wrou("(%s) dup stringwidth pop 2 div neg 0 rmoveto show\n", psString(title).c_str());
  wrou("grestore\n");
  return 1;
}

void commentLine(const char* text, int per_line, int upward, double step, double offset) {
  const S_PLOT_STATE& p = plotState;
  const std::string all = text ? text : "";
  const int n = static_cast<int>(all.size());
  if (per_line < 1) per_line = n > 0 ? n : 1;
  const int L = (n - 1) / per_line;
  const double f = std::fmin(p.fnsz, 1.5 * step);
  const long long offsetN = settingInteger("PLOT.numberOffset", 0);
  wrou("/%s findfont %.2f scalefont setfont\n", plotpage::labelFont(), f);
  wrou("/fixshow {s 0 3 -1 roll put s stringwidth pop -2 div dup %f add 0 rmoveto s show 0 rmoveto} def\n", step);
  int at = 0;
  for (int i = 0; i <= L; i++) {
    const int from = at < n ? at : n;
    const int len = i < L ? std::min(per_line, n - from) : n - from;
    const double x = (offsetN - p.xmi - 0.5) * step;
    const double y = upward ? (L + 1 - i - 0.6) * f + offset : (-i - 1.2) * f + offset;
    wrou("%f %f moveto\n(%s)\n{fixshow} forall\n", x, y, psString(all.substr(from, len).c_str()).c_str());
    at = from + len;
    if (at < n && all[at] == '\n') at++;
  }
}

int plotfoot() {
  using namespace plotpage;
  const S_PLOT_STATE& p = plotState;
  wrou("grestore 0 0 0 setrgbcolor\n");
  wrou("/%s findfont %.2f scalefont setfont\n", plotFont(), 15 * p.scCanon);
  wrou("newpath 0 0 moveto \n");
  if (p.vx_frame) {
    if (settingOn("PLOT.drawTics")) rulers();
    // The frame also strokes the ruler marks of the current path.
    wrou("0 0 moveto %d dup 0 lineto 0 %d rlineto neg 0 rlineto closepath stroke\n", p.ixle, p.iyle);
    if (p.vx_xgrid || p.vx_ygrid) {
      wrou("newpath 0.2 setlinewidth\n");
      if (p.vx_xgrid) gridAxis(true);
      if (p.vx_ygrid) gridAxis(false);
      wrou("[] 0 setdash closepath stroke\n");
    }
  }
  if (p.s_x1) comments();
  if (settingOn("PLOT.date")) {
    wrou("/%s findfont %.2f scalefont setfont\n", labelFont(), p.fnsz);
    xticDefinition(p.scCanon);
    wrou("%d %f moveto (%s) dup stringwidth pop neg 0 rmoveto show\n", p.ixle, -0.3 * p.iyle,
         psString(today().c_str()).c_str());
  }
  return 1;
}
