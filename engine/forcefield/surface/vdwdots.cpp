// The van der Waals dot surface of a set of spheres (exposeVdwDots) and
// the van der Waals radius of an atom's type: per sphere the unit-sphere
// set for its radius and the dots no other sphere buries. The residue
// library writer and the surface Born radii start from it.
#include "engine/forcefield/surface/vdwdots.h"

#include <cmath>

#include "engine/forcefield/energy/bem.h"  // atomVdwRadius, BU_SURFACE_BLOCK
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/unitsphere.h"

namespace vdwdots {

// Dots per square Angstrom of a sphere; the set chosen is the smallest
// that reaches it, the largest that fits a boundary block otherwise.
const double kDotDensity = 4.0;

// The unit-sphere set for a sphere of radius r: its first point and count.
void dotSet(double r, const float** first, int* count) {
  int chosen = 0;
  for (int s = 0; s < UNGB_SETS; s++) {
    int n = static_cast<int>((sh->unitSphereSet[s + 1] - sh->unitSphereSet[s]) / 4);
    if (n > BU_SURFACE_BLOCK - 1) break;
    chosen = s;
    if (n >= 4 * M_PI * r * r * kDotDensity) break;
  }
  *first = sh->unitSphereSet[chosen];
  *count = static_cast<int>((sh->unitSphereSet[chosen + 1] - sh->unitSphereSet[chosen]) / 4);
}

}  // namespace vdwdots

double atomVdwRadius(const S_AT* atom) {
  int t = atom->code ? atom->code->vdwType : 0;
  if (sh->vwty && t > 0 && t < sh->nvwty && sh->vwty[t].defined && sh->vwty[t].rvw > 0) return sh->vwty[t].rvw;
  return 1.7;
}

int exposeVdwDots(std::vector<VdwDots>& spheres) {
  const size_t n = spheres.size();
  std::vector<size_t> near;
  int open = 0;
  for (size_t i = 0; i < n; i++) {
    VdwDots& s = spheres[i];
    near.clear();
    for (size_t j = 0; j < n; j++) {
      if (j == i) continue;
      double dx = spheres[j].c[0] - s.c[0], dy = spheres[j].c[1] - s.c[1], dz = spheres[j].c[2] - s.c[2];
      double reach = s.r + spheres[j].r;
      if (dx * dx + dy * dy + dz * dz < reach * reach) near.push_back(j);
    }
    vdwdots::dotSet(s.r, &s.dots, &s.count);
    s.exposed.clear();
    size_t last = n;  // the neighbour that buried the previous dot is tried first
    for (int d = 0; d < s.count; d++) {
      const float* u = s.dots + 4 * d;
      double p[3] = {s.c[0] + s.r * u[0], s.c[1] + s.r * u[1], s.c[2] + s.r * u[2]};
      // Inlined always: the unoptimised sanitizer build would call it for
      // every dot and neighbour.
      auto inside = [&](size_t j) __attribute__((always_inline)) {
        const VdwDots& o = spheres[j];
        double dx = p[0] - o.c[0], dy = p[1] - o.c[1], dz = p[2] - o.c[2];
        return dx * dx + dy * dy + dz * dz < o.r * o.r;
      };
      bool buried = last < n && inside(last);
      for (size_t k = 0; !buried && k < near.size(); k++)
        if (inside(near[k])) buried = true, last = near[k];
      if (!buried) s.exposed.push_back(d);
    }
    if (!s.exposed.empty()) open++;
  }
  return open;
}
