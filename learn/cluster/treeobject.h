// The neighbour-joining tree of a distance matrix as a molecular object:
// one atom per tree node, bonds along the branches scaled into a
// convenient range, the leaf names as atom labels; and the short atom
// names of its atoms.
#ifndef VKB_LEARN_CLUSTER_TREEOBJECT_H
#define VKB_LEARN_CLUSTER_TREEOBJECT_H

struct S_NJTREE;

// Flag of mkTreeObject: the simple layout (children at pi and 0).
enum : unsigned long long { TREE_SIMPLE_LAYOUT = 0x40000000ULL };

// Builds the object name (an older one of that name is replaced) from the
// tree over n leaves named by names; angles (count values, or null) are
// the leaf and inner-node bond angles, angle the single one, all angles in
// degrees; size below 1e-6 scales the branches to an average near 1.5.
// 1, or 0 with no object left.
int mkTreeObject(const char* name, S_NJTREE* root, float** rows, char** names, int n, double* angles, int count,
                 double angle, double torsion, double phase, double size, unsigned long long flags);

// The short name of value among count: decimal up to 999, else three
// digits of base 26, 36 or 62; empty above 238327. A static buffer
// overwritten by the next call.
const char* atnatr(int value, int count);

// A bond angle as the tree uses it, in degrees: outside 0 .. 180 it is
// 150, below 90 it is mirrored to 180 - value.
double treeAngle(double degrees);

// The branch scale for the sum of the bond lengths of 2n - 1 tree atoms:
// a power of ten that brings the average near 1.5 when size is below
// 1e-6, else 1.
double treeScale(double sum, int n, double size);

#endif
