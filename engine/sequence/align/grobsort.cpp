// Comparison and search helpers of the graphics-object compression and
// splitting (see grobsort.h).
#include "engine/sequence/align/grobsort.h"

#include "engine/shell/interp/messages.h"
#include "engine/shell/vars/vkvars.h"  // S_VAGROB

S_VAGROB* pcugrob = nullptr;
float* pltr = nullptr;
int* buf1 = nullptr;

int trsort12(const void* a, const void* b) {
  const int x = pcugrob->tr[*static_cast<const int*>(a)], y = pcugrob->tr[*static_cast<const int*>(b)];
  return x < y ? -1 : x > y ? 1 : 0;
}

int trsortpl(const void* a, const void* b) {
  const float x = pltr[*static_cast<const int*>(a)], y = pltr[*static_cast<const int*>(b)];
  return x < y ? -1 : x > y ? 1 : 0;
}

int ceclass(const void* a, const void* b) {
  const int p = *static_cast<const int*>(a), q = *static_cast<const int*>(b);
  if (buf1[p] != buf1[q]) return buf1[p] > buf1[q] ? -1 : 1;
  return p < q ? -1 : p > q ? 1 : 0;
}

int fnsotr(const int* list, int count, int t) {
  if (count <= 0) return 0;  // an empty list has no position to read
  const float a = pltr[t];
  // Halving for a position of value a; p ends where the search ended.
  int lo = 0, hi = count - 1, p = 0;
  bool found = false;
  while (lo <= hi) {
    p = lo + (hi - lo) / 2;
    const float v = pltr[list[p]];
    if (v == a) {
      found = true;
      break;
    }
    if (v < a) lo = p + 1;
    else hi = p - 1;
  }
  int back = p, forth = p;
  if (found) {
    if (list[p] == t) return p;
    for (back = p - 1; back >= 0 && pltr[list[back]] == a; back--)
      if (list[back] == t) return back;
    for (forth = p + 1; forth < count && pltr[list[forth]] == a; forth++)
      if (list[forth] == t) return forth;
  }
  wrer("[1062] vek-absurd in fnsotr for %d %d %d %d %d %f %f", t, list[p], p, back, forth, a, pltr[list[p]]);
  wrou("\n>>>\n");
  for (int i = 0; i < count; i++) wrou(" %f", pltr[list[i]]);
  return 0;
}
