// readdata: the ranges and scales of an XY plot, computed from the points
// the plot command loaded into the plot state.
#include "engine/io/write/plotrange.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace plotrange {

struct Sums {
  int n = 0;
  double x = 0, y = 0, xy = 0, xx = 0;
};

// Point i's coordinates.
double px(int i) { return plotState.x[i % plotState.nptx]; }
double py(int i) { return plotState.y[i]; }

bool outX(double X) {
  const S_PLOT_STATE& p = plotState;
  return p.vx_xpa && (X < p.xfr || X > p.xto);
}
bool outY(double Y) {
  const S_PLOT_STATE& p = plotState;
  return p.vx_ypa && (Y < p.yfr || Y > p.yto);
}

// The line width a point label asks for: "_xline" style labels count the
// x's, "_line2.5" gives the number after "line", a bare "_line" the default.
void labelWidth(int i) {
  S_PLOT_STATE& p = plotState;
  const char* label = p.napt[i];
  if (!label || label[0] != '_') return;
  const char* at = std::strstr(label, "line");
  if (!at) return;
  double w;
  if (label[1] == 'x') {
    w = static_cast<double>(std::strlen(label)) - 4;
  } else {
    char* end = nullptr;
    w = std::strtod(at + 4, &end);
    if (end == at + 4) w = p.wili;
  }
  if (!(w > 1e-5)) {
    wrer("[2285] Line width wk[%d]=%f\n", i, w);
    w = p.wili;
  }
  p.wk[i] = static_cast<float>(w);
}

// Minimum range e: a range below it is widened around its middle.
void widen(double* mi, double* mx, double e) {
  const double r = *mx - *mi;
  if (r < e) {
    *mi -= (e - r) / 2;
    *mx = *mi + e;
  }
}

// A mark index as an int; values that are not finite (data beyond the
// doubles' range) give 0 rather than an undefined conversion.
int markIndex(double v) {
  if (!(std::fabs(v) < 2e9)) return 0;
  return static_cast<int>(v);
}

// The automatic ruler of one axis: a step of kd * 10^d that rounds the
// range out to whole steps (with a margin of e of the range), refined
// once to a fifth or a half when it gives too few marks.
void autoRuler(double* mi, double* mx, double e, int length, double* d, int* kd, int* imi, int* imx,
               double* sk, double* sp) {
  // A range too narrow for the size of its values would number the marks
  // beyond an int: it is widened to a ten-millionth of the larger end.
  const double big = std::max(std::fabs(*mi), std::fabs(*mx));
  widen(mi, mx, big * 1e-7);
  const double R = *mx - *mi;
  *d = std::floor(std::log10(R > 1e-6 ? R : 1e-6));
  double s = std::pow(10.0, *d);
  *kd = 1;
  for (int pass = 0; pass < 2; pass++) {
    *imi = markIndex(std::floor((*mi - R * e) / s));
    *imx = markIndex(std::ceil((*mx + R * e) / s));
    if (pass == 1) break;
    if (*imx - *imi < 4) {
      *kd = 2;
      s *= 0.2;
    } else if (*imx - *imi < 6) {
      *kd = 5;
      s *= 0.5;
    } else {
      break;
    }
    *d -= 1;
  }
  *mx = *imx * s;
  *mi = *imi * s;
  *sk = length / (*mx - *mi);
  *sp = s * *sk;
}

// Keeps one end of the regression line inside the band [lo, hi].
void clipEnd(double* xe, double lo, double hi) {
  const S_PLOT_STATE& p = plotState;
  const double ye = p.A * *xe + p.B;
  if (ye > hi) *xe = (hi - p.B) / p.A;
  else if (ye < lo) *xe = (lo - p.B) / p.A;
}

}  // namespace plotrange

using namespace plotrange;

int readdata() {
  S_PLOT_STATE& p = plotState;
  p.xmi = p.ymi = DBL_MAX;
  p.xmx = p.ymx = -DBL_MAX;
  Sums s;
  int outx = 0, outy = 0;
  for (int i = 0; i < p.npt; i++) {
    const double X = px(i), Y = py(i);
    if (outX(X)) {
      outx++;
      if (outY(Y)) outy++;
      continue;
    }
    if (outY(Y)) {
      outy++;
      continue;
    }
    if (p.napt && p.wk) labelWidth(i);
    if (X < p.xmi) p.xmi = X;
    if (X > p.xmx) p.xmx = X;
    if (Y < p.ymi) p.ymi = Y;
    if (Y > p.ymx) p.ymx = Y;
    s.n++;
    s.x += X;
    s.y += Y;
    s.xy += X * Y;
    s.xx += X * X;
  }
  if (p.vx_xpa) p.xmi = p.xfr, p.xmx = p.xto;
  if (p.vx_ypa) p.ymi = p.yfr, p.ymx = p.yto;
  const double dxmi = p.xmi, dxmx = p.xmx, dymi = p.ymi, dymx = p.ymx;

  if (s.n == 0) {
    wrer("[2286] All %d loaded points fall out of the selected XY range %c\n", p.npt, 7);
    const bool lineGoesOn = p.xmi <= p.xmx && p.ymi <= p.ymx && !p.napt && p.napv == "line";
    if (!lineGoesOn) return 0;
  } else if (s.n < p.npt && settingOn("l_warn")) {
    wrwarn(" Warning> [252] %.1f%% of %d loaded points fall out of XY range (%d out of X, %d out of Y)\n",
           100.0 * (p.npt - s.n) / p.npt, p.npt, outx, outy);
  }

  // Regression over the counted points.
  const double c = s.n ? 1.0 / s.n : 0.0;
  const double mx = c * s.x;
  const double v = c * s.xx - mx * mx;
  if (v != 0) p.A = (c * s.xy - mx * c * s.y) / v;
  else if (s.n == 2 && p.xmx != p.xmi) p.A = (p.ymx - p.ymi) / (p.xmx - p.xmi);
  else p.A = 0;
  p.B = c * s.y - p.A * mx;
  double ss = 0;
  for (int i = 0; i < p.npt && s.n; i++) {
    const double X = px(i), Y = py(i);
    if (outX(X) || outY(Y)) continue;
    const double d = Y - p.A * X - p.B;
    ss += d * d;
  }
  p.S = std::sqrt(c * ss);

  p.xmill = p.xmi;
  p.xmxll = p.xmx;
  p.ymill = p.ymi;
  p.ymxll = p.ymx;

  if (p.vx_0) {
    if (p.xmi > 0) p.xmi = 0;
    if (p.ymi > 0) p.ymi = 0;
    if (p.xmx < 0) p.xmx = 0;
    if (p.ymx < 0) p.ymx = 0;
  }
  // With exact, a range of zero width (all values equal) is still widened
  // as without it, so the scale stays finite.
  const double E = p.vx_ex ? 0.0 : 1e-6;
  widen(&p.xmi, &p.xmx, p.xmx > p.xmi ? E : 1e-6);
  widen(&p.ymi, &p.ymx, p.ymx > p.ymi ? E : 1e-6);
  if (p.vxLink) {
    const double rx = p.xmx - p.xmi, ry = p.ymx - p.ymi;
    if (rx < ry) p.xmi -= (ry - rx) / 2, p.xmx += (ry - rx) / 2;
    else if (ry < rx) p.ymi -= (rx - ry) / 2, p.ymx += (rx - ry) / 2;
  }

  if (p.vx_xpa) p.xsk = p.ixle / (p.xmx - p.xmi);
  else autoRuler(&p.xmi, &p.xmx, E, p.ixle, &p.dx, &p.kdx, &p.ixmi, &p.ixmx, &p.xsk, &p.xsp);
  if (p.vx_ypa) p.ysk = p.iyle / (p.ymx - p.ymi);
  else autoRuler(&p.ymi, &p.ymx, E, p.iyle, &p.dy, &p.kdy, &p.iymi, &p.iymx, &p.ysk, &p.ysp);

  p.xmill = (p.xmill + p.xmi) / 2;
  p.ymill = (p.ymi + p.ymill) / 2;
  p.xmxll = (p.xmx + p.xmxll) / 2;
  p.ymxll = (p.ymx + p.ymxll) / 2;
  if (p.A != 0) {
    clipEnd(&p.xmxll, p.ymill, p.ymxll);
    clipEnd(&p.xmill, p.ymill, p.ymxll);
  }

  if (settingOn("l_info")) {
    wrou("\n Info> %d points loaded. xmin=%f xmax=%f ymin=%f ymax=%f\n", p.npt, p.xmi, p.xmx, p.ymi, p.ymx);
    wrou(" Info> Xmin=%f Xmax=%f Ymin=%f Ymax=%f\n", dxmi, dxmx, dymi, dymx);
    if (p.vx_ll_regression)
      wrou(" Info> Linear regression: Y = %f*X %+f   Stand.dev.=%f\n", p.A, p.B, p.S);
  }
  return 1;
}
