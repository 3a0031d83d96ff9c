// The conjugate-gradient minimiser cjgdmi: line searches along d with
// Powell's restart test and Beale's three-term directions, working on the
// free variables in place (x = value / weight) and keeping the best point.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/minimize.h"
#include "engine/forcefield/energy/minshared.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/shell/interp/interrupt.h"  // isInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/rdots.h"

namespace conjgrad {

// One run: the work arrays (6n) and what its steps share.
struct Cg {
  int n;
  double *d, *g0, *xb, *gb, *dr, *yr;  // direction, line-start gradient, best point, restart pair
  // The gradient gathered from the variables' places after each evaluation,
  // the weights (so that the dot products run over contiguous arrays) and
  // the line start.
  double *g, *w, *x0;
  double fbest;
  bool haveBest, improved, pending;    // pending: a list rebuild was requested
  bool updateLists, show, marks;
  int mncalls;
  double tolGrad, tolFunc, drop;
  double hist[4];
};

void gather(Cg& c) {
  const S_FEVA* fe = sh->vafe;
  for (int k = 0; k < c.n; ++k) c.g[k] = *fe[k].place;
}

// Four partial sums, so that the additions do not wait on one another (a
// single running sum makes a 10,000-term product latency-bound).
double dot(const double* a, const double* b, int n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    s0 += a[k] * b[k];
    s1 += a[k + 1] * b[k + 1];
    s2 += a[k + 2] * b[k + 2];
    s3 += a[k + 3] * b[k + 3];
  }
  for (; k < n; ++k) s0 += a[k] * b[k];
  return (s0 + s1) + (s2 + s3);
}

double gradDot(const Cg& c, const double* v) { return dot(v, c.g, c.n); }

double gradSq(const Cg& c) { return dot(c.g, c.g, c.n); }

void saveBest(Cg& c, double f) {
  const S_FEVA* fe = sh->vafe;
  for (int k = 0; k < c.n; ++k) c.xb[k] = *fe[k].value / c.w[k];
  std::memcpy(c.gb, c.g, sizeof(double) * c.n);
  c.fbest = f;
  c.haveBest = true;
}

void restoreBest(Cg& c) {
  if (!c.haveBest) return;
  const S_FEVA* fe = sh->vafe;
  for (int k = 0; k < c.n; ++k) *fe[k].value = c.xb[k] * c.w[k], *fe[k].place = c.gb[k];
  if (sh->terms) sh->terms[TM_FUNC].val = c.fbest;
}

// One evaluation of the current values. 1, or minInterrupt.
int evaluate(Cg& c, double* f) {
  ++sh->ncalls;
  ++sh->ncallsTotal;
  if (minHooked()) {
    if (minHookEvaluate(f) != 1) return minInterrupt;
  } else {
    if (eqGroupsOf(sh->cuob)) eqAllImpose();
    if (c.pending && (c.updateLists || !isInteractionLists(sh->cuob))) {
      if (!opfuli(sh->slat1, sh->slat2)) return minInterrupt;
      c.pending = false;
      *f = sh->terms[TM_FUNC].val;
    } else {
      *f = opfu();
    }
  }
  gather(c);
  if (c.marks) cdots(".", 0);
  if (c.show) wrou(" mi> call=%4d fu=%f gd=%f\n", sh->ncalls, *f, clavgd());
  c.hist[sh->ncalls % 4] = *f;
  return sh->userInterrupt ? minInterrupt : 1;
}

// A newly evaluated point: its gradient size, the best point kept (with
// one re-evaluation on fresh lists when atoms moved too far) and the
// termination tests at a best point. 0 to go on, else a termination code.
int takePoint(Cg& c, double* f, double* gsq) {
  *gsq = gradSq(c);
  if (std::isnan(*gsq)) return minNumGrad;
  if (!(*f < c.fbest)) return 0;
  saveBest(c, *f);
  c.improved = true;
  if (!minHooked() && bgdfco()) {
    c.pending = true;
    const int r = evaluate(c, f);
    if (r != 1) return r;
    *gsq = gradSq(c);
    if (std::isnan(*gsq)) return minNumGrad;
    saveBest(c, *f);
  }
  if (*gsq <= c.n * c.tolGrad * c.tolGrad) return tolGradOK;
  if (sh->ncalls > 4 && minFlatHistory(c.hist, c.tolFunc)) return tolFuncOK;
  if (sh->ncalls >= c.mncalls) return mncallsOK;
  return 0;
}

// Sets the variables to the line start plus `to` along d; the largest
// change of a variable from the point at `from` (in minimiser units).
double moveTo(Cg& c, double from, double to) {
  const S_FEVA* fe = sh->vafe;
  double most = 0;
  for (int k = 0; k < c.n; ++k) {
    const double v = c.x0[k] + to * c.d[k], change = std::fabs(v - (c.x0[k] + from * c.d[k]));
    if (change > most) most = change;
    *fe[k].value = v * c.w[k];
  }
  return most;
}

// beta = (gsq - g.g0) / (d.(g - g0)); 0 when the denominator vanishes, so
// that the next direction is the steepest descent.
double betaOf(const Cg& c, const double* g, double gsq, double dg) {
  const double den = dg - dot(c.d, c.g0, c.n);
  return den != 0 ? (gsq - dot(g, c.g0, c.n)) / den : 0;
}

// The conjugate direction after a line search (Powell restart or Beale's
// three-term form).
void newDirection(Cg& c, double gsq, double dg, bool* havePair, int* sinceRestart) {
  const double beta = betaOf(c, c.g, gsq, dg);
  bool restart = !*havePair || *sinceRestart >= c.n || std::fabs(gradDot(c, c.g0)) >= 0.2 * gsq;
  double gamma = 0;
  if (!restart) {
    const double ry = dot(c.dr, c.yr, c.n);
    gamma = ry != 0 ? gradDot(c, c.yr) / ry : 0;
    // The three-term direction's slope must stay near -gsq.
    const double slope = beta * dg - gsq + gamma * gradDot(c, c.dr);
    restart = ry == 0 || std::fabs(slope + gsq) >= 0.2 * gsq;
  }
  if (restart) {
    for (int k = 0; k < c.n; ++k) {
      c.dr[k] = c.d[k];
      c.yr[k] = c.g[k] - c.g0[k];
      c.d[k] = beta * c.d[k] - c.g[k];
    }
    *havePair = true;
    *sinceRestart = 0;
  } else {
    for (int k = 0; k < c.n; ++k) c.d[k] = beta * c.d[k] - c.g[k] + gamma * c.dr[k];
  }
  ++*sinceRestart;
}

// Returned by the line search when the run goes on.
enum { LINE_ENDED = -1 };

// Trials in a row above the line search's base that end it as failed.
const int kMaxSinceBase = 5;

// Puts the variables and the gathered gradient back at the best point.
void backToBest(Cg& c) {
  const S_FEVA* fe = sh->vafe;
  for (int k = 0; k < c.n; ++k) *fe[k].value = c.xb[k] * c.w[k], *fe[k].place = c.gb[k];
  std::memcpy(c.g, c.gb, sizeof(double) * c.n);
}

// The line search along d from the best point (value f, slope dg0 < 0)
// with the first step given. Every trial is placed from the search's base,
// the furthest trial with a value no higher than the base's before it
// (stepping on from a higher trial would let the search drift uphill):
// without an upper bound 9 times the base's step further, otherwise half
// way to the bound, and sooner where the slope, extrapolated with the
// curvature seen between the base and the last trial, reaches zero. The
// search ends once a trial's slope has fallen to a fifth of the start's
// (after two trials at least), and fails only after kMaxSinceBase trials
// in a row with higher values than the base: a search still going down is
// making progress however many trials it takes. At the end the variables
// are back at the best point, which is the run's best since every line
// starts there. LINE_ENDED (the base's step in *at, which scales the next
// line's first step; the best point's slope in *dg, its f and gsq), or a
// termination code.
int lineSearch(Cg& c, double* f, double* gsq, double dg0, double step, double* at, double* dg) {
  for (int k = 0; k < c.n; ++k) c.x0[k] = *sh->vafe[k].value / c.w[k];
  // base, fBase, gBase: the base's step, value and slope; bound: the
  // nearest step known to lie past the minimum (-1: none yet); change: the
  // next trial's step from the base; gBest, gsqBest: the best point's.
  double base = 0, fBase = *f, gBase = dg0, bound = -1, change = step;
  double gBest = dg0, gsqBest = *gsq;
  int nev = 0, sinceBase = 0, r = LINE_ENDED;
  bool extended = false;
  for (;;) {
    if (moveTo(c, base, base + change) == 0) {
      r = nev > 1 || std::fabs(gBase) > 0.2 * std::fabs(dg0) ? minNumGrad : minOk;
      break;
    }
    const double fWas = c.fbest;
    if ((r = evaluate(c, f)) != 1) return r;
    ++nev;
    if ((r = takePoint(c, f, gsq)) != 0) return r;
    r = LINE_ENDED;
    const double gNew = gradDot(c, c.d);
    if (c.fbest < fWas) gBest = gNew, gsqBest = *gsq;
    const double curv = (gNew - gBase) / change;  // along d, between the base and here
    if (*f <= fBase) {
      if (gBase * gNew <= 0) bound = base;
      base += change, fBase = *f, gBase = gNew;
      sinceBase = 0;
    } else {
      bound = base + change;
      ++sinceBase;
    }
    if (gNew == 0) break;
    if (nev > 1 && std::fabs(gNew) <= 0.2 * std::fabs(dg0)) {
      // Continue once when the new direction would not be conjugate.
      if (extended || std::fabs(betaOf(c, c.g, *gsq, gNew) * gNew) <= 0.2 * *gsq) break;
      extended = true;
    }
    if (sinceBase >= kMaxSinceBase) return minNumGrad;
    change = bound < 0 ? 9 * base : 0.5 * (bound - base);
    const double gThere = gBase + change * curv;
    if (gBase * gThere < 0) change *= gBase / (gBase - gThere);
  }
  backToBest(c);
  *f = c.fbest, *at = base, *dg = gBest, *gsq = gsqBest;
  return r;
}

int run(Cg& c) {
  double f = 0, gsq = 0;
  int r = evaluate(c, &f);
  if (r != 1) return r;
  if ((r = takePoint(c, &f, &gsq))) return r;
  for (int k = 0; k < c.n; ++k) c.d[k] = -c.g[k];
  double predicted = c.drop;
  bool havePair = false;
  int sinceRestart = 0, flat = 0;
  for (;;) {
    const double dg0 = gradDot(c, c.d);
    if (c.n < 1 || !(dg0 < 0)) return minUpHill;
    std::memcpy(c.g0, c.g, sizeof(double) * c.n);
    double at = 0, dg = 0;
    c.improved = false;
    r = lineSearch(c, &f, &gsq, dg0, std::fmin(c.drop / gsq, std::fabs(predicted / dg0)), &at, &dg);
    if (r != LINE_ENDED) return r;
    predicted = at * dg0;
    if (c.improved) {
      flat = 0;
    } else if (++flat >= 2) {
      return MinFail;
    }
    newDirection(c, gsq, dg, &havePair, &sinceRestart);
  }
}

}  // namespace conjgrad

int cjgdmi(int marks, double* work, int mncalls) {
  using namespace conjgrad;
  Cg c{};
  c.n = sh->nvafe;
  std::memset(work, 0, sizeof(double) * 6 * (c.n > 0 ? c.n : 0));
  double** arrays[] = {&c.d, &c.g0, &c.xb, &c.gb, &c.dr, &c.yr};
  for (int k = 0; k < 6; ++k) *arrays[k] = work + static_cast<long long>(k) * c.n;
  std::vector<double> gw(3 * static_cast<size_t>(c.n > 0 ? c.n : 0));
  c.g = gw.data();
  c.w = c.g + (c.n > 0 ? c.n : 0);
  c.x0 = c.w + (c.n > 0 ? c.n : 0);
  for (int k = 0; k < c.n; ++k) c.w[k] = minWeight(k);
  c.fbest = HUGE_VAL;
  c.updateLists = settingOn("l_updateLists");
  c.show = settingOn("l_showMinSteps");
  c.marks = marks != 0;
  c.mncalls = mncalls;
  c.tolGrad = settingReal("tolGrad", 0.05);
  c.tolFunc = settingReal("tolFunc", -0.01);
  c.drop = settingReal("drop", 10);
  const double start[4] = {0, 10000, 20000, 30000};
  std::memcpy(c.hist, start, sizeof start);
  const int code = run(c);
  restoreBest(c);
  return code;
}
