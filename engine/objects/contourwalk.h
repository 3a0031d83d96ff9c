// Pieces shared by the contour walkers: the staging of points, segments
// and triangles for the target graphics object, the values of the map or
// potential sections and the crossing rule of an edge.
#ifndef VKB_ENGINE_OBJECTS_CONTOURWALK_H
#define VKB_ENGINE_OBJECTS_CONTOURWALK_H

#include <vector>

#include "engine/objects/contour.h"

struct S_VAGROB;

namespace contourwalk {

// Staged output; point numbers are 1-based in creation order and continue
// across flushes.
struct Staging {
  S_VAGROB* grob = nullptr;
  std::vector<float> pt;
  std::vector<int> ll, tr;
  int count = 0;  // points numbered so far
};
extern Staging st;

// Values of sections i and i - 1 around the walk (the map's grid, or two
// potential layers computed one section at a time).
struct Values {
  const ContourRequest* r;
  const float* cur = nullptr;
  const float* prev = nullptr;
  long long nc = 0, plane = 0;
  // Makes section i current. False when a potential layer is missing.
  bool section(int i);
  float at(int di, int j, int k) const { return (di ? prev : cur)[j * nc + k]; }
};

// The fraction from a to b at which the level is met, or -1: the edge is
// crossed when a is at or below the level and b above, or a at or above
// and b below, so an exact hit counts only at a.
inline float fraction(float va, float vb, float level) {
  const float v = va - level, u = vb - level;
  if (!((v <= 0 && u > 0) || (v >= 0 && u < 0))) return -1;
  return v / (v - u);
}
// The point of a crossed edge: its number, or 0 when the filter drops it.
int crossingPoint(const ContourRequest& r, int i, const int* a, const int* b, float f);
// Crossing of the edge from a (the end whose exact hit counts) to b, given
// as (section offset 0 / -1, row, column) and their values: the 1-based
// number of a new point, or 0 (uncrossed, or dropped by the atom filter).
inline int crossing(const ContourRequest& r, int i, const int* a, float va, const int* b, float vb) {
  const float f = fraction(va, vb, r.level);
  return f < 0 ? 0 : crossingPoint(r, i, a, b, f);
}

// Appends the staged values to the object's arrays. 1, or 0 after the
// allocation message (sh->noMemory set, the object as it was).
int flushbf();
// Flushes when the staging holds many values.
int flushIfFull();
// The eight box corners and twelve edges around the index box.
int addBox(const ContourRequest& r);

}  // namespace contourwalk

#endif
