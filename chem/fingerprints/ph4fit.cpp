// The numeric pieces of 3D pharmacophore matching: centroid distances, the
// line and sphere chord, and the score of a complete assignment: how close
// each matched target point lies to its query point, less a term for every
// target point inside an excluded-volume sphere.
#include "chem/fingerprints/ph4fit.h"

#include <algorithm>
#include <cmath>

#include "base/io/wgeometry.h"
#include "chem/fingerprints/ph4match3d.h"
#include "chem/model/chemdata.h"

namespace ph4fit_cpp {

struct Vec {
  double x = 0, y = 0, z = 0;
};

// A null or atomless chemical gives the origin, not a failure, so a distance to it is measured
// from (0, 0, 0).
Vec centroid(const ChemicalData* c) {
  Vec v;
  int n = c ? c->nAtoms() : 0;
  if (n == 0) return v;
  for (int i = 0; i < n; ++i) {
    v.x += c->atom(i).x;
    v.y += c->atom(i).y;
    v.z += c->atom(i).z;
  }
  v.x /= n;
  v.y /= n;
  v.z /= n;
  return v;
}

// Indices out of range are skipped and not counted, and an index listed twice weighs twice. With
// five points, indices 0, 2 and 9 give the mean of points 0 and 2.
Vec centroid(const GVector<WPoint>& p, const NumVector<int>& idx) {
  Vec v;
  int n = 0;
  for (int k = 0; k < idx.size(); ++k) {
    int i = idx[k];
    if (i < 0 || i >= p.size()) continue;
    v.x += p[i].x;
    v.y += p[i].y;
    v.z += p[i].z;
    ++n;
  }
  if (n == 0) return v;
  v.x /= n;
  v.y /= n;
  v.z /= n;
  return v;
}

double dist(const Vec& a, const Vec& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double dist(const S_KIV_AT& a, const WPoint& b) {
  double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double dist(const WPoint& a, const WPoint& b) {
  double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The closeness term of a mean distance m at radius r: 1 within 0.8 r²,
// falling off beyond.
double closeness(double m, double r) {
  // At r = 1 the flat part ends at m = 0.8, and m = 1.8 gives exp(-1), about 0.37.
  double r2 = r * r;
  return std::exp(-std::max(0.0, m - 0.8 * r2) / r2);
}

}  // namespace ph4fit_cpp

double distanceBetween(const Chemical& a, const Chemical& b) {
  using namespace ph4fit_cpp;
  return dist(centroid(a.data()), centroid(b.data()));
}

double distanceBetween(const GVector<WPoint>& positions, const NumVector<int>& a,
                       const NumVector<int>& b) {
  using namespace ph4fit_cpp;
  return dist(centroid(positions, a), centroid(positions, b));
}

// The line through p1 and p2 is taken as endless, since t is not limited to the stretch between
// them. With radius 5 and a centre 3 off the line, h2 is 25 - 9 = 16 and the chord 8.
float line_sphere_intersect(const WPoint& p1, const WPoint& p2, const WPoint& centre,
                            double radius) {
  double d[3] = {double(p2.x) - p1.x, double(p2.y) - p1.y, double(p2.z) - p1.z};
  double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Nearly coincident points give no usable direction, and dd divides below.
  if (dd < 0.001) return 0;
  double c[3] = {double(centre.x) - p1.x, double(centre.y) - p1.y, double(centre.z) - p1.z};
  double t = (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / dd;
  double off2 = 0;
  for (int k = 0; k < 3; ++k) {
    double e = c[k] - t * d[k];
    off2 += e * e;
  }
  double h2 = radius * radius - off2;
  if (h2 <= 0) return 0;
  return float(2 * std::sqrt(h2));
}

// False rejects the assignment and leaves the score at 0. Each fragment needs a valid choice among
// its candidates beforehand; out may be null.
bool PH4_MATCH_INFO::ph4_calcScore(double* out, const double* m) const {
  using namespace ph4fit_cpp;
  if (flags & (PH4_NO_PRUNING | PH4_FIXED_SCORE | PH4_ROTB_MODE)) {
    if (out) *out = 100;
    return true;
  }
  double sum = 0;
  int terms = 0;
  if (out) *out = 0;
  const int nf = fragments.size();
  auto chosen = [&](int k) -> const NumVector<int>& { return candidates[k][choice[k]]; };
  if (nf == 2 && fragments[0]->nAtoms() == 1 && fragments[1]->nAtoms() == 1) {
    // Two single points need no transformation: only their spacing counts.
    const S_KIV_AT& q0 = fragments[0]->atom(0);
    const S_KIV_AT& q1 = fragments[1]->atom(0);
    double dq = std::sqrt(double(q0.x - q1.x) * (q0.x - q1.x) + double(q0.y - q1.y) * (q0.y - q1.y) +
                          double(q0.z - q1.z) * (q0.z - q1.z));
    double dt = dist(points[chosen(0)[0]], points[chosen(1)[0]]);
    double D = std::fabs(dq - dt);
    // Spacings of 5 and 5.6 with both radii 1 pass, as 0.6 is below 2, and add exp(-(1.2 - 0.8)),
    // about 0.67.
    if (D > double(q0.radius()) + q1.radius()) return false;
    sum += closeness(2 * D, q0.radius());
    ++terms;
  } else {
    for (int k = 0; k < nf; ++k) {
      const NumVector<int>& c = chosen(k);
      const ChemicalData* f = fragments[k].data();
      // Points pair by position, so the candidate's order must follow the fragment's atoms.
      int n = std::min(c.size(), f->nAtoms());
      if (n == 0) continue;
      double total = 0, r = 0.5;
      for (int p = 0; p < n; ++p) {
        double d = dist(f->atom(p), ChemicalData::apply3DMtx(points[c[p]], m));
        total += d;
      }
      // With one point, total is its distance, and beyond the atom's radius the whole assignment
      // fails. Larger candidates have no such limit and are judged by mean distance at the fixed
      // 0.5.
      if (c.size() == 1) {
        r = f->atom(0).radius();
        if (total > r) return false;
      }
      sum += closeness(total / n, r);
      ++terms;
    }
  }
  // Runs over all target points, matched or not, and uses m even after the two-point case.
  for (int g = 0; g < points.size(); ++g) {
    WPoint p = ChemicalData::apply3DMtx(points[g], m);
    for (int x = 0; x < excludedVolumes.size(); ++x) {
      const ChemicalData* e = excludedVolumes[x].data();
      if (!e || e->nAtoms() == 0) continue;
      double rx = e->atom(0).radius();
      double d = dist(e->atom(0), p);
      if (d < rx) sum -= std::exp(-(rx - d) * (rx - d));
    }
  }
  // Penalties are in sum before the division, so they can push the score below 0. Terms of 1 and
  // 0.6 without penalties give 80.
  if (out) *out = terms ? sum * 100 / terms : 0;
  return true;
}
