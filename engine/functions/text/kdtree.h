// The closest distance between two sets of 3D points: a kd-tree over the
// larger set, its nodes from 1024-node blocks, each point of the smaller
// set looked up in it.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_KDTREE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_KDTREE_H

// n1 points of set 1 and n2 of set 2, each a pointer to x, y, z. The tree
// is built over the larger set (set 1 at equal counts); the result is the
// square root of the smallest squared distance, or 1.844674352395373e19
// (the square root of the largest float) when the smaller set is empty.
// The points are neither copied nor changed.
float kd_find_closest_distance_f(int n1, const float* const* set1, int n2, const float* const* set2);
double kd_find_closest_distance_d(int n1, const double* const* set1, int n2, const double* const* set2);

#endif
