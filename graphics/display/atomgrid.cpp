// The cell grid over atoms of the neighbour scans.
#include "graphics/display/atomgrid.h"

#include <algorithm>
#include <cmath>

#include "engine/objects/model/objtree.h"

// Bins atoms into cubic cells by a counting sort, so that a scan reads one contiguous slice per
// cell. build fixes box, edge and side counts before it calls cell, which divides by them.
// Coordinates are copied, so moved atoms need a new build.
long long AtomGrid::cell(const S_AT_* a, long long* k) const {
  const double p[3] = {a->x, a->y, a->z};
  for (int d = 0; d < 3; ++d) {
    const double t = (p[d] - lo[d]) / e;
    // The negated test catches NaN as well as negatives; clamping precedes the cast, which is
    // undefined out of range.
    k[d] = !(t >= 0) ? 0 : t >= static_cast<double>(n[d]) ? n[d] - 1 : static_cast<long long>(t);
  }
  return (k[2] * n[1] + k[1]) * n[0] + k[0];
}

bool AtomGrid::build(S_AT_* const* atoms, size_t count, double edge) {
  double hi[3] = {-1e300, -1e300, -1e300};
  for (double& v : lo) v = 1e300;
  for (size_t i = 0; i < count; ++i) {
    const double p[3] = {atoms[i]->x, atoms[i]->y, atoms[i]->z};
    for (int d = 0; d < 3; ++d) lo[d] = std::min(lo[d], p[d]), hi[d] = std::max(hi[d], p[d]);
  }
  // Without atoms lo stays above hi, so this returns false.
  for (int d = 0; d < 3; ++d)
    if (!(hi[d] >= lo[d]) || !std::isfinite(hi[d] - lo[d])) return false;
  if (!(edge > 0) || !std::isfinite(edge)) return false;
  const double limit = 4.0 * static_cast<double>(count) + 64;
  e = edge;
  for (;;) {
    double total = 1, side[3];
    for (int d = 0; d < 3; ++d) total *= side[d] = std::floor((hi[d] - lo[d]) / e) + 1;
    if (total <= limit) {
      for (int d = 0; d < 3; ++d) n[d] = static_cast<long long>(side[d]);
      break;
    }
    // Doubling keeps e at least edge and ends, since one cell per side fits the limit.
    e *= 2;
  }
  const long long cells = n[0] * n[1] * n[2];
  start.assign(static_cast<size_t>(cells) + 1, 0);
  cellOf.resize(count);
  long long k[3];
  for (size_t i = 0; i < count; ++i) {
    cellOf[i] = static_cast<int>(cell(atoms[i], k));
    // Counted one slot ahead: counts 2, 0, 3 sum to starts 0, 2, 2, 5.
    ++start[static_cast<size_t>(cellOf[i]) + 1];
  }
  for (long long i = 0; i < cells; ++i) start[i + 1] += start[i];
  items.resize(count);
  // A separate write cursor, as around needs start unchanged.
  fill.assign(start.begin(), start.end() - 1);
  for (size_t i = 0; i < count; ++i) items[fill[cellOf[i]]++] = static_cast<int>(i);
  // The scans read coordinates cell by cell: one array in that order
  // rather than a pointer chase per candidate.
  xyz.resize(3 * count);
  for (size_t s = 0; s < count; ++s) {
    const S_AT_* a = atoms[items[s]];
    xyz[3 * s] = a->x, xyz[3 * s + 1] = a->y, xyz[3 * s + 2] = a->z;
  }
  return true;
}
