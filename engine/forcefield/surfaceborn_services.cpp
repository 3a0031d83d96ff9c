// Least form of the surface Born radii: the van der Waals dot surface of
// the atoms of two slots of the current object (the exposed dots of the
// unit-sphere sets), and each atom's Born radius from the surface integral
// 1/R = (1/4 pi) sum ((p - x) . n) dA / |p - x|^4 over its elements.
#include <cmath>
#include <vector>

#include "engine/forcefield/bem.h"  // atomVdwRadius
#include "engine/forcefield/energy.h"
#include "engine/forcefield/vdwdots.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"
#include "engine/util/unitsphere.h"

namespace surfaceborn {

struct Element {
  double p[3], n[3];  // position; normal as long as the element's area
};

// The exposed dots of every sphere as surface elements.
void surface(std::vector<VdwDots>& spheres, std::vector<Element>& out) {
  exposeVdwDots(spheres);
  for (const VdwDots& s : spheres) {
    const double area = 4 * M_PI * s.r * s.r / s.count;
    for (int d : s.exposed) {
      const float* u = s.dots + 4 * d;
      out.push_back({{s.c[0] + s.r * u[0], s.c[1] + s.r * u[1], s.c[2] + s.r * u[2]},
                     {area * u[0], area * u[1], area * u[2]}});
    }
  }
}

}  // namespace surfaceborn

int mkSurfaceBorn(int slot1, int slot2) {
  using namespace surfaceborn;
  if (!sh->cuob || !unitSphereReady()) return 0;
  const uint32_t m1 = slotBit(slot1), both = m1 | slotBit(slot2);
  std::vector<VdwDots> spheres;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if ((a->selMask & both) && !isVirtual(a)) spheres.push_back({a, {a->x, a->y, a->z}, atomVdwRadius(a), nullptr, 0, {}});
  std::vector<Element> elements;
  surface(spheres, elements);
  if (elements.empty()) return 0;
  for (const VdwDots& s : spheres) {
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
