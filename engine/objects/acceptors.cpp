// The lone-pair rule of hydrogen-bond acceptors (see acceptors.h). A
// neighbour counts when it is real and present (slot 0); the cases follow
// the atom's name (n, o, s), its coordination and its MMFF type.
#include "engine/objects/acceptors.h"

#include <cmath>

#include "engine/objects/objnames.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"

namespace acceptors {

// Decides how many lone-pair centres an atom gets and which angle, torsion step and two reference
// atoms place them. calcAcceptorParams writes the defaults, then hands over to nitrogen or oxygen
// by the first letter of the name; these overwrite only what their case needs and return the
// count. Neighbours are taken in bond-list order, so that order settles which atoms become the
// references. A result of 0 means no centres, with or without a warning.
const double kDeg = M_PI / 180;

bool usable(const S_AT* a) { return a && !isVirtual(a) && (a->selMask & 1u); }
// Counts the whole null-ended list, virtual and absent atoms included, so it can exceed the number
// of usable neighbours; callers still test each neighbour for null.
int bondCount(const S_AT* a) {
  int n = 0;
  while (a->nb && a->nb[n]) ++n;
  return n;
}
int mmffType(const S_AT* a) { return a->code ? a->code->mmffType : 0; }
// The first usable neighbour of x other than not1 and not2.
S_AT* usableNeighbour(const S_AT* x, const S_AT* not1, const S_AT* not2) {
  for (int i = 0; x->nb && x->nb[i]; ++i)
    if (x->nb[i] != not1 && x->nb[i] != not2 && usable(x->nb[i])) return x->nb[i];
  return nullptr;
}
S_AT* treeParent(const S_AT* a) { return a->vk ? a->vk->parent : nullptr; }

// Returns 0 whether or not the warning is printed, so a caller can return its result directly as
// "no centres".
int strange(const char* kind, int number, const S_AT* a) {
  if (settingOn("l_warn")) wrwarn(" Warning> [%d] strange %s %s, no acceptor centers built\n", number, kind, atst(a));
  return 0;
}

int nitrogen(S_AT* a, double* angle, double* step, S_AT** r1, S_AT** r2) {
  S_AT* n1 = usableNeighbour(a, nullptr, nullptr);
  if (!n1) return strange("nitrogen", 74, a);
  const int crd = bondCount(a);
  if (mmffType(a) == 8) {
    S_AT* n2 = usableNeighbour(a, n1, nullptr);
    S_AT* n3 = n2 ? usableNeighbour(a, n1, n2) : nullptr;
    if (!n3) return strange("nitrogen", 74, a);
    const double p[3] = {n1->x - a->x, n1->y - a->y, n1->z - a->z};
    const double q[3] = {n2->x - a->x, n2->y - a->y, n2->z - a->z};
    // The triple product n3 . (n1 x n2) tells on which side of the n1, n2 plane the third
    // neighbour lies. With n1, n2, n3 along x, y, z it is 1 and the step is +120 degrees; with n3
    // along -z it is -120.
    const double t = (n3->x - a->x) * (p[1] * q[2] - p[2] * q[1]) + (n3->y - a->y) * (p[2] * q[0] - p[0] * q[2]) +
                     (n3->z - a->z) * (p[0] * q[1] - p[1] * q[0]);
    *angle = 109 * kDeg, *step = (t > 0 ? 120 : -120) * kDeg, *r1 = n1, *r2 = n2;
    return 1;
  }
  if (crd == 2) {
    S_AT* n2 = usableNeighbour(a, n1, nullptr);
    if (!n2) return strange("nitrogen", 75, a);
    *r1 = n1, *r2 = n2;
    return 1;
  }
  if (crd == 1) {
    // The only bond leads to n1, so the second reference has to come from n1's other neighbours.
    S_AT* n2 = usableNeighbour(n1, a, nullptr);
    if (!n2) return strange("nitrogen", 76, a);
    *angle = 179 * kDeg, *r1 = n1, *r2 = n2;
    return 1;
  }
  return 0;
}

int oxygen(S_AT* a, double* angle, double* step, S_AT** r1, S_AT** r2) {
  const int crd = bondCount(a);
  if (crd == 1) {
    S_AT* n1 = usableNeighbour(a, nullptr, nullptr);
    if (!n1) return strange("oxygen", 70, a);
    S_AT* p = treeParent(n1);
    // The tree parent of n1 is preferred as second reference unless it is the acceptor itself or
    // not usable.
    S_AT* n2 = p && p != a && usable(p) ? p : usableNeighbour(n1, a, nullptr);
    if (!n2) return strange("oxygen", 71, a);
    *r1 = n1, *r2 = n2;
    if (mmffType(n1) == 18 || mmffType(n1) == 25) {
      *step = 120 * kDeg;
      return 3;
    }
    if (atomCode(a) == 81) *angle = 140 * kDeg;
    return 2;
  }
  // Without the MMFF equivalence table the ether and hydroxyl class is
  // taken from the atom's own MMFF type.
  const int t = mmffType(a);
  if (!(t == 6 || t == 70 || t == 62 || atomCode(a) == 252)) return 0;
  S_AT* n1 = nullptr;
  // A neighbour with three bonds gives one centre at the default 120 degrees; without one, two
  // centres are set at 109 degrees.
  for (int i = 0; a->nb && a->nb[i] && !n1; ++i)
    if (bondCount(a->nb[i]) == 3) n1 = a->nb[i];
  int c = 1;
  if (!n1) {
    S_AT* p = treeParent(a);
    n1 = usable(p) ? p : usableNeighbour(a, nullptr, nullptr);
    *angle = 109 * kDeg, *step = 120 * kDeg, c = 2;
  }
  if (!n1) return strange("oxygen", 72, a);
  S_AT* n2 = usableNeighbour(a, n1, nullptr);
  if (!n2) return strange("oxygen", 73, a);
  *r1 = n1, *r2 = n2;
  return c;
}

}  // namespace acceptors

// The outputs are set before the null test, so they hold defined values even when 0 is returned.
int calcAcceptorParams(S_AT_* atom, double* angle, double* step, S_AT_** ref1, S_AT_** ref2) {
  using namespace acceptors;
  *angle = 120 * kDeg, *step = M_PI, *ref1 = *ref2 = nullptr;
  if (!atom) return 0;
  switch (atom->name[0]) {
    case 'n': return nitrogen(atom, angle, step, ref1, ref2);
    case 'o':
    case 's': return oxygen(atom, angle, step, ref1, ref2);
    default: return 0;
  }
}
