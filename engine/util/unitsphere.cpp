// Unit-sphere point sets of the shell: the spiral construction of the eight
// sets (F + 1 points for the Fibonacci numbers F = 89 ... 2584, stepping by
// the previous Fibonacci number) and their octant-chain ordering.
#include "engine/util/unitsphere.h"

#include <cmath>    // for sqrt, cos, sin
#include <cstdlib>  // for free, qsort
#include <cstring>  // for memcpy, memmove, memset

#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace {

// F(i + 11) and F(i + 10) for set i.
const int kFib[UNGB_SETS] = {89, 144, 233, 377, 610, 987, 1597, 2584};
const int kStep[UNGB_SETS] = {55, 89, 144, 233, 377, 610, 987, 1597};

const double kPi = 3.14159265358979323846;
const double kSqrt3 = 1.7320508;

// Fills one set: F + 1 points from the south pole to the north pole.
void fillSet(float* p, int f, int s) {
  int c = 0;
  for (int l = 0; l <= f; l++, p += 4) {
    c += s;
    if (c > f) c -= f;
    double z = 2.0 * l / f - 1.0;
    double r = sqrt(1.0 - z * z);
    double phi = 2.0 * kPi * c / f;
    p[0] = (float)(r * cos(phi));
    p[1] = (float)(r * sin(phi));
    p[2] = (float)z;
  }
}

// Orders the points [p, p + 4n) of octant k along a chain from the corner:
// each next point is the one of least score from the last, ties going to
// the first in the run's order. The chain is built in place: the ranked
// points stand at the front in rank order, the rest behind them keep their
// order, so each step scans only the points still free.
void chainOctant(float* p, int n, int k) {
  double dx = ((k & 1) ? 1 : -1) / kSqrt3;
  double dy = ((k & 2) ? 1 : -1) / kSqrt3;
  double dz = ((k & 4) ? 1 : -1) / kSqrt3;
  double qx = dx, qy = dy, qz = dz;
  float* end = p + 4 * n;
  for (int rank = 8; rank < 8 + n; rank++) {
    float* next = p + 4 * (rank - 8);
    float* best = next;
    float bestScore = 0.0f;
    for (float* t = next; t < end; t += 4) {
      double x = t[0], y = t[1], z = t[2];
      float score = (float)(x * (x - qx - dx / 2) + y * (y - qy - dy / 2) +
                            z * (z - qz - dz / 2));
      if (t == next || score < bestScore) {
        best = t;
        bestScore = score;
      }
    }
    float chosen[4] = {best[0], best[1], best[2], (float)rank};
    memmove(next + 4, next, (best - next) * sizeof(float));
    memcpy(next, chosen, sizeof chosen);
    qx = chosen[0];
    qy = chosen[1];
    qz = chosen[2];
  }
}

void sortSet(float* begin, float* end) {
  int n = (int)((end - begin) / 4);
  for (float* t = begin; t < end; t += 4)
    t[3] = (float)((t[0] > 0) + 2 * (t[1] > 0) + 4 * (t[2] > 0));
  qsort(begin, n, 4 * sizeof(float), cmptgb);
  // The runs of octant codes 0 ... 7 are contiguous after the sort; find
  // each run's end before its codes are replaced by ranks.
  float* run = begin;
  while (run < end) {
    int k = (int)run[3];
    float* runEnd = run;
    while (runEnd < end && runEnd[3] == (float)k) runEnd += 4;
    chainOctant(run, (int)((runEnd - run) / 4), k);
    run = runEnd;
  }
}

}  // namespace

int cmptgb(const void* a, const void* b) {
  float wa = static_cast<const float*>(a)[3];
  float wb = static_cast<const float*>(b)[3];
  return wa > wb ? 1 : (wa < wb ? -1 : 0);
}

void freeungb() {
  free(sh->unitSphere);
  sh->unitSphere = nullptr;
  memset(sh->unitSphereSet, 0, sizeof sh->unitSphereSet);
}

int mkungb() {
  freeungb();
  float* block = NNEW(float, UNGB_FLOATS);
  if (!block) return 0;
  sh->unitSphere = block;
  float* p = block;
  for (int i = 0; i < UNGB_SETS; i++) {
    sh->unitSphereSet[i] = p;
    fillSet(p, kFib[i], kStep[i]);
    p += 4 * (kFib[i] + 1);
  }
  sh->unitSphereSet[UNGB_SETS] = p;
  return 1;
}

void soptgb() {
  if (!sh->unitSphere) return;
  for (int i = 0; i < UNGB_SETS; i++)
    sortSet(sh->unitSphereSet[i], sh->unitSphereSet[i + 1]);
}

// The sorted sphere depends on nothing but constants, and its sort is
// dear: each viewer of a page has a shell of its own, and all but the
// first copy the first one's result.
int unitSphereReady() {
  if (sh->unitSphere) return 1;
  if (!mkungb()) return 0;
  static float sorted[UNGB_FLOATS];
  static bool ready = false;
  if (ready) {
    memcpy(sh->unitSphere, sorted, sizeof sorted);
    return 1;
  }
  soptgb();
  memcpy(sorted, sh->unitSphere, sizeof sorted);
  ready = true;
  return 1;
}
