// Least forms of what the pair-distance makers call in other families;
// each group goes when the family named in its heading lands.
#include <cmath>

#include "engine/objects/bondtype.h"    // isBond
#include "engine/objects/objtree.h"
#include "engine/objects/pairdist.h"
#include "engine/objects/specialsel.h"  // vdwRadius
#include "graphics/pairrestraint.h"

namespace pairmake_services {

bool angleAt(const S_AT* p1, const S_AT* p2, const S_AT* p3, double* angle) {
  double w1[3] = {p1->x - p2->x, p1->y - p2->y, p1->z - p2->z};
  double w3[3] = {p3->x - p2->x, p3->y - p2->y, p3->z - p2->z};
  double n = std::sqrt(w1[0] * w1[0] + w1[1] * w1[1] + w1[2] * w1[2]) *
             std::sqrt(w3[0] * w3[0] + w3[1] * w3[1] + w3[2] * w3[2]);
  if (!(n > 0)) return false;
  double c = (w1[0] * w3[0] + w1[1] * w3[1] + w1[2] * w3[2]) / n;
  *angle = c <= -1 ? M_PI : c >= 1 ? 0.0 : std::acos(c);
  return true;
}

}  // namespace pairmake_services

// ---- pair-distance geometry: stands in until that family lands. The
// planar order follows the bonds; the dihedral takes the order given or
// 0, 1, 2, 3 once three of the six pairs are bonded, with no angle.
__attribute__((weak)) bool AtomPair::calcBondedPlanarAngle(S_AT* const* at, double* angle, int* order,
                                                           bool orderGiven) {
  if (!at[0] || !at[1] || !at[2]) return false;
  int o[3];
  if (orderGiven || (isBond(at[0], at[1]) && isBond(at[1], at[2])))
    o[0] = 0, o[1] = 1, o[2] = 2;
  else if (isBond(at[1], at[2]) && isBond(at[2], at[0]))
    o[0] = 1, o[1] = 2, o[2] = 0;
  else if (isBond(at[2], at[0]) && isBond(at[0], at[1]))
    o[0] = 2, o[1] = 0, o[2] = 1;
  else
    return false;
  if (order)
    for (int k = 0; k < 3; k++) order[k] = o[k];
  double a = 0;
  pairmake_services::angleAt(at[o[0]], at[o[1]], at[o[2]], &a);
  if (angle) *angle = a;
  return true;
}

__attribute__((weak)) bool AtomPair::calcBondedDihedralAngle(S_AT* const* at, double* angle, int* order,
                                                             bool orderGiven) {
  for (int k = 0; k < 4; k++)
    if (!at[k]) return false;
  if (!orderGiven) {
    int bonds = 0;
    for (int i = 0; i < 4; i++)
      for (int j = i + 1; j < 4; j++) bonds += isBond(at[i], at[j]) ? 1 : 0;
    if (bonds < 3) return false;
  }
  if (order)
    for (int k = 0; k < 4; k++) order[k] = k;
  if (angle) *angle = 0;
  return true;
}

// ---- restraints from pairs: stands in until that family lands.
__attribute__((weak)) bool get_distance_params(const S_AT* a, const S_AT* b, const double* values, int count,
                                               signed char* type, float* lower, float* upper, float* weight) {
  float r = 0, d = 0;
  if (a && b) {
    r = static_cast<float>(vdwRadius(a) + vdwRadius(b));
    double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    d = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  auto bound = [&](double v) -> float {
    if (v >= 0) return static_cast<float>(v);
    if (v > -1.5) return static_cast<float>(r + v + 1);
    if (v >= -3) return static_cast<float>(d + v + 2);
    return 0.0f;  // below -3, or not a number
  };
  if (!values) count = 0;
  if (lower) *lower = count >= 1 ? bound(values[0]) : 0.0f;
  if (upper) *upper = count >= 2 ? bound(values[1]) : r;
  if (weight) *weight = count >= 3 ? static_cast<float>(values[2]) : 1.0f;
  if (type) *type = 0;
  return true;
}
