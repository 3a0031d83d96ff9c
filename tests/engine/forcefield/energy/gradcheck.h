// Numerical checks of the energy's derivatives for the force-field tests:
// central differences of an energy function against the analytic
// derivatives it left, per free variable of the current object (through
// the coordinate rebuild) or per Cartesian coordinate of its atoms.
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_GRADCHECK_H
#define VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_GRADCHECK_H

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"

namespace gradcheck {

struct Mismatch {
  std::string what;  // the variable or atom coordinate
  double analytic, numeric;
};

// True when a and n agree within rel of their size (abs for values near 0).
inline bool agree(double a, double n, double rel, double abs) {
  return std::fabs(a - n) <= abs + rel * std::max(std::fabs(a), std::fabs(n));
}

// The name of free variable k: its kind letter (t, a, b) and its atom.
inline std::string variableName(int k) {
  const double* v = sh->vafe[k].value;
  for (S_AT* a = sh->cuob ? obFirstAtom(sh->cuob) : nullptr; a; a = a->next) {
    if (!a->vk) continue;
    if (v == &a->vk->torsion) return std::string("t ") + a->name;
    if (v == &a->vk->angle) return std::string("a ") + a->name;
    if (v == &a->vk->bond) return std::string("b ") + a->name;
  }
  return "variable " + std::to_string(k);
}

// Every free variable (sh->vafe) whose derivative after energy() differs
// from the central difference of energy() over the rebuilt coordinates.
// energy evaluates the current coordinates and leaves the derivatives.
inline std::vector<Mismatch> variableMismatches(const std::function<double()>& energy, double h = 1e-5,
                                                double rel = 2e-3, double abs = 1e-5) {
  std::vector<Mismatch> out;
  vkcoat();
  energy();
  std::vector<double> analytic;
  for (int k = 0; k < sh->nvafe; k++) analytic.push_back(*sh->vafe[k].place);
  for (int k = 0; k < sh->nvafe; k++) {
    double* v = sh->vafe[k].value;
    const double x = *v;
    *v = x + h;
    vkcoat();
    const double up = energy();
    *v = x - h;
    vkcoat();
    const double down = energy();
    *v = x;
    const double numeric = (up - down) / (2 * h);
    if (!agree(analytic[static_cast<size_t>(k)], numeric, rel, abs))
      out.push_back({variableName(k), analytic[static_cast<size_t>(k)], numeric});
  }
  vkcoat();
  energy();
  return out;
}

// Every Cartesian coordinate of the atoms from first along next whose
// gradient (S_VK::grad after energy()) differs from the central
// difference of energy() with that coordinate moved. energy must read the
// coordinates as they stand (no rebuild from the variables).
inline std::vector<Mismatch> cartesianMismatches(S_AT* first, const std::function<double()>& energy,
                                                 double h = 1e-5, double rel = 2e-3, double abs = 1e-5) {
  std::vector<Mismatch> out;
  energy();
  std::vector<double> analytic;
  for (S_AT* a = first; a; a = a->next)
    for (int c = 0; c < 3; c++) analytic.push_back(a->vk ? a->vk->grad[c] : 0);
  size_t i = 0;
  for (S_AT* a = first; a; a = a->next)
    for (int c = 0; c < 3; c++, i++) {
      double* p = c == 0 ? &a->x : c == 1 ? &a->y : &a->z;
      const double x = *p;
      *p = x + h;
      const double up = energy();
      *p = x - h;
      const double down = energy();
      *p = x;
      const double numeric = (up - down) / (2 * h);
      if (!agree(analytic[i], numeric, rel, abs))
        out.push_back({std::string(a->name) + "." + "xyz"[c], analytic[i], numeric});
    }
  energy();
  return out;
}

inline std::string describe(const std::vector<Mismatch>& m) {
  std::string s;
  for (const Mismatch& x : m)
    s += x.what + ": analytic " + std::to_string(x.analytic) + " numeric " + std::to_string(x.numeric) + "\n";
  return s;
}

}  // namespace gradcheck

#endif
