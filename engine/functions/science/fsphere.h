// The sphere search behind the built-in Sphere: the target atoms, residues,
// molecules or objects within a radius of a set of source points.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FSPHERE_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FSPHERE_H

struct S_CMWD;

// Option bits of the result level: whole objects, molecules, residues
// (none of them: atoms).
const unsigned long long SPHERE_OBJECT = 1ULL << 47;
const unsigned long long SPHERE_MOLECULE = 1ULL << 46;
const unsigned long long SPHERE_RESIDUE = 1ULL << 27;

// Marks, in a new temporary slot, what of the target slot lies within r
// of one of the n points (x, y, z floats); with per-point radii (not
// null) within r times the sum of the point's and the atom's van der
// Waals radii. A negative r counts as -r. The selection goes into w when
// w is not null. 1, or 0 after a message.
int f_sPHERE(S_CMWD* w, const float* points, int n, const float* radii, int target, unsigned long long options,
             double r);

#endif
