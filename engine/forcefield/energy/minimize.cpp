// The minimisation driver (vekminimize) and the quasi-Newton minimiser
// (newton1, BFGS on the packed inverse Hessian with a cubic line search),
// its evaluation step exfumi, the helpers mxve, bgdfco, clavgd and the
// replaceable evaluation both minimisers call.
#include "engine/forcefield/energy/minimize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/minshared.h"
#include "engine/forcefield/energy/pairlists.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_mute
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw, rdgfll
#include "engine/shell/interp/interrupt.h"  // isInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace mindriver {

const char kModule[] = "../newton.c";
const double kHuge = 3.4028234663852886e38;  // the totals of a failed set-up
const unsigned long long kMarks = 1ULL << 24;

MinEvaluator hook = nullptr;
void* hookData = nullptr;
std::vector<double> hookX, hookG;  // the hook's view of the free variables

double dot(int n, const double* a, const double* b) {
  double s = 0;
  for (int k = 0; k < n; ++k) s += a[k] * b[k];
  return s;
}

void setTotals(double v) {
  if (!sh->terms) return;
  sh->terms[TM_FUNC].val = sh->terms[TM_ENER].val = sh->terms[TM_PNLT].val = v;
}

// The hook's value stands for the object's total so that the summary line
// and the callers read it where they read func.
int callHook(double* f, const double* x, double* g) {
  const int r = hook(f, x, g, sh->nvafe, hookData);
  if (sh->terms) sh->terms[TM_FUNC].val = *f;
  return r;
}

// Evaluates the current variable values with fresh lists: the hook, or
// coordinates and opfuli over the two energy slots. 1, or 0 on failure.
int evaluateWithLists() {
  if (hook) {
    double f = 0;
    return minHookEvaluate(&f) != 2;
  }
  vkcoat();
  return opfuli(sh->slat1, sh->slat2);
}

// Column j > i + 1 of rows i and i + 1 of H v: the rows' sums take
// H[i][j] v[j] and H[i+1][j] v[j], out[j] takes H[i][j] v[i] and then
// H[i+1][j] v[i+1]. Shared by the product alone and the update that forms
// it; always inlined, for the unoptimised sanitizer build.
__attribute__((always_inline)) inline void twoRowColumn(double h0, double h1, double x, double v0, double v1,
                                                       double& sum0, double& sum1, double* oj) {
  double o = *oj;
  sum0 += h0 * x;
  o += h0 * v0;
  sum1 += h1 * x;
  o += h1 * v1;
  *oj = o;
}

// Packed upper-triangle row start: row i holds H[i][i] ... H[i][n-1].
long long rowStart(int i, int n) { return static_cast<long long>(i) * n - static_cast<long long>(i) * (i - 1) / 2; }

void setIdentity(double* h, int n) {
  for (int i = 0; i < n; ++i) {
    double* row = h + rowStart(i, n);
    row[0] = 1;
    for (int j = 1; j < n - i; ++j) row[j] = 0;
  }
}

// d = -H g.
void newtonDirection(int n, const double* h, const double* g, double* d) {
  mxve(n, h, g, d);
  for (int k = 0; k < n; ++k) d[k] = -d[k];
}

// The BFGS update of the inverse Hessian from s and y, then out = H v with
// the updated H; hy and u are work space. A step with no curvature (s.y or
// y.Hy not positive) would divide by zero or break positive definiteness,
// so it leaves H as it is. The terms are scaled once per row so that the
// inner loop over the packed triangle is three multiply-adds. The product
// is formed in the same walk of the triangle: each row is updated and at
// once taken into out in the order mxve takes it (the diagonal after the
// columns of the rows above, then the row's own sum), so that out is what
// mxve gives, with one pass over H the fewer. The inner loops walk
// pointers: the unoptimised sanitizer build then does no index arithmetic
// per element. y is not read after the dot products: out may be y.
void bfgsUpdateTimes(int n, double* h, const double* s, const double* y, double* hy, double* u, const double* v,
                     double* out) {
  mxve(n, h, y, hy);
  const double sy = dot(n, s, y), yhy = dot(n, y, hy);
  if (!(sy > 0) || !(yhy > 0)) {
    mxve(n, h, v, out);
    return;
  }
  for (int k = 0; k < n; ++k) u[k] = s[k] / sy - hy[k] / yhy;
  for (int k = 1; k < n; ++k) out[k] = 0;
  // Two rows at a time, so that s, hy, u, v and out are read once for
  // both: out[j] takes row i's term before row i+1's, as row by row.
  int i = 0;
  for (; i + 1 < n; i += 2) {
    double* r0 = h + rowStart(i, n);      // H[i][i] ... H[i][n-1]
    double* r1 = h + rowStart(i + 1, n);  // H[i+1][i+1] ... H[i+1][n-1]
    const double a0 = s[i] / sy, b0 = hy[i] / yhy, c0 = yhy * u[i];
    const double a1 = s[i + 1] / sy, b1 = hy[i + 1] / yhy, c1 = yhy * u[i + 1];
    const double v0 = v[i], v1 = v[i + 1];
    *r0 += a0 * s[i] - b0 * hy[i] + c0 * u[i];
    if (i == 0) out[0] = *r0 * v0;
    else out[i] += *r0 * v0;
    double sum0 = 0, sum1 = 0;
    r0[1] += a0 * s[i + 1] - b0 * hy[i + 1] + c0 * u[i + 1];
    sum0 += r0[1] * v1;
    out[i + 1] += r0[1] * v0;
    *r1 += a1 * s[i + 1] - b1 * hy[i + 1] + c1 * u[i + 1];
    out[i + 1] += *r1 * v1;
    r0 += 2, r1 += 1;
    const double *sj = s + i + 2, *hyj = hy + i + 2, *uj = u + i + 2, *vj = v + i + 2;
    for (double *oj = out + i + 2, *const end = out + n; oj < end; ++r0, ++r1, ++sj, ++hyj, ++uj, ++vj, ++oj) {
      const double sv = *sj, hv = *hyj, uv = *uj, x = *vj;
      *r0 += a0 * sv - b0 * hv + c0 * uv;
      *r1 += a1 * sv - b1 * hv + c1 * uv;
      twoRowColumn(*r0, *r1, x, v0, v1, sum0, sum1, oj);
    }
    out[i] += sum0;
    out[i + 1] += sum1;
  }
  if (i < n) {  // the last row, H[n-1][n-1] alone
    double* row = h + rowStart(i, n);
    const double a = s[i] / sy, b = hy[i] / yhy, c = yhy * u[i];
    *row += a * s[i] - b * hy[i] + c * u[i];
    if (i == 0) out[0] = *row * v[i];
    else out[i] += *row * v[i];
    const double sum = 0;
    out[i] += sum;
  }
}

double rms(int n, const double* g) { return n > 0 ? std::sqrt(dot(n, g, g) / n) : 0; }

// R_out gets the code, ncalls and the gradient; a value of another size
// is resized first.
void storeRout(int code) {
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  if (!r || type != WD_RARRAY) return;
  if (r->size != 3) {
    if (!NREALLOC(r->pt, double, 3)) return;
    r->size = 3;
    std::free(r->spec);  // qualifiers of the old elements
    r->spec = nullptr;
  }
  r->pt[0] = code;
  r->pt[1] = sh->ncalls;
  r->pt[2] = sh->gradRms;
}

// Step 5's quasi-Newton branch: the work space, x and g loaded (x in
// weighted units), newton1, x written back. A termination code.
int runNewton(int n, int mncalls, unsigned long long flags, bool marks) {
  if (settingOn("l_bug")) wrou(">>> nvafe= %d\n", n);
  const long long size = static_cast<long long>(n) * (n + 1) / 2 + 1 + 8LL * n;
  auto* block = static_cast<double*>(vkNNew(sizeof(double), size, "double", kModule, __LINE__));
  if (!block) return minInterrupt;
  // w[0] and w[1] are x and g; newton1 works in the other six.
  double* w[8];
  for (int k = 0; k < 8; ++k) w[k] = block + static_cast<long long>(k) * n;
  double *x = w[0], *g = w[1], *h = block + 8LL * n;
  for (int k = 0; k < n; ++k) {
    x[k] = *sh->vafe[k].value / minWeight(k);
    g[k] = *sh->vafe[k].place;
  }
  if (marks) cdots(" Minimizing", mncalls);
  const double f = sh->terms ? sh->terms[TM_FUNC].val : 0;
  const int code = newton1(settingReal("tolGrad", 0.05), settingReal("tolFunc", -0.01), settingReal("drop", 10), f,
                           n, x, g, w, h, mncalls, flags);
  for (int k = 0; k < n; ++k) *sh->vafe[k].value = x[k] * minWeight(k);
  std::free(block);
  return code;
}

int runConjugate(int n, int mncalls, bool marks) {
  auto* work = static_cast<double*>(vkNNew(sizeof(double), 6LL * (n > 0 ? n : 1), "double", kModule, __LINE__));
  if (!work) return minInterrupt;
  const int code = cjgdmi(marks, work, mncalls);
  std::free(work);
  return code;
}

// Step 7: the final point normalised and evaluated with fresh lists.
int finalEvaluation(int code, bool marks) {
  if (!hook) sdfeva(4);
  if (marks) cdots(!settingOn("l_updateLists") && isInteractionLists(sh->cuob) ? "." : ":", 0);
  if (evaluateWithLists()) return code;
  setTotals(kHuge);
  return minInterrupt;
}

}  // namespace mindriver

// ---- shared with conjgrad.cpp ----

bool minHooked() { return mindriver::hook != nullptr; }

double minWeight(int k) { return sh->vawt ? static_cast<double>(sh->vafe[k].scale) : 1.0; }

int minHookEvaluate(double* f) {
  using namespace mindriver;
  const int n = sh->nvafe;
  hookX.resize(static_cast<size_t>(n > 0 ? n : 1));
  hookG.assign(hookX.size(), 0);
  if (sh->vawt) {
    for (int k = 0; k < n; ++k) hookX[static_cast<size_t>(k)] = *sh->vafe[k].value / minWeight(k);
  } else {
    for (int k = 0; k < n; ++k) hookX[static_cast<size_t>(k)] = *sh->vafe[k].value;
  }
  const int r = callHook(f, hookX.data(), hookG.data());
  for (int k = 0; k < n; ++k) *sh->vafe[k].place = hookG[static_cast<size_t>(k)];
  return r;
}

bool minFlatHistory(const double hist[4], double tol) {
  return std::fabs(hist[0] - hist[1]) <= tol && std::fabs(hist[1] - hist[2]) <= tol &&
         std::fabs(hist[2] - hist[3]) <= tol && std::fabs(hist[0] - hist[3]) < tol;
}

int minRebuildLists() { return mindriver::hook ? 1 : mksfli(sh->slat1, sh->slat2, KF_mute); }

// ---- public ----

const char* minStatusName(int code) {
  static const char* const names[] = {"minOk",        "mncallsOK",   "tolGradOK", "tolFuncOK", "tolXdiffOK",
                                      "minNumGrad",   "minInterrupt", "minHighEner", "minUpHill", "MinFail"};
  return code >= 0 && code <= 9 ? names[code] : "?";
}

void setMinEvaluator(MinEvaluator evaluate, void* data) {
  using namespace mindriver;
  hook = evaluate;
  hookData = evaluate ? data : nullptr;
}

double clavgd() {
  const int n = sh->nvafe;
  double s = 0;
  for (int k = 0; k < n; ++k) s += *sh->vafe[k].place * *sh->vafe[k].place;
  return sh->gradRms = n > 0 ? std::sqrt(s / n) : 0;
}

int bgdfco() {
  const double limit = settingReal("listUpdateThreshold", 1.5), limit2 = limit * limit;
  for (S_AT* at = sh->cuob ? obFirstAtom(sh->cuob) : nullptr; at; at = at->next) {
    if (!at->vk) continue;
    const double dx = at->x - at->vk->savedPos[0], dy = at->y - at->vk->savedPos[1],
                 dz = at->z - at->vk->savedPos[2];
    if (dx * dx + dy * dy + dz * dz > limit2) return 1;
  }
  return 0;
}

void mxve(int n, const double* h, const double* v, double* out) {
  using namespace mindriver;
  if (n < 1) return;
  out[0] = h[0] * v[0];
  for (int k = 1; k < n; ++k) out[k] = 0;
  // Row i's sum is kept apart from the column updates so that the inner
  // loop has no dependence through out[i]. Two rows at a time, so that v
  // and out are read once for both: out[j] takes row i's term before row
  // i+1's, and out[i+1] its diagonal after row i's column, as row by row.
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const double* r0 = h + rowStart(i, n) + 1;  // H[i][i+1] ... H[i][n-1]
    const double* r1 = h + rowStart(i + 1, n);  // H[i+1][i+1] ... H[i+1][n-1]
    const double v0 = v[i], v1 = v[i + 1];
    double sum0 = 0, sum1 = 0;
    sum0 += *r0 * v1;
    out[i + 1] += *r0 * v0;
    out[i + 1] += *r1 * v1;
    ++r0, ++r1;
    const double* vj = v + i + 2;
    for (double *oj = out + i + 2, *const end = out + n; oj < end; ++r0, ++r1, ++vj, ++oj) {
      twoRowColumn(*r0, *r1, *vj, v0, v1, sum0, sum1, oj);
    }
    out[i] += sum0;
    out[i + 1] += sum1;
    if (i + 2 < n) out[i + 2] += h[rowStart(i + 2, n)] * v[i + 2];
  }
  if (i < n) {  // the last row: no columns beyond its diagonal
    const double sum = 0;
    out[i] += sum;
  }
}

int exfumi(double* f, const double* x, double* g, unsigned long long flags) {
  using namespace mindriver;
  const int n = sh->nvafe;
  const bool marks = flags & kMarks;
  ++sh->ncalls;
  ++sh->ncallsTotal;
  for (int k = 0; k < n; ++k) *sh->vafe[k].value = x[k] * minWeight(k);
  if (hook) {
    const int r = callHook(f, x, g);
    if (r == 2) return 2;
    for (int k = 0; k < n; ++k) *sh->vafe[k].place = g[k];
    if (marks) cdots(".", 0);
    if (settingOn("l_showMinSteps")) wrou(" mi__> call=%4d fu=%13.7f gd=%13.7f", sh->ncalls, *f, clavgd());
    return r == 0 || sh->userInterrupt ? 0 : 1;
  }
  if (eqGroupsOf(sh->cuob)) eqAllImpose();
  vkcoat();
  if (sh->graphicsActive && sh->minrd) {
    compileLists(0xF7FFF, 0);
    vkRedraw(1);
  }
  if (settingOn("l_updateLists") && bgdfco()) {
    if (marks) cdots(":", 0);
    if (!mksfli(sh->slat1, sh->slat2, KF_mute)) return 2;
  } else if (marks) {
    cdots(".", 0);
  }
  *f = fugd();
  for (int k = 0; k < n; ++k) g[k] = *sh->vafe[k].place;
  if (settingOn("l_showMinSteps")) wrou(" mi__> call=%4d fu=%13.7f gd=%13.7f", sh->ncalls, *f, clavgd());
  if (sh->graphicsActive) rdgfll();
  return sh->userInterrupt ? 0 : 1;
}

namespace mindriver {

// Line-search outcomes besides the termination codes.
enum { LINE_ENDED = -1, LINE_FAILED = -2 };

// The state of one newton1 run that its steps share.
struct Newton {
  int n;
  double* x;
  double* g;
  double f;                     // the best point
  double *d, *x0, *g0, *xt, *gt, *hy;
  double* h;
  double f0;                    // value at the line start
  double hist[4];
  int trials, mncalls, state;   // state 1 no trial accepted since the direction was set
  const char* status;
  double tolGrad, tolFunc;
  double prevDec;               // decrease of the last line search, 0 none
  double ft, tacc, step;        // the last trial's value; accumulated and next step
  bool show;
  unsigned long long flags;
};

// Identity H, a history that cannot pass the flatness test, no previous
// decrease.
void restart(Newton& s) {
  const double start[4] = {0, 10000, 20000, 30000};
  std::memcpy(s.hist, start, sizeof start);
  setIdentity(s.h, s.n);
  s.prevDec = 0;
}

// A new direction from the best point.
void newLine(Newton& s) {
  std::memcpy(s.x0, s.x, sizeof(double) * s.n);
  std::memcpy(s.g0, s.g, sizeof(double) * s.n);
  s.f0 = s.f;
  newtonDirection(s.n, s.h, s.g0, s.d);
  s.status = "(re)start";
  s.state = 1;
}

// One trial at x0 + t d (t shrunk once when the lists could not be
// rebuilt there). 1, or a termination code.
int trial(Newton& s, double* t, double maxd) {
  for (int pass = 0;; ++pass) {
    for (int k = 0; k < s.n; ++k) s.xt[k] = s.x0[k] + *t * s.d[k];
    ++s.trials;
    const int r = exfumi(&s.ft, s.xt, s.gt, s.flags);
    if (r == 1) return 1;
    if (r == 0 || pass > 0) return minInterrupt;
    const double a = std::fabs(*t * maxd);
    *t = a <= 0.25 ? *t / 2 : *t / (4 * a);
  }
}

// The trial becomes the best point when it is lower (or as low with a
// smaller gradient). True when that point's gradient is small enough.
bool accept(Newton& s, bool* rebuilt) {
  const int n = s.n;
  if (!(s.ft < s.f || (s.ft == s.f && dot(n, s.gt, s.gt) < dot(n, s.g, s.g)))) return false;
  std::memcpy(s.x, s.xt, sizeof(double) * n);
  std::memcpy(s.g, s.gt, sizeof(double) * n);
  s.f = s.ft;
  if (rms(n, s.g) < s.tolGrad) return true;
  s.state = 3;
  *rebuilt = false;
  return false;
}

// The line search along d from x0 with slope d.g0: LINE_ENDED with the
// curvature condition met, LINE_FAILED when the step became too small, or
// a termination code. The smallest step is a ten-thousandth of the
// largest first step, min(1, c): a step of 0.0001 c alone would be a fixed
// change of 0.0001 drop in the variables, which near the minimum is more
// than the whole quasi-Newton step, so that every successful line search
// there would count as failed and the run would restart down the gradient.
int lineSearch(Newton& s, double slope, double maxd, double c, bool* rebuilt) {
  const double stepMin = 0.0001 * std::min(1.0, c);
  s.step = s.prevDec == 0 ? std::min(1.0, c) : std::min(1.0, -2 * s.prevDec / slope);
  s.tacc = 0;
  double hiT = -1, fPrev = s.f0, slopePrev = slope;
  for (;;) {
    if (s.show) wrou(" c,step,isfv,status > %13.7f %13.7f %d %s\n", c, s.step, s.state, s.status);
    if (sh->ncalls > 4 && minFlatHistory(s.hist, s.tolFunc)) return tolFuncOK;
    if (s.trials >= s.mncalls) return mncallsOK;
    double t = s.tacc + s.step;
    const int r = trial(s, &t, maxd);
    if (r != 1) return r;
    s.step = t - s.tacc;
    s.state = std::min(s.state, 2);
    s.hist[sh->ncalls % 4] = s.ft;
    if (accept(s, rebuilt)) return minOk;
    const double dd = dot(s.n, s.gt, s.d), delta = s.ft - s.f0;
    if (delta > 0.1 * t * slope) {
      // Not enough decrease: back off by cubic interpolation.
      if (s.step <= stepMin) return LINE_FAILED;
      hiT = t;
      const double z = slopePrev + dd - 3 * (s.ft - fPrev) / s.step, w2 = z * z - dd * slopePrev;
      const double den = w2 < 0 ? 0 : slopePrev - std::sqrt(w2) + z;
      s.step = w2 < 0 || std::fabs(den) < 1e-32 ? 0.1 * s.step : std::max(0.1, slopePrev / den) * s.step;
      s.status = "linesearch";
      continue;
    }
    // Enough decrease: this trial is the new base of the search.
    s.tacc = t, fPrev = s.ft, slopePrev = dd;
    double next = hiT < 0 ? 9 * t : (hiT - t) / 2;
    const double den = 3 * dd + slope - 4 * delta / t;
    if (den > 0) next = std::min(next, std::min(1.0, -dd / den) * t);
    s.step = next;
    if (dd >= 0.7 * slope) {
      s.state = 4 - s.state;
      return s.tacc + s.step > stepMin ? LINE_ENDED : LINE_FAILED;
    }
    s.status = "linesearch";
  }
}

// After a line search: H updated from the step, the trial the next line
// start, d = -H g there.
void nextLine(Newton& s) {
  const int n = s.n;
  // s and y overwrite x0 and g0 for the update.
  for (int k = 0; k < n; ++k) s.x0[k] = s.xt[k] - s.x0[k], s.g0[k] = s.gt[k] - s.g0[k];
  // H gt lands in g0 (y is spent by then), d serves as the work space.
  bfgsUpdateTimes(n, s.h, s.x0, s.g0, s.hy, s.d, s.gt, s.g0);
  for (int k = 0; k < n; ++k) s.d[k] = -s.g0[k];
  std::memcpy(s.x0, s.xt, sizeof(double) * n);
  std::memcpy(s.g0, s.gt, sizeof(double) * n);
  s.prevDec = s.f0 - s.ft;
  s.f0 = s.ft;
  s.status = "new line search";
}

}  // namespace mindriver

// w[0] and w[1] are the caller's x and g; the run works in w[2] to w[7].
int newton1(double tolGrad, double tolFunc, double drop, double f, int n, double* x, double* g, double* w[8],
            double* h, int mncalls, unsigned long long flags) {
  using namespace mindriver;
  Newton s{};
  s.n = n, s.x = x, s.g = g, s.f = f, s.h = h;
  s.d = w[2], s.x0 = w[3], s.g0 = w[4], s.xt = w[5], s.gt = w[6], s.hy = w[7];
  s.mncalls = mncalls, s.flags = flags;
  s.tolGrad = tolGrad, s.tolFunc = tolFunc;
  s.show = settingOn("l_showMinSteps");
  bool rebuilt = false;  // lists rebuilt for a failed line search
  for (;;) {
    restart(s);
    for (bool again = true; again;) {
      if (n < 1) return minOk;
      newLine(s);
      for (;;) {
        const double slope = dot(n, s.d, s.g0);
        double maxd = 0;
        for (int k = 0; k < n; ++k) maxd = std::max(maxd, std::fabs(s.d[k]));
        if (maxd == 0) return minOk;
        if (slope >= 0) {
          if (s.state == 1) return minNumGrad;
          break;
        }
        const int r = lineSearch(s, slope, maxd, drop / maxd, &rebuilt);
        if (r >= 0) return r;
        if (r == LINE_ENDED) {
          nextLine(s);
          continue;
        }
        // A failed line search: a new direction, or in state 1 a restart
        // on fresh lists, once.
        if (s.state != 1) break;
        if (rebuilt) return minNumGrad;
        minRebuildLists();
        rebuilt = true;
        again = false;
        break;
      }
    }
  }
}

int vekminimize(unsigned long long flags) {
  using namespace mindriver;
  const long long mncalls = settingInteger("mncalls", 100);
  if (mncalls < 0) {
    wrer("[2990]  strange mncalls = %d", static_cast<int>(mncalls));
    return 0;
  }
  if (mncalls == 0) return 1;
  // The unnormalized density fit holds the model sigma fixed for one run:
  // recomputed at its first evaluation.
  if (sh->terms && sh->terms[TM_DC].active && settingChoice("dcMethod", 0) == 1 && sh->currentMap)
    sh->currentMap->modelSigma = 0;
  const bool marks = (flags & kMarks) || settingOn("l_showMinSteps");
  if (marks) flags |= kMarks;
  const int calls = static_cast<int>(std::min(mncalls, 2147483647LL));
  if (calls == 1) {
    if (!evaluateWithLists()) return 0;
    sh->ncalls = 1;
    return 1;
  }
  if (!evaluateWithLists()) {
    setTotals(kHuge);
    return minInterrupt;
  }
  ++sh->ncallsTotal;
  sh->ncalls = 1;
  const int n = sh->nvafe, method = settingChoice("minimizeMethod", 0);
  const bool newton = (n <= 100 && method == 0) || method == 1;
  if (!newton && marks) cdots(" Minimizing ", calls);
  int code = newton ? runNewton(n, calls, flags, marks) : runConjugate(n, calls, marks);
  if (code == minNumGrad) {
    if (marks) cdots("C", 0);
    code = runConjugate(n, calls, marks);
  }
  if (sh->ncalls >= 2) code = finalEvaluation(code, marks);
  if (marks) {
    done("done!\n");
    const double func = sh->terms ? sh->terms[TM_FUNC].val : 0;
    wrou(" mi_> icer= %s ncalls= %d func= %f grad= %f \"%s\"\n", minStatusName(code), sh->ncalls, func, clavgd(),
         s_energyTerms(0));
  } else {
    clavgd();
  }
  storeRout(code);
  return code;
}
