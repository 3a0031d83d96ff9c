// Restraints from pair-distance sets: the bound rule that turns the
// values of a restraint request into lower bound, upper bound, weight and
// type code for two atoms.
#ifndef VKB_GRAPHICS_PAIRRESTRAINT_H
#define VKB_GRAPHICS_PAIRRESTRAINT_H

struct S_AT_;

// Lower bound, upper bound and weight from up to three values (null or
// fewer: the defaults 0, the radius sum and 1.0); a value -1 means the
// van der Waals radius sum, -2 the current distance. Every out pointer
// may be null. True.
bool get_distance_params(const S_AT_* a, const S_AT_* b, const double* values, int count, signed char* type,
                         float* lower, float* upper, float* weight);

#endif
