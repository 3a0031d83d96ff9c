// MIMEL electrostatics: the Coulomb energy of the charged atoms plus a
// reaction-field correction for a molecule pictured as a sphere of the
// same atom density. Each charged atom's depth in that sphere comes from
// the share of free points on a probe sphere around it (the dot counting
// of surface.cpp): a buried charge lies deep, an exposed one near the
// boundary, where the solvent screens it more.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/nbtypes.h"  // S_HDTY
#include "engine/forcefield/energy/surface.h"
#include "engine/forcefield/energy/vdw.h"      // S_VWTY
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"    // obFirstAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"      // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"    // S_TERM

namespace mimel {

const double kPi = 3.14159265358979323846;
const int kDenseAtoms = 1000;       // neighbours of one probe sphere
const double kVolumePerAtom = 17.5;  // A^3 per atom with a hydration type, at unit density

// The smallest depth of an atom, in Angstrom: the electrostatic radius of
// its van der Waals type; without one its hydration radius, else 1 A, so
// that no depth becomes 0 (the self energy divides by it).
double smallestDepth(const S_AT* a) {
  if (a->code && sh->vwty) {
    int v = a->code->vdwType;
    if (v >= 0 && v < sh->nvwty && sh->vwty[v].rel > 0) return sh->vwty[v].rel;
  }
  int t = sfType(a);
  if (t && sh->hdty[t].radius > 0) return sh->hdty[t].radius;
  return 1.0;
}

}  // namespace mimel

int clMimel(int slot1, int slot2) {
  if (!sh->cuob && vknoob()) return 0;
  // No probe chosen yet: the water radius, as the surface term would.
  if (sh->prob <= 0) sh->prob = std::max(0.0, settingReal("waterRadius", 1.4));
  S_SFPREP prep;
  if (!sfPrepare(prep, 0.0, 321, 2673)) return 0;
  const double diel = settingReal("dielConst", 4.0), dielExtern = settingReal("dielConstExtern", 78.5);
  const double m = settingReal("mimelDepth", 0.5), density = settingReal("mimelMolDensity", 1.0);
  const double f = 332.0 / diel, g = (dielExtern - diel) / (dielExtern + diel);
  const double Rm = std::pow(0.75 * mimel::kVolumePerAtom * prep.nTyped / (mimel::kPi * density), 0.3333) + sh->prob;
  const double Dm = Rm * m;
  if (!(m > 0 && m <= 1)) wrou("err_clgbel> Mimeldepth out of range 0:1\n");
  if (!(Rm > 0) || !std::isfinite(Rm))
    return wrer("no equivalent sphere (radius %f): check mimelMolDensity = %f", Rm, density);
  VekDotCounter dots(prep, slot2, prep.maxRa + sh->prob + Dm, false, mimel::kDenseAtoms, 2674);
  if (!dots.ready()) return 0;

  const bool debug = settingOn("l_bug");
  const unsigned bit1 = 1u << slot1;
  const int N = dots.points();
  double coul = 0, cross = 0, self = -(332.0 / dielExtern) * prep.charge * prep.charge * g * 0.5 / Rm;
  // The charged atoms measured so far with their G = (2 - d) d.
  struct Charged {
    const S_AT* a;
    double G;
  };
  std::vector<Charged> done;
  for (const S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!(a->selMask & bit1) || a->charge == 0) continue;
    int F = 0;
    if (!dots.count(a, Dm, &F, nullptr)) return 0;
    const double c = 1 - 2.0 * F / N;
    const double h = std::sqrt(std::max(0.0, 1 - m * m * (1 - c * c)));
    double d = c * m + 1 - h - sh->prob / Rm;
    const double dm = mimel::smallestDepth(a) / Rm;
    if (d <= dm) d = (d + 3 * dm) / 4;
    if (d <= dm / 2) {
      if (debug) wrer("[2675] err_mkskqu> gama= %f redefined", d);
      d = dm / 2;
    }
    const double G = (2 - d) * d, qi = a->charge;
    for (const Charged& o : done) {
      const double dx = a->x - o.a->x, dy = a->y - o.a->y, dz = a->z - o.a->z;
      const double r2 = dx * dx + dy * dy + dz * dz;
      if (r2 <= 0) continue;  // two charges on one spot have no distance to divide by
      const double r = std::sqrt(r2), C = f * qi * o.a->charge / r;
      coul += C;
      cross -= g * C / std::sqrt(G * o.G * Rm * Rm / r2 + 1);
    }
    self += -f * g * qi * qi / (2 * Rm * G);
    done.push_back({a, G});
  }
  if (debug) wrou("coulomb=%f cross=%f self=%f\n", coul, cross, self);
  sh->elcoul = coul;
  sh->elcross = cross;
  sh->elself = self;
  for (S_TERM* t = sh->terms; t && t->code && t->code[0]; t++)
    if (!std::strcmp(t->code, "el")) t->val = coul + cross + self;
  setSettingReal("r_out", cross + self);
  return 1;
}

void wrMimelEnergies() {
  wrou(" MimelCoulomb = %10.6f  MimelSelfEnergy = %10.6f  MimelCrossEnergy = %10.6f\n", sh->elcoul, sh->elself,
       sh->elcross);
}
