// The van der Waals readers: ECEPP/2 types combined into pair coefficients
// with their soft cores, ECEPP/05 types combined and softened by
// calcVwsq05, and the MMFF94 types combined by the MMFF rules.
#include "engine/forcefield/energy/vdw.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace vdw {

// Pass 1: the counts of ECEPP/2 and ECEPP/05 types; 0 after the error.
int countTypes(int* n2, int* n05) {
  // The tables are indexed by type number, so the size is the highest number plus one and not the
  // count of lines. Types 1, 2 and 5 give 6 entries, and the unused 0, 3 and 4 stay zeroed with
  // defined at 0.
  int lineNo = 0;
  *n2 = *n05 = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    int v = ffRecord(line, "vwt "), v5 = ffRecord(line, "vw5 ");
    if (!v && !v5) continue;
    int t = -1;
    // The upper limit also bounds the pair tables, which grow with the square of the count.
    if (ffScan(line + 4, "%d", &t) != 1 || t < 0 || t > 9999)
      return ffClose(1, "[3531] while reading line %d from %s", lineNo, ffLabel());
    int* n = v ? n2 : n05;
    if (t + 1 > *n) *n = t + 1;
  }
  return 1;
}

// Replaces a shared table with a zeroed one of n entries. Taking the pointer by reference leaves
// no stale address behind: after a failed allocation the field is null. An n of 0 counts as
// success with a null table.
template <class T>
int fresh(T*& table, long long n) {
  free(table);
  table = n > 0 ? NNEW0(T, n) : nullptr;
  return n <= 0 || table != nullptr;
}

// Pass 2: the records; 0 after the error.
int readTypes() {
  // The input must be rewound and the tables sized by countTypes first, since each record is
  // stored straight at its type number.
  int lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    int t = -1;
    if (ffRecord(line, "vwt ")) {
      double v[7];
      int n = ffScan(line + 4, "%d%lf%lf%lf%lf%lf%lf%lf", &t, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
      // The scan count includes the type number, so 6 means the five required values are there. A
      // seventh field replaces rvw as rel, and an eighth gives element.
      if (n < 6 || t < 0 || t >= sh->nvwty) return ffClose(1, "[3532] while reading line %d from %s", lineNo, ffLabel());
      S_VWTY& w = sh->vwty[t];
      w.alpha = v[0];
      w.electrons = v[1];
      w.eps = v[2];
      w.deq = v[3];
      w.rvw = v[4];
      w.rel = n > 6 ? v[5] : v[4];
      w.element = n > 7 ? v[6] : 0;
      w.defined = 1;
      if (settingOn("l_bug"))
        wrou("vwty> %3d %6.2f %6.2f %7.4f %6.2f %6.2f %6.2f %6.2f\n", t, w.alpha, w.electrons, w.eps, w.deq, w.rvw,
             w.rel, w.element);
      continue;
    }
    const char* keys[3] = {"vw5 ", "vw5h ", "vw5m "};
    for (int k = 0; k < 3; k++) {
      if (!ffRecord(line, keys[k])) continue;
      double v[3];
      char name[64] = "";
      // Only "vw5 " lines were counted in pass 1, so a "vw5h " or "vw5m " line numbered above the
      // highest of them is refused here.
      if (ffScan(line + std::strlen(keys[k]), "%d%lf%lf%lf%63s", &t, &v[0], &v[1], &v[2], name) != 5 || t < 0 ||
          t >= sh->nvwty05)
        return ffClose(1, "[3532] while reading line %d from %s", lineNo, ffLabel());
      S_VWTY05& w = sh->vwty05[t];
      double* to = k == 0 ? w.p : k == 1 ? w.h : w.mm;
      std::memcpy(to, v, sizeof v);
      // The plain record alone names and defines the type. combineEcepp05 later chooses between
      // the three value sets by the first letter of this name, which is cut to four characters to
      // fit its array.
      if (k == 0) {
        std::snprintf(w.name, sizeof w.name, "%.4s", name);
        w.defined = 1;
      }
    }
    if (ffRecord(line, "ex5 ")) {
      int i = 0;
      double a, b;
      if (ffScan(line + 4, "%d%d%lf%lf", &t, &i, &a, &b) != 4 || t < 0 || t >= sh->nvwty05)
        return ffClose(1, "[3532] while reading line %d from %s", lineNo, ffLabel());
      sh->vwty05[t].exInt = i;
      sh->vwty05[t].ex[0] = a;
      sh->vwty05[t].ex[1] = b;
    }
  }
  return 1;
}

// Works out the lower triangle and mirrors it. Pairs with an undefined type are skipped and keep
// the zeros of the fresh table.
void combineEcepp2() {
  int n = sh->nvwty;
  for (int i = 0; i < n; i++)
    for (int j = 0; j <= i; j++) {
      const S_VWTY &a = sh->vwty[i], &b = sh->vwty[j];
      if (!a.defined || !b.defined) continue;
      S_VWSQ p{};
      p.rs = a.rvw + b.rvw;
      p.rs2 = p.rs * p.rs;
      double r0 = (a.deq + b.deq) / 2, r6 = std::pow(r0, 6);
      // The Slater-Kirkwood form needs the electron counts of both types, which it divides by;
      // with either at zero the well depths are used instead. Both branches keep a = b * r0^6 / 2,
      // which puts the minimum of a/r^12 - b/r^6 at r0.
      if (a.electrons != 0 && b.electrons != 0) {
        p.b = 6 * a.alpha * b.alpha /
              ((std::sqrt(a.alpha / a.electrons) + std::sqrt(b.alpha / b.electrons)) * 0.00275767);
        p.a = 0.5 * p.b * r6;
      } else {
        double eps = std::sqrt(a.eps * b.eps);
        p.b = 12 * eps * r6;
        p.a = 6 * eps * r6 * r6;
      }
      // The soft-core pair is built on a radius 10% beyond the radius sum. With rs = 1, g is 1.1,
      // s2 is 3.63 - 2 = 1.63 and s1 is -1.5 eps / 0.21^3, about -162 eps. A zero sum would divide
      // by zero, so s1 and s2 then stay 0.
      if (p.rs != 0) {
        double g = 1.1 * p.rs, eps = std::sqrt(a.eps * b.eps);
        p.s2 = 3 * g * g - 2 * p.rs2;
        p.s1 = -1.5 * eps / std::pow(g * g - p.rs2, 3);
      }
      sh->vwsq[i * n + j] = sh->vwsq[j * n + i] = p;
      if (i == j) {
        sh->vwty[i].aii = p.a;
        sh->vwty[i].bii = p.b;
      }
    }
}

// The exp-6 energy. It has a wall, but falls without limit as r nears 0 because the r^-6 term wins
// there, which is why the short range needs replacing.
double energy(double a, double b, double c, double r) { return -a / std::pow(r, 6) + b * std::exp(-c * r); }

// The distances the spline search steps through (0.30, 0.35, then 0.40 +
// 0.05 k) with their sixth powers: the same for every pair of types, so
// worked out once instead of in each of the hundreds of pairs' searches.
enum { SCAN_POINTS = 192 };
struct S_SCAN {
  double r[SCAN_POINTS], r6[SCAN_POINTS];
};
const S_SCAN& scanGrid() {
  // Built on the first call and shared by later ones.
  static const S_SCAN grid = [] {
    S_SCAN g;
    g.r[0] = 0.3;
    g.r[1] = 0.35;
    // The last point, index 191, lies at 0.40 + 0.05 * 189 = 9.85.
    for (int step = 0; step + 2 < SCAN_POINTS; step++) g.r[step + 2] = 0.40 + 0.05 * step;
    for (int k = 0; k < SCAN_POINTS; k++) g.r6[k] = std::pow(g.r[k], 6);
    return g;
  }();
  return grid;
}
// energy at point k of the grid: the same value.
double gridEnergy(double a, double b, double c, const S_SCAN& g, int k) {
  return -a / g.r6[k] + b * std::exp(-c * g.r[k]);
}
// First derivative of energy with respect to r; curvature below is the second. The spline fit
// relies on all three agreeing, so a change to one form must be made in the others and in
// gridEnergy.
double slope(double a, double b, double c, double r) { return 6 * a / std::pow(r, 7) - c * b * std::exp(-c * r); }
double curvature(double a, double b, double c, double r) {
  return -42 * a / std::pow(r, 8) + c * c * b * std::exp(-c * r);
}

// One MMFF type of the parameter text.
struct S_MMVW {
  double alpha = 0, n = 0, a = 0, g = 0;
  // Zero marks a number that had no record; the pair loop skips it.
  char da = 0;
};

}  // namespace vdw

// Fits two replacements to the exp-6 curve: a power law inside rs that matches value, slope and
// curvature, and one inside r0 that matches value and slope and levels off towards emax. The scan
// finds the inner maximum and the minimum, and the inflection between them fixes rs.
void vwSplineParameters(double a, double b, double c, double emax, S_VWSPLINE* s) {
  using namespace vdw;
  // Without both terms there is no well to fit. Only rs, c, k and n are set; leaving emax alone
  // tells searchSplines that no search ran to its end.
  if (a == 0 || b == 0) {
    s->rs = s->c = s->k = 0;
    s->n = 1;
    return;
  }
  const S_SCAN& grid = scanGrid();
  double t = emax / 5, rmax = 0, rmin = 0, rt = 0.3;
  double r1 = grid.r[0], r2 = grid.r[1], e1 = gridEnergy(a, b, c, grid, 0), e2 = gridEnergy(a, b, c, grid, 1);
  for (int step = 0; step < 190; step++) {
    double r3 = grid.r[step + 2], e3 = gridEnergy(a, b, c, grid, step + 2);
    // Each window of three neighbouring points tests its middle one as a local maximum or minimum.
    if (e1 < e2 && e2 > e3) rmax = r2;
    if (e2 < e1 && e3 > e2) rmin = r2;
    double rs[3] = {r1, r2, r3}, es[3] = {e1, e2, e3};
    int best = 0;
    for (int k = 1; k < 3; k++)
      if (std::fabs(es[k] - t) <= std::fabs(es[best] - t)) best = k;
    // A point is taken as the place where the energy passes t only when it is within half of the
    // newest step in energy. With t = 1.4, e2 = 2 and e3 = 1, the nearest is e3, and 0.16 <= 0.25
    // accepts r3. Later matches overwrite earlier ones.
    if ((es[best] - t) * (es[best] - t) <= (e3 - e2) * (e3 - e2) / 4) rt = rs[best];
    r1 = r2;
    e1 = e2;
    r2 = r3;
    e2 = e3;
  }
  // Without both extremes there is no bracket for the inflection, so the result is left as it came
  // in.
  if (rmax == 0 || rmin == 0) {
    if (rmin == 0 || rmin > 5)
      wrer("[4124] No minimum between 0 and 5 A for %f,%f,%f, rmin=%f and rmax=%f\n", a, b, c, rmin, rmax);
    if (settingOn("l_warn")) wrwarn(" Warning> No minimum  %f,%f,%f\n", a, b, c);
    return;
  }
  // Curvature is negative at the maximum and positive at the minimum, so the inflection lies
  // between. Each round keeps the quarter where the sign changes, the last one by default; a
  // bracket of 0.8 is below 0.0001 after 7 rounds.
  double lo = rmax, hi = rmin;
  while (hi - lo >= 0.0001) {
    double q = (hi - lo) / 4, from = lo;
    for (int k = 1; k <= 4; k++) {
      double x = from + q * k;
      if ((curvature(a, b, c, x - q) < 0) != (curvature(a, b, c, x) < 0) || k == 4) {
        lo = x - q;
        hi = x;
        break;
      }
    }
  }
  double ri = (lo + hi) / 2, ei = energy(a, b, c, ri);
  if (settingOn("l_bug")) wrou("Inflection point at %f, Energy = %f\n", ri, ei);
  // A sixth of the way from the inflection to the minimum: 2.8 and 3.4 give 2.9.
  s->rs = ri + (rmin - ri) / 6;
  double d1 = slope(a, b, c, s->rs), d2 = curvature(a, b, c, s->rs);
  // For c + k r^n the ratio of second to first derivative is (n - 1) / r, which yields n. The
  // slope then gives k and the energy gives c, so the order of these lines matters.
  s->n = s->rs * d2 / d1 + 1;
  s->k = std::pow(s->rs, 1 - s->n) * d1 / s->n;
  s->c = energy(a, b, c, s->rs) - s->k * std::pow(s->rs, s->n);
  // An inflection that already lies at half of emax or higher is too far up the wall, so the
  // scanned point near emax / 5 takes its place.
  s->r0 = ei >= emax / 2 ? rt : ri;
  s->emax = emax;
  double d = energy(a, b, c, s->r0) - emax;
  // For emax + kc r^m, slope times r over the excess d equals m, and d itself then fixes kc.
  s->m = s->r0 * slope(a, b, c, s->r0) / d;
  s->kc = d / std::pow(s->r0, s->m);
}

namespace vdw {

// The three values of every ECEPP/05 pair from its types, the soft cores
// cleared.
void combineEcepp05() {
  int n = sh->nvwty05;
  for (int i = 0; i < n; i++)
    for (int j = 0; j <= i; j++) {
      const S_VWTY05 &a = sh->vwty05[i], &b = sh->vwty05[j];
      // The "vw5h" values apply when exactly one name starts with H, the "vw5m" values when
      // exactly one starts with a small m, and only if both types have them. The H rule is tried
      // first. Undefined types are all zeros and give a pair of zeros.
      int hi = a.name[0] == 'H', hj = b.name[0] == 'H', mi = a.name[0] == 'm', mj = b.name[0] == 'm';
      const double *x = a.p, *y = b.p;
      if (hi != hj && a.h[0] != 0 && b.h[0] != 0) {
        x = a.h;
        y = b.h;
      } else if (mi != mj && a.mm[0] != 0 && b.mm[0] != 0) {
        x = a.mm;
        y = b.mm;
      }
      S_VWSQ05 p{};
      // Geometric means for the two coefficients, an arithmetic mean for the exponent: 4 and 9
      // give 6, but exponents 4 and 5 give 4.5.
      p.p0 = std::sqrt(x[0] * y[0]);
      p.p1 = std::sqrt(x[1] * y[1]);
      p.p2 = (x[2] + y[2]) / 2;
      sh->vwsq05[i * n + j] = sh->vwsq05[j * n + i] = p;
    }
}

// The soft core of every pair for the largest energy emax; with bug each
// pair prints its own search.
void searchSplines(double emax, bool bug) {
  // combineEcepp05 must have just run: its cleared soft cores are what makes the emax test below
  // meaningful.
  int n = sh->nvwty05;
  // Many types share their parameters, so many pairs have the same three
  // values: a search that ran to its end (s.emax set, no message) is
  // taken again for them. Keyed by the bits of the three values.
  struct Key {
    uint64_t v[3];
    bool operator==(const Key& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return static_cast<size_t>(k.v[0] * 0x9E3779B97F4A7C15ULL ^ k.v[1] * 0xC2B2AE3D27D4EB4FULL ^ k.v[2]);
    }
  };
  std::unordered_map<Key, S_VWSPLINE, KeyHash> done;
  // With emax at 0 a finished search could not be told from an untouched one, and with bug each
  // pair has to print.
  bool reuse = emax != 0 && !bug;
  auto search = [&](S_VWSQ05& p) {
    Key key;
    std::memcpy(&key.v[0], &p.p0, 8);
    std::memcpy(&key.v[1], &p.p1, 8);
    std::memcpy(&key.v[2], &p.p2, 8);
    if (reuse) {
      auto known = done.find(key);
      if (known != done.end()) {
        p.s = known->second;
        return;
      }
    }
    vwSplineParameters(p.p0, p.p1, p.p2, emax, &p.s);
    if (reuse && p.s.emax == emax) done.emplace(key, p.s);
  };
  for (int i = 0; i < n; i++)
    for (int j = 0; j <= i; j++) {
      S_VWSQ05& p = sh->vwsq05[i * n + j];
      search(p);
      // The mirror cell was written before the soft core existed, so the whole pair is copied
      // again.
      sh->vwsq05[j * n + i] = p;
      if (bug)
        wrou("ecepp05splines> %d %d Rc= %f a=%f b=%f c=%f Rcso= %f aso=%f bso=%f cso=%f\n", i, j, p.s.rs, p.s.c,
             p.s.k, p.s.n, p.s.r0, p.s.emax, p.s.kc, p.s.m);
    }
}

double softMaxEnergy() {
  double* soft = ffReal("vwSoftMaxEnergy");
  return soft ? *soft : 7;
}

}  // namespace vdw

void calcVwsq05() {
  using namespace vdw;
  combineEcepp05();
  searchSplines(softMaxEnergy(), settingOn("l_bug"));
  // A deferred build would repeat the work with the energy stored at load time, so it is
  // cancelled.
  sh->vwsq05Pending = 0;
}

const S_VWSQ* vwsqPairs() {
  // Until this runs after a deferred load, the table and the types' aii and bii hold zeros, so
  // readers should come through here.
  if (sh->vwsqPending) {
    sh->vwsqPending = 0;
    vdw::combineEcepp2();
  }
  return sh->vwsq;
}

const S_VWSQ05* vwsq05Pairs() {
  if (sh->vwsq05Pending) {
    sh->vwsq05Pending = 0;
    vdw::combineEcepp05();
    // Uses the energy saved by the load, not the present setting.
    vdw::searchSplines(sh->vwsq05Emax, false);
  }
  return sh->vwsq05;
}

int rd_vwty_old(const char*, unsigned long long flags) {
  using namespace vdw;
  ffLibName("LIBRARY.vwt");
  if (!ffOpenText(parText(PT_VEKVWT), parTextLabel(PT_VEKVWT))) return 0;
  int n2 = 0, n05 = 0;
  if (!countTypes(&n2, &n05)) return 0;
  // Reached only after a clean first pass, so an unreadable text leaves the former tables in
  // place. If one allocation fails, the counts go to 0 so that no loop enters a table that is
  // missing.
  if (!fresh(sh->vwty, n2) || !fresh(sh->vwsq, static_cast<long long>(n2) * n2) || !fresh(sh->vwty05, n05) ||
      !fresh(sh->vwsq05, static_cast<long long>(n05) * n05)) {
    sh->nvwty = sh->nvwty05 = 0;
    return ffClose(1, nullptr);
  }
  sh->nvwty = n2;
  sh->nvwty05 = n05;
  brewind();
  // Flags left by an earlier load are dropped before reading, so a failure in readTypes leaves no
  // deferred build over half-read types.
  sh->vwsqPending = sh->vwsq05Pending = 0;
  if (!readTypes()) return 0;
  // A load from inside the engine (start-up's among them) leaves both
  // pair tables, the ECEPP/05 soft-core searches most of its time, for
  // their first use (the types stay as read until the next read); the
  // searches take the largest energy of now. Its built-in text gives no
  // search a message; l_bug's prints stay here.
  if ((flags & FF_SIMPLE) && !settingOn("l_bug")) {
    sh->vwsqPending = 1;
    sh->vwsq05Emax = softMaxEnergy();
    sh->vwsq05Pending = 1;
  } else {
    combineEcepp2();
    calcVwsq05();
  }
  return ffClose(0, " Info> %4d van der Waals parameters read from %s", sh->nvwty, ffLabel());
}

int rd_vwty(const char*, unsigned long long) {
  using namespace vdw;
  ffLibName("LIBRARY.mmvwt");
  if (!sh->mmffvw) {
    sh->mmffvw = static_cast<double(*)[3]>(vkNNew0(sizeof(double[3]), MMFF_VW_TYPES * MMFF_VW_TYPES, "double[3]",
                                                   __FILE__, __LINE__));
    if (!sh->mmffvw) return 0;
  }
  if (!ffOpenText(parText(PT_MMFFVWT), parTextLabel(PT_MMFFVWT))) return 0;
  double power = 0, bb = 0, beta = 0, darad = 0, daeps = 0;
  std::vector<S_MMVW> types(128);
  int lineNo = 0, header = 0, last = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (line[0] == '*' || !line[0]) continue;
    // The first line that is neither empty nor a comment is taken as the header, whatever it
    // holds; values it lacks stay 0.
    if (!header) {
      header = 1;
      ffScan(line, "%lg %lg %lg %lg %lg", &power, &bb, &beta, &darad, &daeps);
      continue;
    }
    int t = -1;
    S_MMVW w;
    if (ffScan(line, "%d %lg %lg %lg %lg %c", &t, &w.alpha, &w.n, &w.a, &w.g, &w.da) != 6 || t < 1 ||
        t >= MMFF_VW_TYPES)
      return ffClose(1, "[3530] while reading line %d from %s", lineNo, ffLabel());
    // One doubling to 256 is enough, as numbers stop below 200.
    if (t >= static_cast<int>(types.size())) types.resize(types.size() * 2);
    types[t] = w;
    // The pair loops run up to the number of the final record, so records should come in ascending
    // order.
    last = t;
  }
  if (power == 0 && settingOn("l_warn")) wrwarn(" Warning> [259] old vwt file: no power/B/Beta/... line\n");
  // Cleared only after all lines were read, so a bad line keeps the previous table.
  std::memset(sh->mmffvw, 0, sizeof(double[3]) * MMFF_VW_TYPES * MMFF_VW_TYPES);
  for (int i = 1; i <= last; i++)
    for (int j = 1; j <= last; j++) {
      const S_MMVW &a = types[i], &b = types[j];
      if (!a.da || !b.da) continue;
      double ri = a.a * std::pow(a.alpha, power), rj = b.a * std::pow(b.alpha, power);
      double r = (ri + rj) / 2;
      // Unequal radii stretch the mean unless a donor is involved. Radii 4 and 3 with bb = 0.2 and
      // beta = 12 give g = 1/7 and r = 3.5 * 1.0434, about 3.65.
      if (a.da != 'D' && b.da != 'D') {
        double g = (ri - rj) / (ri + rj);
        r *= 1 + bb * (1 - std::exp(-beta * g * g));
      }
      double eps = 181.16 * a.g * b.g * a.alpha * b.alpha /
                   (std::sqrt(a.alpha / a.n) + std::sqrt(b.alpha / b.n)) / std::pow(r, 6);
      // Donor-acceptor scaling follows the eps formula, which must see the unscaled r; the r^7
      // stored below uses the scaled one.
      if ((a.da == 'D' && b.da == 'A') || (a.da == 'A' && b.da == 'D')) {
        r *= darad;
        eps *= daeps;
      }
      // Rows are a fixed 200 cells wide whatever the number of types: pair 3, 5 is cell 605.
      double* cell = sh->mmffvw[i * MMFF_VW_TYPES + j];
      cell[0] = eps;
      cell[1] = std::pow(r, 7);
      cell[2] = r;
    }
  sh->nmmffvw = last;
  return ffClose(0, " Info>%5d vw parameters read from %s", last, ffLabel());
}

void freeVdwTypes() {
  free(sh->vwty);
  sh->vwty = nullptr;
  free(sh->vwsq);
  sh->vwsq = nullptr;
  // With the flags cleared, a later call for the pairs returns null instead of combining freed
  // types.
  sh->vwsqPending = 0;
  free(sh->vwty05);
  sh->vwty05 = nullptr;
  free(sh->vwsq05);
  sh->vwsq05 = nullptr;
  sh->vwsq05Pending = 0;
  free(sh->mmffvw);
  sh->mmffvw = nullptr;
  sh->nvwty = sh->nvwty05 = sh->nmmffvw = 0;
}
