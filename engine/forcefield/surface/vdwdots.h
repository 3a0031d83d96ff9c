// The van der Waals dot surface of a set of atoms: per sphere the
// unit-sphere set for its radius and the dots no other sphere buries. The
// boundary's least surface and the surface Born radii both start from it.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_VDWDOTS_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_VDWDOTS_H

#include <vector>

struct S_AT_;

struct VdwDots {
  S_AT_* atom;
  double c[3];
  double r;
  const float* dots = nullptr;  // the set's points, four floats each
  int count = 0;
  std::vector<int> exposed;     // indices of the dots left open
};

// Fills dots, count and exposed of every sphere (the shell's unit-sphere
// sets must be ready). Returns the number of spheres with an open dot.
int exposeVdwDots(std::vector<VdwDots>& spheres);

#endif
