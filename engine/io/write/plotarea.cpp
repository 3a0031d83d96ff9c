// The matrix area plot: the ranges, rulers and titles of a field of unit
// cells, one per matrix element, and the cells themselves, painted level
// by level along a rainbow of 129 levels. The PostScript procedure
// setrainb maps a level value from -1 to 1 to a colour; all four styles
// are written, the one of PLOT.rainbowStyle active and the others
// commented out, so the page can be recoloured by hand.
#include "engine/io/write/plotarea.h"

#include <algorithm>  // for std::upper_bound
#include <cfloat>     // for FLT_MAX
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

S_PLOT_AREA plotAreaState;

namespace plotarea {

// Levels of the colour scale; level k has the colour value k/64 - 1.
const int kLevels = 129;

#define AREA_SYNTAX "[2272] Syntax: plot area M_data [...options...]"
#define COLOR_SYNTAX " Warning> [249] option syntax: color=R_2min_max \n"

// The setrainb definitions of the four styles, in the order of the
// PLOT.rainbowStyle choices; the first %c is the leading character (blank
// for the active one, "%" for the others), the white/rainbow/red one has a
// second line with its own.
const char* const kRainbow[4] = {
    "%c/setrainb {1 add 0.5 mul setgray} def %% black/white\n",
    "%c/setrainb {dup 0 lt {1 add dup 1} {1 exch 1 exch sub dup} ifelse setrgbcolor} def %% blue/white/red\n",
    "%c/setrainb {dup 0 lt {0 exch dup dup mul neg 1 add exch dup 2 add mul neg} {dup dup neg 2 add mul exch dup "
    "mul neg 1 add 0} ifelse setrgbcolor} def %% blue/rainbow/red\n",
    "%c/setrainb {dup 0 lt {dup neg exch dup dup dup mul exch 1 add 1.125 div add exch dup 2 add mul neg}\n%c    "
    "{dup dup neg 2 add mul exch 1 exch 1.333 mul 0.333 sub dup mul sub 0} ifelse setrgbcolor} def %% "
    "white/rainbow/red\n"};
// The same with v negated first: large values take the low end.
const char* const kRainbowReversed[4] = {
    "%c/setrainb {neg 1 add 0.5 mul setgray} def %% black/white\n",
    "%c/setrainb {neg dup 0 lt {1 add dup 1} {1 exch 1 exch sub dup} ifelse setrgbcolor} def %% blue/white/red\n",
    "%c/setrainb {neg dup 0 lt {0 exch dup dup mul neg 1 add exch dup 2 add mul neg} {dup dup neg 2 add mul exch "
    "dup mul neg 1 add 0} ifelse setrgbcolor} def %% blue/rainbow/red\n",
    "%c/setrainb {neg dup 0 lt {dup neg exch dup dup dup mul exch 1 add 1.125 div add exch dup 2 add mul neg}\n%c "
    "   {dup dup neg 2 add mul exch 1 exch 1.333 mul 0.333 sub dup mul sub 0} ifelse setrgbcolor} def %% "
    "white/rainbow/red\n"};

// The value of the option code as a real array word, constant or variable.
S_VADBAY* realArrayOption(int code, bool* given) {
  S_CMWD* w = geopar(code, WD_RARRAYCONST);
  if (!w) w = geopar(code, WD_RARRAY);
  *given = w != nullptr;
  return w ? static_cast<S_VADBAY*>(w->value) : nullptr;
}

// The smallest and largest element, from row 0, column 0 on. Elements
// that are not finite (a matrix read from a file may hold them) take no
// part, so the scale stays finite; without any finite one the range is 0.
void dataRange(const S_VAMT* m, double* lo, double* hi) {
  bool any = false;
  *lo = *hi = 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) {
      const double v = m->mt[i][j];
      if (!std::isfinite(v)) continue;
      if (!any || v < *lo) *lo = v;
      if (!any || v > *hi) *hi = v;
      any = true;
    }
}

// The colour range from color= or from the data, and the scale.
void colourRange(const S_VAMT* m) {
  S_PLOT_AREA& a = plotAreaState;
  bool given = false;
  const S_VADBAY* c = realArrayOption(cm_color, &given);
  a.reversed = 0;
  if (given && c && c->size == 2 && c->pt[0] != c->pt[1]) {
    a.kmin = std::fmin(c->pt[0], c->pt[1]);
    a.kmax = std::fmax(c->pt[0], c->pt[1]);
    a.reversed = c->pt[1] < c->pt[0];
  } else {
    if (given && settingOn("l_warn")) wrwarn(COLOR_SYNTAX);
    dataRange(m, &a.kmin, &a.kmax);
  }
  a.K = a.kmin < a.kmax ? 128 / (a.kmax - a.kmin) : 1;
}

// The transparency range from transparent=, when it has two values.
void transparency() {
  S_PLOT_AREA& a = plotAreaState;
  bool given = false;
  const S_VADBAY* t = realArrayOption(cm_transparent, &given);
  a.transparent = t && t->size == 2;
  a.tfrom = a.transparent ? t->pt[0] : 0;
  a.tto = a.transparent ? t->pt[1] : 0;
}

// Given rulers over 0..n cells in steps of the power of ten below n/2.
double cellStep(int n) { return std::pow(10.0, std::floor(std::log10(n / 2.0))); }

// Whether cell value v is painted at a level from lower to upper.
bool painted(double v, double lower, double upper) {
  const S_PLOT_AREA& a = plotAreaState;
  if (!a.transparent) return true;
  if (a.tfrom > a.tto) return a.tto < v && v < a.tfrom;
  if (lower > a.tto || upper < a.tfrom) return true;
  return v < a.tfrom || v > a.tto;
}

}  // namespace plotarea

int plotAreaSetup(const S_VAMT* m, std::string* title) {
  using namespace plotarea;
  S_PLOT_STATE& p = plotState;
  S_PLOT_AREA& a = plotAreaState;
  // An empty matrix has no data range and no cell size.
  if (!m || !m->mt || m->rows < 1 || m->cols < 1) return wrer(AREA_SYNTAX);
  a.m = m;
  const int r = m->rows, c = m->cols;
  p.xmi = 0, p.xmx = c, p.ymi = 0, p.ymx = r;
  p.ixmi = 0, p.ixmx = c, p.iymi = 0, p.iymx = r;
  colourRange(m);
  transparency();
  if (settingOn("l_bug"))
    wrou(" >>> Krmi=%f Krmx=%f   Trmi=%f Trmx=%f\n", a.kmin, a.kmax, a.tfrom, a.tto);
  p.xsk = static_cast<double>(p.ixle) / c;
  p.ysk = static_cast<double>(p.iyle) / r;
  const bool noComment = !p.s_x1 || !*p.s_x1;
  if (noComment || p.vx_xgrid || p.vx_ygrid) {
    const double offset = static_cast<double>(settingInteger("PLOT.numberOffset", 0));
    p.vx_xpa = 1, p.xfr = offset, p.xto = c + offset, p.xsplr = p.xsplt = cellStep(c);
    p.vx_ypa = 1, p.yfr = offset, p.yto = r + offset, p.ysplr = p.ysplt = cellStep(r);
  } else {
    // The comment lines stand in for the ruler numbers.
    p.ixmx = -1, p.iymx = -1;
  }
  const S_VASTAY* names = gecmstay();
  if (names && names->size == 3) {
    *title = names->pt[0] ? names->pt[0] : "";
    p.Xname = names->pt[1] ? names->pt[1] : "";
    p.Yname = names->pt[2] ? names->pt[2] : "";
  } else {
    *title = "VEK plot";
    p.Xname = !noComment ? " " : p.vx_number ? "number" : Xdef;
    p.Yname = !noComment ? " " : Ydef;
  }
  if (!p.vx_frame) {
    if (p.Xname == Xdef || p.Xname == Ydef) p.Xname = " ";
    if (p.Yname == Xdef || p.Yname == Ydef) p.Yname = " ";
  }
  return 1;
}

int plotAreaCells() {
  using namespace plotarea;
  const S_PLOT_STATE& p = plotState;
  const S_PLOT_AREA& a = plotAreaState;
  const S_VAMT* m = a.m;
  if (!m || !m->mt || m->rows < 1 || m->cols < 1) return 0;
  wrou("%f %f scale\n", p.xsk, p.ysk);
  wrou("%% UNCOMMENT ONLY ONE OF THE RAINBOW VARIANTS:\n");
  const int style = settingChoice("PLOT.rainbowStyle", 1);
  for (int i = 0; i < 4; i++) {
    const char lead = i == style ? ' ' : '%';
    const char* format = a.reversed ? kRainbowReversed[i] : kRainbow[i];
    if (i == 3) wrou(format, lead, lead);
    else wrou(format, lead);
  }
  wrou("/SQ {1 1 rectfill} def\n");
  wrou("%%/SQ {newpath moveto 0 1 rlineto 1 0 rlineto 0 -1 rlineto closepath fill} def %% uncomment for Level1 "
       "printers\n");
  // The upper bound of each level as a float; a cell's level is the first
  // whose upper bound lies above its value (none for NaN and the largest
  // float). Cells are sorted by level keeping their row-by-row order.
  float upper[kLevels];
  for (int k = 0; k < kLevels - 1; k++) {
    upper[k] = static_cast<float>((k + 1) / a.K + a.kmin);
    // A range beyond the floats (or not a number) ends at the largest
    // float, and the bounds never fall, so the search stays sound.
    if (!(upper[k] <= FLT_MAX)) upper[k] = FLT_MAX;
    if (k > 0 && upper[k] < upper[k - 1]) upper[k] = upper[k - 1];
  }
  upper[kLevels - 1] = FLT_MAX;
  const size_t n = static_cast<size_t>(m->rows) * m->cols;
  std::vector<size_t> start(kLevels + 1, 0);
  std::vector<unsigned char> level(n);
  size_t at = 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++, at++) {
      const float v = m->mt[i][j];
      level[at] = static_cast<unsigned char>(std::upper_bound(upper, upper + kLevels, v) - upper);
      if (level[at] < kLevels) start[level[at] + 1]++;
    }
  for (int k = 0; k < kLevels; k++) start[k + 1] += start[k];
  std::vector<size_t> order(start[kLevels]);
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  for (at = 0; at < n; at++)
    if (level[at] < kLevels) order[fill[level[at]]++] = at;
  double lower = -FLT_MAX;
  for (int k = 0; k < kLevels; k++) {
    const double up = upper[k];
    const bool inside = a.transparent && a.tfrom <= a.tto && lower >= a.tfrom && up <= a.tto;
    if (!inside) {
      wrou("%.3f setrainb\n", k / 64.0 - 1);
      for (size_t q = start[k]; q < start[k + 1]; q++) {
        const int i = static_cast<int>(order[q] / m->cols), j = static_cast<int>(order[q] % m->cols);
        if (painted(m->mt[i][j], lower, up)) wrou("%d %d SQ\n", j, i);
      }
    }
    lower = up;
  }
  return 1;
}
