// Pieces shared by the contour walkers: the staging of points, segments
// and triangles for the target graphics object, the values of the map or
// potential sections, the grid-to-Cartesian frame and the crossing rule of
// an edge.
#ifndef VKB_ENGINE_OBJECTS_GROB_CONTOURWALK_H
#define VKB_ENGINE_OBJECTS_GROB_CONTOURWALK_H

#include <cstddef>
#include <vector>

#include "engine/objects/grob/contour.h"

struct S_VAGROB;

namespace contourwalk {

// Staged output in fixed buffers, so the walk's memory beyond the object
// stays small; point numbers are 1-based in creation order and continue
// across flushes. The object's arrays hold cap* values (grown
// geometrically, or reserved from a first count) and are cut to their
// content at the end.
struct Staging {
  S_VAGROB* grob = nullptr;
  float *pt = nullptr, *ptEnd = nullptr;  // next free value, limit
  int *ll = nullptr, *llEnd = nullptr;
  int *tr = nullptr, *trEnd = nullptr;
  int count = 0;  // points numbered so far
  long long capPt = 0, capLl = 0, capTr = 0;
  std::vector<float> ptStore;
  std::vector<int> llStore, trStore;
};
extern Staging st;
// Values per staging buffer (a test may lower it before a contour).
extern size_t stageValues;

// Starts staging into g with buffers of at least stageValues values and
// at least the given numbers of values (triangles only when asked).
void beginStaging(S_VAGROB* g, size_t ptValues, size_t llValues, size_t trValues);
// Releases the staging buffers.
void endStaging();
// Appends the staged values to the object's arrays, the point numbers of
// segments and triangles made 0-based. 1, or 0 after the allocation
// message (sh->noMemory set, the object as it was).
int flushbf();
// Room for n more points, segments and triangles, flushing first when
// they might not fit. False when the flush failed.
inline bool room(long long points, long long segments, long long triangles) {
  if (st.ptEnd - st.pt >= 3 * points && st.llEnd - st.ll >= 2 * segments && st.trEnd - st.tr >= 3 * triangles)
    return true;
  return flushbf() != 0;
}
inline void seg(int a, int b) { st.ll[0] = a, st.ll[1] = b, st.ll += 2; }
inline void tri(int a, int b, int c) { st.tr[0] = a, st.tr[1] = b, st.tr[2] = c, st.tr += 3; }

// Makes the object's arrays hold the given numbers of values without
// further growth (a first count of the output). 1, or 0 after the
// allocation message (sh->noMemory set).
int reserve(long long ptValues, long long llValues, long long trValues);
// Cuts the object's arrays to their content.
void trim();

// Grid-to-Cartesian conversion of the map, set up once per contour: the
// arithmetic of grtocof without its per-point header reads.
struct Frame {
  bool direct = false;  // false: call grtocof
  const void* header = nullptr;
  int axis[3] = {0, 0, 0};  // slot of the section, row, column coordinate
  double start[3] = {0, 0, 0};
  double m00 = 0, m01 = 0, m02 = 0, m11 = 0, m12 = 0, m22 = 0;
  bool skewed = false;
  void set(const void* h);
  void point(float* out, double i, double j, double k) const {
    if (!direct) return grtocof(header, out, i, j, k);
    double p[3];
    p[axis[0]] = start[0] + i;
    p[axis[1]] = start[1] + j;
    p[axis[2]] = start[2] + k;
    if (skewed) {
      out[0] = static_cast<float>(m00 * p[0] + m01 * p[1] + m02 * p[2]);
      out[1] = static_cast<float>(m11 * p[1] + m12 * p[2]);
    } else {
      out[0] = static_cast<float>(m00 * p[0]);
      out[1] = static_cast<float>(m11 * p[1]);
    }
    out[2] = static_cast<float>(m22 * p[2]);
  }
};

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

// The walk's request and frame, for the point of a crossed edge.
struct Crossings {
  const ContourRequest* r = nullptr;
  Frame frame;
  // The point at fraction f from a to b, grid offsets (section, row,
  // column) relative to (i, 0, 0): its number, or 0 when the atom filter
  // drops it. The room for it was made before.
  int point(int i, const int* a, const int* b, float f) const {
    float* p = st.pt;
    frame.point(p, i + a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
    if (r->atoms && !contourKeeps(r->atoms, r->margin, p)) return 0;
    st.pt += 3;
    return ++st.count;
  }
  // Crossing of the edge from a (the end whose exact hit counts) to b with
  // the values va and vb: a new point's number, or 0.
  int edge(int i, const int* a, float va, const int* b, float vb) const {
    const float f = fraction(va, vb, r->level);
    return f < 0 ? 0 : point(i, a, b, f);
  }
};

// The eight box corners and twelve edges around the index box.
int addBox(const ContourRequest& r);

}  // namespace contourwalk

#endif
