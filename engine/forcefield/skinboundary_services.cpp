// Least form of the skin surface's boundary mode for the boundary-element
// electrostatics: the van der Waals surface of the atoms of a slot as
// dots of the unit-sphere sets, each exposed dot one element with its
// position, its normal as long as its area, and a self value, grouped by
// owner atom. The skin surface of the surfaces subsystem replaces it.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/bem.h"
#include "engine/forcefield/vdw.h"
#include "engine/forcefield/vdwdots.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/objloops.h"  // vknoob
#include "engine/shell/vkshell.h"
#include "engine/util/unitsphere.h"
#include "engine/util/vkalloc.h"

namespace skinboundary {

// Dots per square Angstrom of a sphere; the set chosen is the smallest
// that reaches it, the largest that fits a block otherwise.
const double kDotDensity = 4.0;
const int kBoundaryMode = 119;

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

void freeArrays() {
  free(sh->cobuun);
  free(sh->nrbuun);
  free(sh->buel);
  free(sh->buix);
  sh->cobuun = sh->nrbuun = nullptr;
  sh->buel = nullptr;
  sh->buix = nullptr;
  sh->nbuat = 0;
}

}  // namespace skinboundary

double atomVdwRadius(const S_AT* atom) {
  int t = atom->code ? atom->code->vdwType : 0;
  if (sh->vwty && t > 0 && t < sh->nvwty && sh->vwty[t].defined && sh->vwty[t].rvw > 0) return sh->vwty[t].rvw;
  return 1.7;
}

int mkmlsf(int slot, int, int mode, int) {
  using namespace skinboundary;
  if (mode != kBoundaryMode) return notSupported();
  if (vknoob()) return 0;
  double probe = settingReal("waterRadius", 1.4);
  if (!(probe > 0)) return wrer("[2670] zero or negative waterRadius = %f", probe);
  if (!unitSphereReady()) return 0;
  freeArrays();
  const uint32_t surfaceBit = slotBit(BU_SURFACE_BIT);
  std::vector<VdwDots> spheres;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    // The slot is read before the surface bit is cleared: it may be the
    // selection parser's working slot, the same bit.
    const bool inSlot = a->selMask & slotBit(slot);
    a->selMask &= ~surfaceBit;
    if (!inSlot || isVirtual(a)) continue;
    spheres.push_back({a, {a->x, a->y, a->z}, atomVdwRadius(a), nullptr, 0, {}});
  }
  const int n = static_cast<int>(spheres.size());
  const int nSurface = exposeVdwDots(spheres);
  if (!nSurface) return wrer(" no surface: the selection holds no atoms");
  // Element indices of the blocks must stay within 32 bits.
  if (nSurface > BU_MAX_SURFACE_ATOMS) return wrer("[3133] too many surface atoms (%d)", nSurface);
  long long elements = static_cast<long long>(nSurface) * BU_SURFACE_BLOCK;
  sh->cobuun = NNEW(S_FLVECT, elements);
  sh->nrbuun = NNEW(S_FLVECT, elements);
  sh->buel = NNEW(float, elements);
  sh->buix = NNEW(int, nSurface);
  if ((!sh->cobuun || !sh->nrbuun || !sh->buel || !sh->buix)) {
    freeArrays();
    return 0;
  }
  int k = 0;
  for (int i = 0; i < n; i++) {
    const VdwDots& s = spheres[i];
    if (s.exposed.empty()) continue;
    const float* dots = s.dots;
    const int count = s.count;
    // Each dot stands for an equal share of the sphere. The self value
    // A / R^(2/3) adds up over a patch so that the boundary's merge
    // (v^1.5 sqrt(pi)) gives A sqrt(pi A) / R, the patch's own field.
    const double area = 4 * M_PI * s.r * s.r / count;
    const float self = static_cast<float>(area / std::cbrt(s.r * s.r));
    int e = BU_SURFACE_BLOCK * k;
    double sum[3] = {0, 0, 0}, nsum[3] = {0, 0, 0};
    for (int d : s.exposed) {
      const float* u = dots + 4 * d;
      S_FLVECT p = {static_cast<float>(s.c[0] + s.r * u[0]), static_cast<float>(s.c[1] + s.r * u[1]),
                    static_cast<float>(s.c[2] + s.r * u[2])};
      S_FLVECT m = {static_cast<float>(area * u[0]), static_cast<float>(area * u[1]), static_cast<float>(area * u[2])};
      sh->cobuun[e] = p;
      sh->nrbuun[e] = m;
      sh->buel[e] = self;
      sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
      nsum[0] += m.x, nsum[1] += m.y, nsum[2] += m.z;
      e++;
    }
    const double c = static_cast<double>(s.exposed.size());
    sh->cobuun[e] = {static_cast<float>(sum[0] / c), static_cast<float>(sum[1] / c), static_cast<float>(sum[2] / c)};
    sh->nrbuun[e] = {static_cast<float>(nsum[0]), static_cast<float>(nsum[1]), static_cast<float>(nsum[2])};
    sh->buel[e] = static_cast<float>(area * c);
    sh->buix[k] = e;
    s.atom->selMask |= surfaceBit;
    k++;
  }
  sh->nbuat = nSurface;
  sh->sfProbe = probe;
  return 1;
}

int exposeVdwDots(std::vector<VdwDots>& spheres) {
  using namespace skinboundary;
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
    dotSet(s.r, &s.dots, &s.count);
    s.exposed.clear();
    size_t last = n;  // the neighbour that buried the previous dot is tried first
    for (int d = 0; d < s.count; d++) {
      const float* u = s.dots + 4 * d;
      double p[3] = {s.c[0] + s.r * u[0], s.c[1] + s.r * u[1], s.c[2] + s.r * u[2]};
      auto inside = [&](size_t j) {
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
