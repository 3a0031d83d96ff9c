// make merit: for each resolution zone of a structure-factor table the two
// model-error parameters are estimated by maximising the likelihood of the
// zone's test reflections (root of the likelihood equation by halving and
// regula falsi); every reflection of the zone then gets its figure of merit
// m, its weight D and its expected phase error ep. Epsilon and the centric
// marks come from the operators of the space-group setting defSymGroup.
#include "engine/maps/merit.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/maps/mkfactor.h"     // mkNewCol
#include "engine/maps/spacegroups.h"  // Nsym
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingInteger
#include "engine/shell/interp/scratch.h"    // banew, bunew
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace merit {

const int kMaxZones = 100;
// The zone byte of a reflection without a usable resolution.
const unsigned char kNoZone = 255;
const double kPi = 3.14159265358979323846;
// 180 / pi^2: the mean phase error in degrees from the integral of phi.
const double kDegreesPerPi2 = 18.2378130556208;
// Results of the reflections that take no part: no merit, no weight, a
// phase error of a random phase.
const double kNoMerit = 0, kNoWeight = 0, kRandomPhase = 90;

// The columns of the table and the three bytes of work data per row.
struct Rows {
  int n = 0;
  const int *h = nullptr, *k = nullptr, *l = nullptr, *test = nullptr;
  const double *fo = nullptr, *fc = nullptr, *rz = nullptr;
  double *m = nullptr, *d = nullptr, *ep = nullptr;
  unsigned char *eps = nullptr, *centric = nullptr, *zone = nullptr;
  double* pool = nullptr;  // room for the x of every test reflection
};

// The estimation record of one zone.
struct Zone {
  int z = 0;
  double a = 0, b = 0, c = 0, d = 0, omega = 0, q = 0, nw = 0;
  // x of the zone's centric and acentric test reflections, gathered once:
  // the likelihood equation runs over them some thirty times.
  const double *xc = nullptr, *xa = nullptr;
  int nc = 0, na = 0;
};

// ---- columns

const char* ownName(const S_VATB* t, int i) {
  const char* full = static_cast<const S_VAANY*>(t->tb[i])->name;
  const size_t skip = std::strlen(t->name) + 1;
  return std::strlen(full) >= skip && full[skip - 1] == '.' ? full + skip : "";
}

int kindOf(const S_VATB* t, int i) { return t->tbty[i] & ~1; }

// The column of that kind and own name, the last one when several; -1.
int column(const S_VATB* t, int kind, const char* name) {
  int found = -1;
  for (int i = 0; i < t->nCol; i++)
    if (t->tb[i] && kindOf(t, i) == kind && !std::strcmp(ownName(t, i), name)) found = i;
  return found;
}

// Every integer and real column holds one element per row.
int checkCounts(const S_VATB* t) {
  for (int i = 0; i < t->nCol; i++) {
    if (!t->tb[i]) continue;
    const int kind = kindOf(t, i);
    if (kind != WD_IARRAYCONST && kind != WD_RARRAYCONST) continue;
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[i]);
    if (a->size != t->nRow)
      return wrer(kind == WD_IARRAYCONST ? "[3082] Nof(%s) != Nof(%s)" : "[3083] Nof(%s) != Nof(%s)", a->name,
                  t->name);
  }
  return 1;
}

const int* ints(const S_VATB* t, int i) { return static_cast<const S_VAIIAY*>(t->tb[i])->pt; }
double* reals(const S_VATB* t, int i) { return static_cast<S_VADBAY*>(t->tb[i])->pt; }

// The real output column `name`: the table's own, else a new one
// (mkNewCol). Null after the message.
double* outputColumn(S_VATB* t, const char* name, const char* description) {
  const int i = column(t, WD_RARRAYCONST, name);
  if (i >= 0) return reals(t, i);
  const std::string format = std::string("%s.") + name;
  double* v = mkNewCol(t, nullptr, format.c_str(), description);
  if (!v && t->nRow > 0) wrer("[3089] vek-absurd");
  return v;
}

// The input columns in the order of their checks; 0 after the message.
int inputColumns(const S_VATB* t, Rows* r) {
  if (!checkCounts(t)) return 0;
  const int h = column(t, WD_IARRAYCONST, "h"), k = column(t, WD_IARRAYCONST, "k"),
            l = column(t, WD_IARRAYCONST, "l");
  if (h < 0 || k < 0 || l < 0) return wrer("[3084] h, k, and/or l columns not found in the table  %s", t->name);
  const int test = column(t, WD_IARRAYCONST, "test");
  if (test < 0)
    return wrer("[3085] column  test  not found in the table  %s\n\tHint: group table %s Iarray(Random(0. 1.2 "
                "Nof(%s))) \"test\"",
                t->name, t->name, t->name);
  const int fo = column(t, WD_RARRAYCONST, "fo");
  if (fo < 0) return wrer("[3086] couldn't find %s.fo (observed factor amplitudes)", t->name);
  const int fc = column(t, WD_RARRAYCONST, "fc");
  if (fc < 0)
    return wrer("[3087] couldn't find %s.fc (model factor amplitudes). You have to calculate then first", t->name);
  const int rz = column(t, WD_RARRAYCONST, "rz");
  if (rz < 0)
    return wrer("[3088] couldn't find %s.rz . Hint: group table %s Resolution(%s R6_cell) \"rz\"", t->name, t->name,
                t->name);
  r->n = t->nRow > 0 ? t->nRow : 0;
  r->h = ints(t, h), r->k = ints(t, k), r->l = ints(t, l), r->test = ints(t, test);
  r->fo = reals(t, fo), r->fc = reals(t, fc), r->rz = reals(t, rz);
  return 1;
}

// ---- zones and symmetry

// 1/d^2 of a usable resolution d, else -1 (d <= 0, the -999 gaps, NaN, or
// so small that the square overflows).
double inverseSquare(double d) {
  if (!(d > 0)) return -1;
  const double s2 = 1 / (d * d);
  return std::isfinite(s2) ? s2 : -1;
}

// Zone numbers from 0 to zones - 1 by 1/d^2; rows without a usable d get
// kNoZone. Equal resolutions everywhere make one zone. The zone count used.
int makeZones(const Rows& r, int zones) {
  double lo = 0, hi = 0, dmin = 0, dmax = 0;
  bool any = false;
  for (int i = 0; i < r.n; i++) {
    const double s2 = inverseSquare(r.rz[i]);
    if (s2 < 0) continue;
    if (!any || s2 < lo) lo = s2, dmax = r.rz[i];
    if (!any || s2 > hi) hi = s2, dmin = r.rz[i];
    any = true;
  }
  if (settingOn("l_bug")) wrou(" zones> dmin=%f dmax=%f\n", dmin, dmax);
  const double width = (hi - lo) / (zones - 0.00001);
  if (!(width > 0)) zones = 1;
  for (int i = 0; i < r.n; i++) {
    const double s2 = inverseSquare(r.rz[i]);
    if (s2 < 0) {
      r.zone[i] = kNoZone;
      continue;
    }
    double z = zones > 1 ? std::floor((s2 - lo) / width) : 0;
    if (!(z >= 0)) z = 0;
    if (z > zones - 1) z = zones - 1;
    r.zone[i] = static_cast<unsigned char>(z);
  }
  return zones;
}

// Epsilon (operators keeping h) and the centric mark (the last operator,
// counted from 1, turning h into -h) of every reflection. 0 when the
// setting has no operators.
int defeps(const Rows& r, int setting) {
  const double* ops = nullptr;
  const int n = Nsym(setting, &ops);
  if (n <= 0 || !ops) return 0;
  for (int i = 0; i < r.n; i++) {
    const float h[3] = {static_cast<float>(r.h[i]), static_cast<float>(r.k[i]), static_cast<float>(r.l[i])};
    int eps = 0, mark = 0;
    for (int o = 0; o < n; o++) {
      const double* rot = ops + 12 * o;
      float plus = 0, minus = 0;
      for (int j = 0; j < 3; j++) {
        float p = 0;
        for (int k = 0; k < 3; k++) p += static_cast<float>(rot[4 * k + j]) * h[k];
        plus += std::fabs(h[j] + p);
        minus += std::fabs(p - h[j]);
      }
      if (plus < 0.01f) mark = o + 1;
      if (minus < 0.01f) eps++;
    }
    r.eps[i] = static_cast<unsigned char>(eps < 255 ? (eps > 0 ? eps : 1) : 255);
    r.centric[i] = static_cast<unsigned char>(mark < 255 ? mark : 255);
  }
  return 1;
}

bool inZone(const Rows& r, int i, int z) { return r.zone[i] == z; }
bool isTest(const Rows& r, int i) { return r.test[i] == 1; }

void setZone(const Rows& r, int z, double m, double d, double ep) {
  for (int i = 0; i < r.n; i++)
    if (inZone(r, i, z)) r.m[i] = m, r.d[i] = d, r.ep[i] = ep;
}

// ---- the estimation

// Weighted moments of the zone's test reflections; x = Fo Fc / epsilon of
// every reflection of the zone into its m entry. -1 without test
// reflections, 0 after [3081], else 1.
int abcd(const Rows& r, Zone* zn) {
  const int z = zn->z;
  double nw = 0, a = 0, b = 0, c = 0, d = 0, p2 = 0, q2 = 0;
  int used = 0, all = 0;
  for (int i = 0; i < r.n; i++) {
    if (!inZone(r, i, z)) continue;
    const double e = r.eps[i];
    const double x = r.fo[i] * r.fc[i] / e;
    r.m[i] = x;
    all++;
    if (!isTest(r, i)) continue;
    used++;
    const double w = r.centric[i] ? 1 : 2;
    const double p = r.fc[i] * r.fc[i] / e, q = r.fo[i] * r.fo[i] / e;
    nw += w, a += w * p, b += w * q, c += w * x, d += w * x * x, p2 += w * p * p, q2 += w * q * q;
  }
  *zn = Zone();
  zn->z = z;
  const bool bug = settingOn("l_bug");
  if (used == 0) {
    if (bug) wrou(" abcd_> zone %d: there are NO REFLECTIONS to use for estimates\n", z);
    return -1;
  }
  a /= nw, b /= nw, c /= nw, d /= nw, p2 /= nw, q2 /= nw;
  if (a * b * c * d == 0) return wrer("[3081] invalid value a or b or c or d");
  const double s = std::sqrt(std::fabs((p2 - a * a) * (q2 - b * b)));
  zn->nw = nw, zn->a = a, zn->b = b, zn->c = c, zn->d = d;
  zn->omega = s != 0 ? (d - a * b) / s : d - a * b;
  zn->q = a * b - c * c;
  if (bug) {
    wrou(" abcd_> zone %d :::::::::::: %d/%d reflections used for estimation\n", z, used, all);
    wrou(" abcd_>\ta    =%14.7g b   =%14.7g c   =%14.7g d   =%14.7g\n", a, b, c, d);
    wrou(" abcd_>\t         (a*b-c*c)/(a*b) =%14.7g            OMEGA=%14.7g\n", zn->q / (a * b), zn->omega);
  }
  return 1;
}

// The x of the zone's test reflections into the pool, centric ones first.
void gather(const Rows& r, Zone* zn) {
  double* x = r.pool;
  int nc = 0, na = 0;
  for (int i = 0; i < r.n; i++)
    if (inZone(r, i, zn->z) && isTest(r, i) && r.centric[i]) x[nc++] = r.m[i];
  for (int i = 0; i < r.n; i++)
    if (inZone(r, i, zn->z) && isTest(r, i) && !r.centric[i]) x[nc + na++] = r.m[i];
  zn->xc = x, zn->nc = nc, zn->xa = x + nc, zn->na = na;
}

// The likelihood equation g(t); its root is the zone's optimal t.
double funcg(const Zone& zn, double t) {
  double sum = 0;
  for (int i = 0; i < zn.nc; i++) sum += zn.xc[i] * std::tanh(t * zn.xc[i]);
  for (int i = 0; i < zn.na; i++) sum += 2 * zn.xa[i] * bessi1i0(static_cast<float>(2 * t * zn.xa[i]));
  return std::sqrt(1 + 4 * zn.a * zn.b * t * t) - 1 - 2 * t / zn.nw * sum;
}

// The data term of the log-likelihood at t.
double bnu(const Zone& zn, double t) {
  double sum = 0;
  for (int i = 0; i < zn.nc; i++) {
    const double tx = t * zn.xc[i];
    sum += std::log((std::exp(-2 * tx) + 1) / 2) + tx;
  }
  for (int i = 0; i < zn.na; i++) sum += bessi0ln(static_cast<float>(2 * t * zn.xa[i]));
  return 2 / zn.nw * sum;
}

// The root of g between 0 and t0: halvings from t0 until g is not
// positive (at most 10; 0 when it stays positive), then regula falsi.
double solv(const Zone& zn, double t0) {
  int halvings = 0, steps = 0;
  double hi = t0, ghi = funcg(zn, t0), t = t0, g = ghi;
  if (ghi > 0) {
    double lo = hi, glo = ghi;
    while (halvings < 10) {
      lo = hi / 2;
      glo = funcg(zn, lo);
      halvings++;
      if (glo <= 0) break;
      hi = lo, ghi = glo;
    }
    if (glo > 0) {
      t = 0, g = glo;
    } else if (glo == 0) {
      t = lo, g = glo;
    } else if (hi - lo < 0.0001 * hi) {
      t = hi, g = ghi;
    } else {
      while (steps < 21) {
        t = (lo * ghi - hi * glo) / (ghi - glo);
        g = funcg(zn, t);
        steps++;
        if (g > 0) hi = t, ghi = g;
        else lo = t, glo = g;
        if (std::fabs(hi - lo) < 0.0001 * std::fabs(t)) break;
      }
    }
  }
  if (settingOn("l_bug"))
    wrou(" solv_>\tn1   =%14d n2  =%14d        fg(topt) =%14.7g\n", halvings, steps, g);
  return t;
}

// The estimation of zone z and the results of its reflections.
void lbest(const Rows& r, int z) {
  Zone zn;
  zn.z = z;
  const int moments = abcd(r, &zn);
  if (moments == 0) {
    // The zone's parameters are undefined: its reflections take no part.
    setZone(r, z, kNoMerit, kNoWeight, kRandomPhase);
    return;
  }
  const bool bug = settingOn("l_bug");
  const double exact = 1e10;
  double t = 0;
  if (moments > 0 && zn.omega > 0 && zn.q > 0) gather(r, &zn);
  if (moments > 0 && zn.omega > 0) t = zn.q <= 0 ? exact : solv(zn, zn.c / zn.q);
  if (t == 0) {
    setZone(r, z, kNoMerit, kNoWeight, kRandomPhase);
    if (bug) wrou(" lbest>\talpha=%14.7g beta=%14.7g topt=%14.7g ALLG=%14.7g\n", 0.0, zn.b, 0.0, 0.0);
    return;
  }
  if (t >= exact) {
    const double alpha = std::sqrt(zn.b / zn.a);
    setZone(r, z, 1, alpha, 0);
    if (bug) wrou(" lbest>\talpha=%14.7g beta=%14.7g topt=%14.7g ALLG=%14.7g\n", alpha, 1e-10, exact, exact);
    return;
  }
  const double big = std::sqrt(1 + 4 * zn.a * zn.b * t * t);
  const double beta = 2 * zn.b / (big + 1);
  const double alpha = std::sqrt((big - 1) * zn.b / ((big + 1) * zn.a));
  if (bug) {
    const double likelihood = 0.5 * zn.nw * (std::log((big + 1) / 2) - big + 1 + bnu(zn, t));
    wrou(" lbest>\talpha=%14.7g beta=%14.7g topt=%14.7g ALLG=%14.7g\n", alpha, beta, t, likelihood);
  }
  for (int i = 0; i < r.n; i++) {
    if (!inZone(r, i, z)) continue;
    r.d[i] = alpha;
    quality(r.centric[i], t * r.m[i], &r.m[i], &r.ep[i]);
  }
}

// ---- per reflection

// The Bessel polynomials (Abramowitz and Stegun 9.8.1 to 9.8.4), single
// precision: below 3.75 in (x/3.75)^2, from 3.75 on in 3.75/x.
float i0small(float y) {
  return 1.0f + y * (3.5156229f + y * (3.0899424f + y * (1.2067492f + y * (0.2659732f + y * (0.360768e-1f +
                                                                                               y * 0.45813e-2f)))));
}
float i1small(float y) {  // I1(x)/x
  return 0.5f + y * (0.87890594f + y * (0.51498869f + y * (0.15084934f + y * (0.2658733e-1f +
                                                                               y * (0.301532e-2f + y * 0.32411e-3f)))));
}
float i0large(float y) {  // sqrt(x) exp(-x) I0(x)
  return 0.39894228f +
         y * (0.1328592e-1f +
              y * (0.225319e-2f +
                   y * (-0.157565e-2f +
                        y * (0.916281e-2f +
                             y * (-0.2057706e-1f + y * (0.2635537e-1f + y * (-0.1647633e-1f + y * 0.392377e-2f)))))));
}
float i1large(float y) {  // sqrt(x) exp(-x) I1(x)
  return 0.39894228f +
         y * (-0.3988024e-1f +
              y * (-0.362018e-2f +
                   y * (0.163801e-2f +
                        y * (-0.1031555e-1f +
                             y * (0.2282967e-1f + y * (-0.2895312e-1f + y * (0.1787654e-1f - y * 0.420059e-2f)))))));
}

// The adaptive Simpson integral over [0, pi] of phi exp(kappa cos(phi) -
// shift): halves until they agree with the whole within 1e-4 of the value
// so far (1e-8 while that is at most 1e-4), down to widths of 1e-5 of the
// position or 29 pending pieces.
double simp(double kappa, double shift) {
  auto f = [kappa, shift](double phi) { return phi * std::exp(kappa * std::cos(phi) - shift); };
  struct Piece {
    double a, b, fa, fm, fb, whole;
  };
  const int kLevels = 29;
  Piece stack[kLevels + 1];
  int top = 0;
  auto push = [&](double a, double b) {
    const double fa = f(a), fm = f((a + b) / 2), fb = f(b);
    stack[top++] = {a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb)};
  };
  // For large |kappa| the integrand is a peak of width 1/sqrt|kappa| at one
  // end, which the nodes of [0, pi] all miss (their estimates agree on 0):
  // the interval is first cut where the peak has fallen below exp(-72).
  const double reach = std::fabs(kappa) > 0 ? 12 / std::sqrt(std::fabs(kappa)) : kPi;
  if (reach >= kPi) {
    push(0, kPi);
  } else {
    const double cut = kappa > 0 ? reach : kPi - reach;
    push(cut, kPi);
    push(0, cut);
  }
  double value = 0, tolerance = 1e-8;
  while (top > 0) {
    const Piece p = stack[--top];
    const double mid = (p.a + p.b) / 2, width = p.b - p.a;
    const double fl = f((p.a + mid) / 2), fr = f((mid + p.b) / 2);
    const double left = width / 12 * (p.fa + 4 * fl + p.fm), right = width / 12 * (p.fm + 4 * fr + p.fb);
    const bool narrow = width < 0.00001 * std::fabs(mid);
    if (std::fabs(left + right - p.whole) <= tolerance || narrow || top + 2 > kLevels) {
      value += left + right;
      tolerance = std::fabs(value) > 0.0001 ? 0.0001 * std::fabs(value) : 1e-8;
    } else {
      stack[top++] = {mid, p.b, p.fm, fr, p.fb, right};  // the left half is taken first
      stack[top++] = {p.a, mid, p.fa, fl, p.fm, left};
    }
  }
  return value;
}

}  // namespace merit

float bessi1i0(float x) {
  const float ax = std::fabs(x);
  float ratio;
  if (ax < 3.75f) {
    const float y = (x / 3.75f) * (x / 3.75f);
    ratio = ax * merit::i1small(y) / merit::i0small(y);
  } else {
    const float y = 3.75f / ax;
    ratio = merit::i1large(y) / merit::i0large(y);
  }
  return x < 0 ? -ratio : ratio;
}

float bessi1i02(float x, float* i0) {
  const float ax = std::fabs(x);
  float ratio;
  if (ax < 3.75f) {
    const float y = (x / 3.75f) * (x / 3.75f);
    const float a = merit::i0small(y);
    ratio = ax * merit::i1small(y) / a;
    if (i0) *i0 = a;
  } else {
    const float y = 3.75f / ax;
    const float a = merit::i0large(y);
    ratio = merit::i1large(y) / a;
    if (i0) *i0 = a / std::sqrt(ax);
  }
  return x < 0 ? -ratio : ratio;
}

float bessi0ln(float x) {
  const float ax = std::fabs(x);
  if (ax < 3.75f) return std::log(merit::i0small((x / 3.75f) * (x / 3.75f)));
  return ax + std::log(merit::i0large(3.75f / ax) / std::sqrt(ax));
}

void quality(int centric, double X, double* m, double* ep) {
  if (centric) {
    // tanh X and 180 e/(1 + e) with e = exp(-2X), written so that neither
    // sign of X overflows.
    if (X >= 0) {
      const double e = std::exp(-2 * X);
      *m = (1 - e) / (1 + e);
      *ep = 180 * e / (1 + e);
    } else {
      const double e = std::exp(2 * X);
      *m = (e - 1) / (e + 1);
      *ep = 180 / (1 + e);
    }
    return;
  }
  const double kappa = 2 * X;
  float i0 = 1;
  *m = bessi1i02(static_cast<float>(kappa), &i0);
  // From 3.75 on, the integral and I0 are both taken scaled by exp(-|kappa|).
  const double shift = std::fabs(kappa) >= 3.75 ? std::fabs(kappa) : 0;
  *ep = merit::kDegreesPerPi2 * merit::simp(kappa, shift) / i0;
}

int vkMkFom(S_VATB* t, long zones) {
  namespace mr = merit;
  if (!t) return wrer("[2613] no table selected");
  mr::Rows r;
  if (!mr::inputColumns(t, &r)) return 0;
  if (zones < 1) return wrer("make merit needs at least 1 resolution zone, not %ld", zones);
  r.m = mr::outputColumn(t, "m", " figure of merit     ");
  if (!r.m) return 0;
  r.d = mr::outputColumn(t, "d", " weighting column D  ");
  if (!r.d) return 0;
  r.ep = mr::outputColumn(t, "ep", "expected phase error");
  if (!r.ep) return 0;
  if (r.n == 0) return 1;
  unsigned char* work = static_cast<unsigned char*>(bunew(3 * static_cast<size_t>(r.n)));
  if (!work) return 0;
  r.eps = work, r.centric = work + r.n, r.zone = work + 2 * static_cast<size_t>(r.n);
  size_t tests = 0;
  for (int i = 0; i < r.n; i++) tests += mr::isTest(r, i);
  r.pool = static_cast<double*>(banew(sizeof(double) * (tests > 0 ? tests : 1)));
  if (!r.pool) return 0;
  const int used = mr::makeZones(r, zones < mr::kMaxZones ? static_cast<int>(zones) : mr::kMaxZones);
  const int setting = static_cast<int>(settingInteger("defSymGroup", 1));
  if (settingOn("l_info")) wrou(" Info> using  defSymGroup = %d\n", setting);
  if (!mr::defeps(r, setting)) return wrer("[3089] vek-absurd");
  for (int i = 0; i < r.n; i++)
    if (r.zone[i] == mr::kNoZone) r.m[i] = mr::kNoMerit, r.d[i] = mr::kNoWeight, r.ep[i] = mr::kRandomPhase;
  for (int z = 0; z < used; z++) mr::lbest(r, z);
  t->flags |= VA_MODIFIED;
  return 1;
}
