// Least form of the surface Born radii: the van der Waals dot surface of
// the atoms of two slots of the current object (the exposed dots of the
// unit-sphere sets), and each atom's Born radius from the surface integral
// 1/R = (1/4 pi) sum ((p - x) . n) dA / |p - x|^4 over its elements.
#include <cmath>
#include <vector>

#include "engine/forcefield/bem.h"  // atomVdwRadius
#include "engine/forcefield/energy.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"
#include "engine/util/unitsphere.h"

namespace surfaceborn {

// Dots per square Angstrom of a sphere: the smallest set reaching it, the
// densest otherwise.
const double kDotDensity = 4.0;

struct Sphere {
  S_AT* atom;
  double c[3];
  double r;
};

struct Element {
  double p[3], n[3];  // position; normal as long as the element's area
};

void dotSet(double r, const float** first, int* count) {
  int chosen = 0;
  for (int s = 0; s < UNGB_SETS; s++) {
    chosen = s;
    int n = static_cast<int>((sh->unitSphereSet[s + 1] - sh->unitSphereSet[s]) / 4);
    if (n >= 4 * M_PI * r * r * kDotDensity) break;
  }
  *first = sh->unitSphereSet[chosen];
  *count = static_cast<int>((sh->unitSphereSet[chosen + 1] - sh->unitSphereSet[chosen]) / 4);
}

// The exposed dots of every sphere as surface elements.
void surface(const std::vector<Sphere>& spheres, std::vector<Element>& out) {
  const size_t n = spheres.size();
  std::vector<size_t> near;
  for (size_t i = 0; i < n; i++) {
    const Sphere& s = spheres[i];
    near.clear();
    for (size_t j = 0; j < n; j++) {
      if (j == i) continue;
      double dx = spheres[j].c[0] - s.c[0], dy = spheres[j].c[1] - s.c[1], dz = spheres[j].c[2] - s.c[2];
      double reach = s.r + spheres[j].r;
      if (dx * dx + dy * dy + dz * dz < reach * reach) near.push_back(j);
    }
    const float* dots;
    int count;
    dotSet(s.r, &dots, &count);
    const double area = 4 * M_PI * s.r * s.r / count;
    for (int d = 0; d < count; d++) {
      const float* u = dots + 4 * d;
      double p[3] = {s.c[0] + s.r * u[0], s.c[1] + s.r * u[1], s.c[2] + s.r * u[2]};
      bool buried = false;
      for (size_t k = 0; k < near.size() && !buried; k++) {
        const Sphere& o = spheres[near[k]];
        double dx = p[0] - o.c[0], dy = p[1] - o.c[1], dz = p[2] - o.c[2];
        buried = dx * dx + dy * dy + dz * dz < o.r * o.r;
      }
      if (!buried) out.push_back({{p[0], p[1], p[2]}, {area * u[0], area * u[1], area * u[2]}});
    }
  }
}

}  // namespace surfaceborn

int mkSurfaceBorn(int slot1, int slot2) {
  using namespace surfaceborn;
  if (!sh->cuob || !unitSphereReady()) return 0;
  const uint32_t m1 = slotBit(slot1), both = m1 | slotBit(slot2);
  std::vector<Sphere> spheres;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if ((a->selMask & both) && !isVirtual(a)) spheres.push_back({a, {a->x, a->y, a->z}, atomVdwRadius(a)});
  std::vector<Element> elements;
  surface(spheres, elements);
  if (elements.empty()) return 0;
  for (const Sphere& s : spheres) {
    if (!(s.atom->selMask & m1)) continue;
    double inv = 0;
    for (const Element& e : elements) {
      const double d[3] = {e.p[0] - s.c[0], e.p[1] - s.c[1], e.p[2] - s.c[2]};
      const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (r2 > 0) inv += (d[0] * e.n[0] + d[1] * e.n[1] + d[2] * e.n[2]) / (r2 * r2);
    }
    inv /= 4 * M_PI;
    // A sum that is not positive (too few dots) keeps the sphere radius.
    s.atom->brad = static_cast<float>(inv > 0 ? 1 / inv : s.r);
  }
  return 1;
}
