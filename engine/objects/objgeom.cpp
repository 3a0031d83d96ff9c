// Internal-coordinate geometry (Part 7.122).
#include "engine/objects/objgeom.h"

// Each function here does no work: those with a result return 0, and output pointers and atoms
// stay as they were, so a caller must set its outputs beforehand.
int cotoad(const S_AT*, const S_AT*, const S_AT*, const S_AT*, double*, double*, double*) {
  return 0;
}
int cotoap(const S_AT*, const S_AT*, const S_AT*, double*, double*) { return 0; }
int xyztoad(const double*, const double*, const double*, const double*, double*, double*,
            double*) {
  return 0;
}
int aftoco(const S_AT*, const S_AT*, const S_AT*, S_AT*, double, double, double, double) {
  return 0;
}
double torsionBaseOf(const S_AT*) { return 0; }
void vtVaUpdate(S_AT*, bool) {}
void vtUpdate(uint32_t) {}
int vkReverseTo(S_AT*) { return 0; }
