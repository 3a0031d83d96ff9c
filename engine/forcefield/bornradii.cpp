// What the dielectric boundary gives beyond the energy: the induced charge
// of every surface atom for a set of charges, the Born radii of atoms (the
// sphere with the same reaction potential for a unit charge), and the
// electrostatic potential at atoms or points.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/forcefield/bem.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/util/matrix.h"  // invmat
#include "engine/util/vkalloc.h"

namespace bornradii {

const double kLumpedScale = 1.05;  // the reaction potential of an all-lumped boundary
const double kCoulombFactor = 332.0;
const double kSameAtom = 0.1;      // source atoms this close to a probe of another object are skipped

// Sum of the element areas of every surface atom.
double envelopeArea() {
  double area = 0;
  for (int k = 0; k < sh->nbuat; k++)
    for (int e = bem::firstElement(k); e < bem::endElement(k); e++) area += bem::length(sh->nrbuun[e]);
  return area;
}

}  // namespace bornradii

double* clbuunve(unsigned mask, double factor) {
  if (!sh->bumt || sh->nbuat <= 0) {
    wrer(" Boundary is not calculated");
    return nullptr;
  }
  // One unknown per surface atom is the system only when no atom is exact.
  if (sh->nsfel != sh->nbuat) {
    wrer(" induced charges per surface atom need a boundary without exact atoms");
    return nullptr;
  }
  const int n = sh->nbuat;
  double* sigma = NNEW0(double, 3LL * n);
  if (!sigma) return nullptr;
  std::vector<S_AT*> charged = bem::atomsOf(mask);
  sh->noMemory = 0;
  if (!bem::solveSign(charged, 1, factor, sigma, true, n) || !bem::solveSign(charged, -1, factor, sigma, true, n)) {
    free(sigma);
    return nullptr;
  }
  return sigma;
}

int mkBornRadii() {
  using namespace bornradii;
  if (!sh->bumt || sh->nsfel <= 0) return wrer(" Boundary is not calculated");
  const int n = sh->nsfel;
  if (!invmat(sh->bumt, n)) return 0;
  sh->vx_fast = 0;
  double* work = NNEW(double, 2LL * n);
  if (!work) return 0;
  double *b = work, *sigma = work + n;
  const bem::Dielectric d = bem::dielectric();
  const double f = (d.eo - d.ei) / (d.eo * d.ei);
  const bool info = settingOn("l_info"), bug = settingOn("l_bug");
  const unsigned mask = slotBit(sh->slat1) | 1u;
  for (S_AT* a : bem::atomsOf(mask)) {
    if (isVirtual(a)) continue;
    const double x[3] = {a->x, a->y, a->z};
    for (int u = 0; u < n; u++) b[u] = 0;
    bem::addField(1.0, x, d.e / d.ei, b, false);
    if (bug) bem::listVector("charge field vector:", b, n);
    atimes(b, sigma, n, 0);
    double t = bem::inducedCharge(sigma, false);
    // Without a dielectric step there is no reaction field and no radius.
    if (t == 0 || f == 0) continue;
    double g = -f / t;
    if (info) wrou(" Charge correction> %f\n", g);
    for (int u = 0; u < n; u++) sigma[u] *= g;
    double phi = bem::reactionAt(sigma, x, false);
    if (sh->nbuat == sh->nsfel) phi *= kLumpedScale;
    if (bug) wrou(" Solvation energy      = %f (r_out)\n", 0.5 * phi * kCoulombFactor);
    if (phi != 0) a->brad = static_cast<float>(-f / phi);
  }
  free(work);
  return 1;
}

double* calculatePotentials(int probeSlot, int sourceSlot, const double* points, int* n) {
  using namespace bornradii;
  if (!sh->bumt || sh->nbuat <= 0) {
    wrer("[1736] Boundary is not calculated");
    return nullptr;
  }
  const unsigned sourceMask = slotBit(sourceSlot) | 1u;
  double* sigma = clbuunve(sourceMask, bem::dielectric().e);
  if (!sigma) return nullptr;
  // The probes: the given points, or the atoms of {probeSlot, 0} of the
  // first object marked in both.
  std::vector<S_AT*> probes;
  S_OB* probeObject = nullptr;
  if (!points) {
    const unsigned probeMask = slotBit(probeSlot) | 1u;
    for (S_OB* ob = sh->firstObject; ob && !probeObject; ob = ob->next)
      if ((ob->selMask & probeMask) == probeMask) probeObject = ob;
    if (!probeObject) {
      free(sigma);
      return nullptr;
    }
    for (S_AT* a = obFirstAtom(probeObject); a; a = a->next)
      if ((a->selMask & probeMask) == probeMask) probes.push_back(a);
    *n = static_cast<int>(probes.size());
  }
  const int count = *n;
  double* value = NNEW0(double, count > 0 ? count : 1);
  if (!value) {
    free(sigma);
    return nullptr;
  }
  const bem::Dielectric d = bem::dielectric();
  std::vector<S_AT*> sources = bem::atomsOf(sourceMask);
  for (int i = 0; i < count; i++) {
    const double y[3] = {points ? points[3 * i] : probes[i]->x, points ? points[3 * i + 1] : probes[i]->y,
                         points ? points[3 * i + 2] : probes[i]->z};
    double reaction = 0;
    for (int k = 0; k < sh->nbuat; k++)
      for (int e = bem::firstElement(k); e < bem::endElement(k); e++) {
        const S_FLVECT& p = sh->cobuun[e];
        double r = std::sqrt((p.x - y[0]) * (p.x - y[0]) + (p.y - y[1]) * (p.y - y[1]) + (p.z - y[2]) * (p.z - y[2]));
        if (r > 0) reaction += sigma[k] * bem::length(sh->nrbuun[e]) / r;
      }
    double coulomb = 0;
    for (S_AT* s : sources) {
      if (!points && s == probes[i]) continue;
      double dx = s->x - y[0], dy = s->y - y[1], dz = s->z - y[2];
      if (!points && probeObject != sh->cuob && std::fabs(dx) + std::fabs(dy) + std::fabs(dz) <= kSameAtom) continue;
      double r = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (r > 0) coulomb += s->charge / r;
    }
    value[i] = (coulomb / d.ei + reaction) * kCoulombFactor;
  }
  if (settingOn("l_info")) {
    double induced = 0, charge = 0;
    for (int k = 0; k < sh->nbuat; k++) induced += sigma[k] * sh->buel[bem::endElement(k)];
    for (S_AT* s : sources) charge += s->charge;
    wrou(" Total envelope area   = %f\n", envelopeArea());
    wrou(" Total envelope charge = %f\n", d.ei * induced);
    wrou(" Total atomic charge = %f\n", charge);
  }
  free(sigma);
  return value;
}
