// What the dielectric boundary gives beyond the energy: the induced charge
// of every surface atom for a set of charges, the Born radii of atoms (the
// sphere with the same reaction potential for a unit charge), and the
// electrostatic potential at atoms or points, on the layers of a map grid
// and on the vertices of a graphics object as colours.
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/forcefield/energy/bem.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/vars/vkvars.h"  // S_VAGROB
#include "engine/util/matrix.h"  // invmat
#include "engine/util/splinegrid.h"  // grtoco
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
  if (!sh->vx_fast) {
    wrer(BU_INVERTED);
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
  if (!sh->vx_fast) return wrer(BU_INVERTED);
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

float* mkPotentialLayer(const void* header, int z) {
  using namespace bornradii;
  if (!sh->bumt || sh->nbuat <= 0) {
    wrer("[3137] Boundary is not calculated");
    return nullptr;
  }
  const int* words = static_cast<const int*>(header);
  const int nx = words[0], ny = words[1];
  if (nx <= 0 || ny <= 0) return nullptr;
  const long long points = static_cast<long long>(nx) * ny;
  // Layer 0 starts a contouring; a later layer without one starts it too.
  if (z == 0 || !sh->fu || !sh->buunve || sh->fuPoints != points) {
    free(sh->fu);
    free(sh->buunve);
    sh->fu = nullptr;
    sh->fuPoints = 0;
    sh->buunve = clbuunve(slotBit(sh->slat2) | 1u, bem::dielectric().e);
    if (!sh->buunve) return nullptr;
    sh->fu = NNEW(float, 2 * points);
    if (!sh->fu) return nullptr;
    sh->fuPoints = points;
    if (settingOn("l_info")) {
      double induced = 0, charge = 0;
      for (int k = 0; k < sh->nbuat; k++) induced += sh->buunve[k] * sh->buel[bem::endElement(k)];
      for (S_AT* a : bem::atomsOf(slotBit(sh->slat2) | 1u)) charge += a->charge;
      wrou(" Total envelope area   = %f\n", envelopeArea());
      wrou(" Total envelope charge = %f\n", bem::dielectric().ei * induced);
      wrou(" Total atomic charge = %f\n", charge);
    }
  }
  float* layer = sh->fu + (z % 2) * points;
  std::vector<S_AT*> charges = bem::atomsOf(slotBit(sh->slat1) | 1u);
  // The elements' centres and areas in one run, atom by atom: every grid
  // point of the layer sums over all of them.
  std::vector<S_FLVECT> centre;
  std::vector<double> area;
  std::vector<size_t> atomEnd(static_cast<size_t>(sh->nbuat));
  for (int k = 0; k < sh->nbuat; k++) {
    for (int e = bem::firstElement(k); e < bem::endElement(k); e++) {
      centre.push_back(sh->cobuun[e]);
      area.push_back(bem::length(sh->nrbuun[e]));
    }
    atomEnd[static_cast<size_t>(k)] = centre.size();
  }
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++) {
      double y[3];
      if (!grtoco(header, y, z, j, i)) return nullptr;
      double v = 0;
      size_t e = 0;
      for (int k = 0; k < sh->nbuat; k++) {
        double s = 0;
        for (const size_t end = atomEnd[static_cast<size_t>(k)]; e < end; e++) {
          const S_FLVECT& p = centre[e];
          double r = std::sqrt((p.x - y[0]) * (p.x - y[0]) + (p.y - y[1]) * (p.y - y[1]) + (p.z - y[2]) * (p.z - y[2]));
          if (r > 0) s += area[e] / r;
        }
        v += sh->buunve[k] * s;
      }
      for (S_AT* a : charges) {
        double r = std::sqrt((a->x - y[0]) * (a->x - y[0]) + (a->y - y[1]) * (a->y - y[1]) + (a->z - y[2]) * (a->z - y[2]));
        if (r > 0) v += a->charge / r;
      }
      layer[static_cast<long long>(j) * nx + i] = static_cast<float>(v);
    }
  return layer;
}

namespace bornradii {

// The colour of s = V / W: white at 0, blue at 1, red at -1.
void potentialColour(double s, float* rgb) {
  double u = s < -1 ? -1 : s > 1 ? 1 : s * (3 - s * s) / 2;
  if (u > 0) {
    rgb[0] = rgb[1] = static_cast<float>(1 - u);
    rgb[2] = 1;
  } else {
    rgb[0] = 1;
    rgb[1] = rgb[2] = static_cast<float>(1 + u);
  }
}

}  // namespace bornradii

int krGrobPotential(S_VAGROB* grob, int fast, int offset) {
  using namespace bornradii;
  if (!grob) return 0;
  double* sigma = nullptr;
  const bem::Dielectric d = bem::dielectric();
  if (!fast) {
    if (!sh->bumt || sh->nbuat <= 0) return wrer("[3138] Boundary is not calculated");
    sigma = clbuunve(slotBit(sh->slat1) | 1u, d.e);
    if (!sigma) return 0;
  }
  const int n = grob->npoints;
  if (!grob->kr && n > 0 && !(grob->kr = NNEW(float, 3LL * n))) return free(sigma), 0;
  if (!grob->norm && n > 0 && !mkGrobNormal(grob)) return free(sigma), 0;
  const double rp = sh->sfProbe > 0 ? sh->sfProbe : settingReal("waterRadius", 1.4);
  std::vector<double> probe(3 * static_cast<size_t>(n));
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (int v = 0; v < n; v++)
    for (int i = 0; i < 3; i++) {
      double y = grob->points[3 * v + i] - rp * offset * grob->norm[3 * v + i];
      probe[3 * v + i] = y;
      lo[i] = std::fmin(lo[i], y), hi[i] = std::fmax(hi[i], y);
    }
  // Cubes of 1 A by index; only those holding a probe are computed.
  const long long nx = n ? static_cast<long long>(std::floor(hi[0] - lo[0])) + 1 : 0;
  const long long ny = n ? static_cast<long long>(std::floor(hi[1] - lo[1])) + 1 : 0;
  std::unordered_map<long long, double> cube;
  std::vector<double> value(n);
  std::vector<S_AT*> charges = bem::atomsOf(slotBit(sh->slat1) | 1u);
  const double eps = fast ? d.eo : d.ei;
  double most = 0, sum = 0, sum2 = 0;
  for (int v = 0; v < n; v++) {
    long long g[3];
    for (int i = 0; i < 3; i++) g[i] = static_cast<long long>(std::floor(probe[3 * v + i] - lo[i]));
    const long long key = g[0] + g[1] * nx + g[2] * nx * ny;
    auto found = cube.find(key);
    if (found != cube.end()) {
      value[v] = found->second;
      continue;
    }
    double c[3];
    for (int i = 0; i < 3; i++) c[i] = lo[i] + g[i] + 0.5;
    double reaction = 0, coulomb = 0;
    for (int k = 0; sigma && k < sh->nbuat; k++) {
      double s = 0;
      for (int e = bem::firstElement(k); e < bem::endElement(k); e++) {
        const S_FLVECT& p = sh->cobuun[e];
        double r2 = (p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) + (p.z - c[2]) * (p.z - c[2]);
        s += bem::length(sh->nrbuun[e]) / std::sqrt(std::fmax(rp, r2));
      }
      reaction += sigma[k] * s;
    }
    for (S_AT* a : charges) {
      double r = std::sqrt((a->x - c[0]) * (a->x - c[0]) + (a->y - c[1]) * (a->y - c[1]) + (a->z - c[2]) * (a->z - c[2]));
      if (r > 0) coulomb += a->charge / r;
    }
    double V = kCoulombFactor * (reaction + coulomb / eps);
    cube[key] = value[v] = V;
    most = std::fmax(most, std::fabs(V));
    sum += V;
    sum2 += V * V;
  }
  free(sigma);
  double w = settingReal("maxColorPotential", 5.0);
  if (w == 0) {
    w = most;
    if (settingOn("l_warn")) wrou(" color_grob> potential range is %f:%f\n", -w, w);
  }
  sh->potentialRangeSet = 1;
  sh->potentialRange[0] = -w;
  sh->potentialRange[1] = w;
  for (int v = 0; v < n; v++) potentialColour(w != 0 ? value[v] / w : 0, grob->kr + 3 * v);
  const long long nc = static_cast<long long>(cube.size());
  double mean = nc ? sum / nc : 0, rmsd = nc ? std::sqrt(std::fmax(0, (sum2 - mean * sum) / nc)) : 0;
  setSettingReal("r_out", mean);
  setSettingReal("r_2out", rmsd);
  setSettingInteger("i_out", nc);
  if (settingOn("l_info"))
    wrou(" Mean potential r_out=%.2f  Rmsd r_2out=%.2f Number of cubes i_out = %d\n", mean, rmsd, static_cast<int>(nc));
  return 1;
}
