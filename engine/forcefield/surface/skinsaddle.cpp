// The skin build's saddle patches: the strip the probe sweeps while it
// rolls along a contact arc or full contact circle between two atoms,
// built as rings of points from the contact ring of atom i towards atom j
// and stitched pairwise into triangles (strips in display mode).
#include <cfloat>
#include <cmath>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skinpatch.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"

namespace skinsaddle {

const double kPi = 3.14159265358979323846;



// The two ring buffers that alternate as the new ring.
S_SKRINGPT ringBuf[2][SK_RING];

// The rolling axis (ws x we normalised). When ws and we are parallel the
// roll is empty or the probe stands on the line of centres: any axis
// normal to ws and the circle axis turns it in the plane of the line.
void rollAxis(double* ax, const double* ws, const double* we, const double* uc) {
  skCross(ax, ws, we);
  double l = std::sqrt(skDot(ax, ax));
  if (l < 1e-12 * skDot(ws, ws)) {
    skCross(ax, uc, ws);
    l = std::sqrt(skDot(ax, ax));
  }
  if (l > 0)
    for (int i = 0; i < 3; i++) ax[i] /= l;
  else
    ax[0] = 1, ax[1] = ax[2] = 0;
}

void setPoint(S_SKRINGPT& pt, const double* off, const double* x, const double* n, double pinv) {
  for (int i = 0; i < 3; i++) pt.x[i] = off[i] + x[i], pt.n[i] = n[i] * pinv;
}

// Ring points 1 .. last about the axis uc: point l at A + h uc + T^l rr
// with the normal from the probe centre proj + T^l (P - proj) turned with
// it. The first point, A + q, is the caller's.
void ringPoints(S_SKRINGPT* b, int last, const double* uc, double h, const double* rr,
                const double* P, const double* proj, double alpha) {
  SkTurn T;
  T.set(uc, alpha);
  double t[3] = {rr[0], rr[1], rr[2]};
  double pc[3] = {P[0] - proj[0], P[1] - proj[1], P[2] - proj[2]};
  for (int l = 1; l <= last; l++) {
    T.apply(t);
    T.apply(pc);
    double x[3], n[3];
    for (int i = 0; i < 3; i++) {
      x[i] = h * uc[i] + t[i];
      n[i] = x[i] - (proj[i] + pc[i]);
    }
    setPoint(b[l], sk.A, x, n, sk.pinv);
  }
}

bool ringFull(int nb) {
  if (nb < SK_RING) return false;
  wrer("  skin> too many points in a saddle ring of atom %.4s (%d)", sk.at ? sk.at->name : "", SK_RING);
  return true;
}

// The probe centres at the start of the roll and the roll itself.
struct Roll {
  double P[3];     // probe centre at the start
  double E[3];     // end point, relative to A
  double ws[3];    // start point minus P
  double proj[3];  // centre of the circle of probe centres
  double uc[3];    // unit circle axis
  int singular;
};

void startRoll(Roll& s, const double* start, const S_SKARC* arc) {
  skArcAxis(arc, s.uc);
  double f = sk.R / sk.r;
  for (int i = 0; i < 3; i++) s.P[i] = f * start[i], s.ws[i] = start[i] - s.P[i];
  double h = skDot(s.uc, s.P);
  for (int i = 0; i < 3; i++) s.proj[i] = h * s.uc[i];
}

// The point where the probe sphere about P crosses the line through the
// origin along d, nearest the origin: d t with t the smaller root.
void lineCrossing(double* E, const double* P, const double* d) {
  double pd = skDot(P, d), dd = skDot(d, d);
  double disc = pd * pd - (sk.R * sk.R - sk.p * sk.p) * dd;
  double t = (pd - std::sqrt(disc > 0 ? disc : 0)) / dd;
  for (int i = 0; i < 3; i++) E[i] = t * d[i];
}

// The rolling angle from ws to we = E - P.
double rollAngle(const Roll& s, double* axis) {
  double we[3] = {s.E[0] - s.P[0], s.E[1] - s.P[1], s.E[2] - s.P[2]};
  rollAxis(axis, s.ws, we, s.uc);
  return std::acos(skClampUnit(skDot(s.ws, we) * sk.pinv * sk.pinv));
}

// The saddle of a full contact circle: rings from the contact ring to the
// ring nearest the midpoint of the centres, or to the single point on the
// line of centres when the probe contains the midpoint.
int fullSaddle(S_AT_* j, const S_SKARC* arc, const S_SKRINGPT* ring, int nseg) {
  Roll s;
  double p0[3] = {ring[0].x[0] - sk.A[0], ring[0].x[1] - sk.A[1], ring[0].x[2] - sk.A[2]};
  startRoll(s, p0, arc);
  double m[3] = {(j->x - sk.A[0]) / 2, (j->y - sk.A[1]) / 2, (j->z - sk.A[2]) / 2};
  double mp[3] = {m[0] - s.P[0], m[1] - s.P[1], m[2] - s.P[2]};
  double dm = std::sqrt(skDot(mp, mp));
  s.singular = dm < sk.p;
  if (s.singular)
    lineCrossing(s.E, s.P, m);
  else
    for (int i = 0; i < 3; i++) s.E[i] = s.P[i] + mp[i] * sk.p / dm;
  double axis[3];
  double phi = rollAngle(s, axis);
  int n = (int)std::floor(phi / skStep(sk.p));
  SkTurn roll;
  roll.set(axis, phi / (n + 1));
  if (sk.mode == SK_DISPLAY) skout.colour(sk.at);
  double sigma = arc->orient < 0 ? -1 : 1;
  double w[3] = {s.ws[0], s.ws[1], s.ws[2]};
  const S_SKRINGPT* a = ring;
  int na = nseg;
  for (int k = 0; k <= n; k++) {
    roll.apply(w);
    double q[3] = {s.P[0] + w[0], s.P[1] + w[1], s.P[2] + w[2]};
    double h = skDot(s.uc, q);
    double rr[3] = {q[0] - h * s.uc[0], q[1] - h * s.uc[1], q[2] - h * s.uc[2]};
    S_SKRINGPT* b = ringBuf[k & 1];
    setPoint(b[0], sk.A, q, w, sk.pinv);
    int nb = 0;
    if (!(s.singular && k == n)) {
      double f = std::floor(4 * kPi * std::sqrt(skDot(rr, rr)));
      nb = f >= 6 ? (f < SK_RING ? (int)f : SK_RING) : 6;
      if (ringFull(nb)) return 0;
      ringPoints(b, nb - 1, s.uc, h, rr, s.P, s.proj, sigma * 2 * kPi / nb);
      b[nb] = b[0];  // the ring closes exactly
    }
    if (!stitchRings(a, na, b, nb, sk.at, 0, 0)) return 0;
    a = b, na = nb;
  }
  return 1;
}

bool surfaceAtom(const S_AT_* a) { return (a->selMask & SK_SURFACE_FLAG) != 0; }

// The saddle of a contact arc: from the contact arc ring to where the
// probe touches atom j, built by the atom first in the chain; or, when the
// probe sphere crosses the line of centres first, by both atoms up to that
// point. A neighbour that is not a surface atom never builds its side, so
// atom i builds such a saddle itself.
int arcSaddle(S_AT_* j, const S_SKARC* arc, const S_SKRINGPT* ring, int nseg) {
  Roll s;
  double vs[3] = {ring[0].x[0] - sk.A[0], ring[0].x[1] - sk.A[1], ring[0].x[2] - sk.A[2]};
  startRoll(s, vs, arc);
  double d[3] = {j->x - sk.A[0], j->y - sk.A[1], j->z - sk.A[2]};
  double dp[3] = {d[0] - s.P[0], d[1] - s.P[1], d[2] - s.P[2]};
  double ldp = std::sqrt(skDot(dp, dp));
  double Q[3];
  for (int i = 0; i < 3; i++) Q[i] = s.P[i] + dp[i] * sk.p / ldp;
  double pd = skDot(s.P, d);
  double disc = pd * pd - (sk.R * sk.R - sk.p * sk.p) * skDot(d, d);
  s.singular = disc > 0 && std::fabs(pd) < std::fabs(skDot(Q, d));
  if (s.singular) {
    lineCrossing(s.E, s.P, d);
  } else {
    if (surfaceAtom(j) && skout.before(j, sk.at)) return 1;
    for (int i = 0; i < 3; i++) s.E[i] = Q[i];
  }
  double axis[3];
  double phi = rollAngle(s, axis);
  int half = (int)std::floor(0.5 * phi / skStep(sk.p)) + 1;
  int total = 2 * half;
  SkTurn roll;
  roll.set(axis, phi / total);
  double rho;
  double theta = skArcAngle(arc, 1, &rho);
  double sigma = arc->orient < 0 ? -1 : 1;
  int display = sk.mode == SK_DISPLAY;
  if (display) skout.colour(sk.at);
  double w[3] = {s.ws[0], s.ws[1], s.ws[2]};
  const S_SKRINGPT* a = ring;
  int na = nseg;
  for (int k = 0; k < total; k++) {
    if (display && k == half && !s.singular && surfaceAtom(j)) skout.colour(j);
    roll.apply(w);
    double q[3] = {s.P[0] + w[0], s.P[1] + w[1], s.P[2] + w[2]};
    double h = skDot(s.uc, q);
    double rr[3] = {q[0] - h * s.uc[0], q[1] - h * s.uc[1], q[2] - h * s.uc[2]};
    double lr = std::sqrt(skDot(rr, rr));
    double step = lr < FLT_MIN ? kPi / 3 : skStep(lr);
    double f = std::floor(theta / step) + 1;
    int nb = f < SK_RING ? (int)f : SK_RING;
    if (ringFull(nb)) return 0;
    S_SKRINGPT* b = ringBuf[k & 1];
    setPoint(b[0], sk.A, q, w, sk.pinv);
    ringPoints(b, nb, s.uc, h, rr, s.P, s.proj, sigma * theta / nb);
    if (!stitchRings(a, na, b, nb, sk.at, 1, s.singular && k == total - 1)) return 0;
    a = b, na = nb;
  }
  return 1;
}

// Whether ring a advances at (i, j): by the fractions i/na and j/nb
// compared exactly; tie says which ring takes a tie.
bool advancesA(int i, int j, int na, int nb, bool tie) {
  if (nb == 0) return true;
  if (na == 0) return false;
  long long l = (long long)i * nb, r = (long long)j * na;
  return l < r || (l == r && tie);
}

void vertex(const S_SKRINGPT& p) { skout.vertex(p.n, p.x); }

// Display: the same triangles as strips. The strip's last two vertices
// are always the current points of the two rings; a ring advancing twice
// in a row starts a new strip from them, so that no triangle repeats.
void drawStrips(const S_SKRINGPT* a, int na, const S_SKRINGPT* b, int nb, int arc) {
  bool lastA = arc != 0;  // arcs start as if a had advanced last
  skout.begin(1);
  vertex(lastA ? b[0] : a[0]);
  vertex(lastA ? a[0] : b[0]);
  int i = 1, j = 1;
  while (i <= na || j <= nb) {
    bool tie = arc ? !lastA : false;
    bool adv = advancesA(i, j, na, nb, tie);
    if (adv == lastA) {
      skout.end();
      skout.begin(1);
      vertex(adv ? a[i - 1] : b[j - 1]);
      vertex(adv ? b[j - 1] : a[i - 1]);
    }
    vertex(adv ? a[i++] : b[j++]);
    lastA = adv;
  }
  skout.end();
}

}  // namespace skinsaddle

int stitchRings(const S_SKRINGPT* a, int na, const S_SKRINGPT* b, int nb, S_AT_* owner, int arc,
                int lastSingular) {
  if (sk.mode == SK_DISPLAY) {
    skinsaddle::drawStrips(a, na, b, nb, arc);
    return 1;
  }
  S_SKTRI t = {};
  t.kind = SK_SADDLE;
  t.owner = owner;
  t.counted = 1;
  int i = 1, j = 1;
  while (i <= na || j <= nb) {
    bool adv = skinsaddle::advancesA(i, j, na, nb, false);
    if (!adv && lastSingular) {
      j++;
      continue;
    }
    const S_SKRINGPT* pt[3] = {&b[j - 1], &a[i - 1], adv ? &a[i] : &b[j]};
    adv ? i++ : j++;
    for (int k = 0; k < 3; k++)
      for (int l = 0; l < 3; l++) t.x[k][l] = pt[k]->x[l], t.n[k][l] = pt[k]->n[l];
    if (!skout.triangle(t)) return 0;
  }
  return 1;
}

int buildSaddle(S_AT_* j, const S_SKARC* arc, const S_SKRINGPT* ring, int nseg, int full) {
  if (sk.p <= 0 || !j) return 1;
  // A neighbour on the atom's centre has no line of centres to roll about.
  double d[3] = {j->x - sk.A[0], j->y - sk.A[1], j->z - sk.A[2]};
  if (skDot(d, d) < 1e-20) return 1;
  return full ? skinsaddle::fullSaddle(j, arc, ring, nseg) : skinsaddle::arcSaddle(j, arc, ring, nseg);
}
