// Least form of the sphere search until its owner builds the cube grid:
// every target item is tested against all source points in input order
// (the test and the marking of the full search), so the result is the
// same, only slower for many points.
#include <cmath>

#include "engine/functions/objects/fnsel.h"  // fnSelectionResult
#include "engine/functions/science/fsphere.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot

namespace sphere_services {

int levelOf(unsigned long long options) {
  if (options & SPHERE_OBJECT) return LEVEL_OBJECT;
  if (options & SPHERE_MOLECULE) return LEVEL_MOLECULE;
  if (options & SPHERE_RESIDUE) return LEVEL_RESIDUE;
  return LEVEL_ATOM;
}

// The first point near the atom, in input order.
bool near(const S_AT* a, const float* p, int n, const float* radii, float r2) {
  const float x = static_cast<float>(a->x), y = static_cast<float>(a->y), z = static_cast<float>(a->z);
  const float ra = radii ? static_cast<float>(vdwRadius(a)) : 0.0f;
  for (int k = 0; k < n; k++) {
    const float dx = p[3 * k] - x, dy = p[3 * k + 1] - y, dz = p[3 * k + 2] - z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!radii) {
      if (d2 <= r2) return true;
    } else {
      const float s = radii[k] + ra;
      if (d2 / (s * s) <= r2) return true;
    }
  }
  return false;
}

}  // namespace sphere_services

int f_sPHERE(S_CMWD* w, const float* points, int n, const float* radii, int target, unsigned long long options,
             double r) {
  using namespace sphere_services;
  const int s = takeAtomSlot();
  if (s < 0) return 0;
  sh->slotLevel[s] = LEVEL_ATOM;
  if (r < 0) r = -r;
  if (w && !fnSelectionResult(w, s)) return wrer("[1637] out of buffer in function %s", "Sphere");
  zcslat(s);
  const int level = levelOf(options);
  const uint32_t t = slotBit(target), bit = slotBit(s);
  const float r2 = static_cast<float>(r * r);
  for (S_OB* ob = n > 0 ? sh->firstObject : nullptr; ob; ob = ob->next) {
    if (!(ob->selMask & t)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & t)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & t)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!(a->selMask & t) || !near(a, points, n, radii, r2)) continue;
          if (level == LEVEL_ATOM) {
            a->selMask |= bit;
            continue;
          }
          if (level == LEVEL_RESIDUE) re->selMask |= bit;
          else if (level == LEVEL_MOLECULE) ml->selMask |= bit;
          else ob->selMask |= bit;
          break;
        }
        if (level == LEVEL_MOLECULE && (ml->selMask & bit)) break;
        if (level == LEVEL_OBJECT && (ob->selMask & bit)) break;
      }
      if (level == LEVEL_OBJECT && (ob->selMask & bit)) break;
    }
  }
  sh->slotLevel[s] = level;
  a_propagate(level, s);
  a_ascend(s);
  return 1;
}
