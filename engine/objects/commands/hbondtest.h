// The hydrogen-bond test of a pair of atoms: distance and, when one of
// them is a hydrogen with a donor, the deviation of donor-H...acceptor from
// a straight line.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_HBONDTEST_H
#define VKB_ENGINE_OBJECTS_COMMANDS_HBONDTEST_H

struct S_AT_;

// Whether a and b form a hydrogen bond under the distance limit. d2 is
// their squared distance (negative: computed here). *angle receives pi
// minus the donor-H-acceptor angle (-1 without hydrogen and donor),
// *distance the H-acceptor distance (the pair's distance without them).
bool isHbond(const S_AT_* a, const S_AT_* b, double* angle, double* distance, double d2, double limit);

#endif
