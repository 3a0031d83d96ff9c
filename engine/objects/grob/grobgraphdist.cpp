// Graph measures of graphics objects: the connection matrix of the line
// segments, all-pairs relaxation on it (grid mode) and breadth-first
// search from every point (wire mode). Each result is one n x n integer
// matrix, whose size is checked in 64 bits before it is made.
#include "engine/objects/grob/grobgraphdist.h"

#include <climits>
#include <new>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // NOMORE_MESSAGE

namespace grobgraphdist {

// The allocation message of an n x n matrix that cannot be had.
UMatrix<int> noRoom(int line) {
  wrer(NOMORE_MESSAGE[1], "UMatrix<int>", "grobgraphdist.cpp", line);
  if (sh) sh->noMemory = 1;
  return UMatrix<int>();
}

// An n x n matrix filled with value; null after the allocation message
// when n^2 ints exceed a matrix's int element count or the memory allowed.
UMatrix<int> square(int n, int value) {
  long long count = static_cast<long long>(n) * n;
  if (count > INT_MAX) return noRoom(__LINE__);
  if (!pageMayAllocate(static_cast<size_t>(count) * sizeof(int))) return noRoom(__LINE__);
  try {
    return UMatrix<int>(n, n, value);
  } catch (const std::bad_alloc&) {
    return noRoom(__LINE__);
  }
}

// The segments as pairs of point indices, those naming a point outside the
// object left out (the lines may carry a third int, their colour code).
std::vector<int> edges(const S_VAGROB* g) {
  std::vector<int> e;
  if (!g->ll || g->nll <= 0) return e;
  const int stride = grobLineInts(g);
  e.reserve(static_cast<size_t>(g->nll) * 2);
  for (long long k = 0; k < g->nll; k++) {
    int a = g->ll[k * stride], b = g->ll[k * stride + 1];
    if (a < 0 || b < 0 || a >= g->npoints || b >= g->npoints) continue;
    e.push_back(a);
    e.push_back(b);
  }
  return e;
}

int* block(UMatrix<int>& m) { return &m.qel(0); }

// Floyd-Warshall over the upper triangle, each improvement mirrored. Sums
// of two marks (2^25) stay within int.
void relax(int n, int* d) {
  for (int m = 0; m < n; m++) {
    const int* rowM = d + static_cast<long long>(m) * n;
    for (int i = 0; i < n; i++) {
      int* rowI = d + static_cast<long long>(i) * n;
      const int im = rowI[m];
      for (int k = i; k < n; k++) {
        int via = rowM[k] + im;
        if (via < rowI[k]) {
          rowI[k] = via;
          d[static_cast<long long>(k) * n + i] = via;
        }
      }
    }
  }
}

}  // namespace grobgraphdist

UMatrix<int> grobIncidenceMatrix(const S_VAGROB* g) {
  namespace gd = grobgraphdist;
  int n = g && g->npoints > 0 ? g->npoints : 0;
  if (n == 0) return UMatrix<int>();
  UMatrix<int> m = gd::square(n, GROB_NO_PATH);
  if (m.isNull()) return m;
  int* d = gd::block(m);
  std::vector<int> e = gd::edges(g);
  for (size_t k = 0; k + 1 < e.size(); k += 2) {
    d[static_cast<long long>(e[k]) * n + e[k + 1]] = 1;
    d[static_cast<long long>(e[k + 1]) * n + e[k]] = 1;
  }
  return m;
}

UMatrix<int> grobGraphDistances(const S_VAGROB* g, int limit, bool grid) {
  namespace gd = grobgraphdist;
  int n = g && g->npoints > 0 ? g->npoints : 0;
  if (n == 0) return UMatrix<int>();
  if (grid) {
    if (n > GROB_GRID_MAX_POINTS) {
      wrer("grid distances take at most %d points (%d given): use wire", GROB_GRID_MAX_POINTS, n);
      return UMatrix<int>();
    }
    UMatrix<int> m = grobIncidenceMatrix(g);
    if (m.isNull()) return m;
    int* d = gd::block(m);
    for (int i = 0; i < n; i++) d[static_cast<long long>(i) * n + i] = 0;
    gd::relax(n, d);
    return m;
  }
  UMatrix<int> m = gd::square(n, limit);
  if (m.isNull()) return m;
  std::vector<int> e = gd::edges(g);
  calcShortestPathsMoore(n, gd::block(m), static_cast<int>(e.size() / 2), e.data());
  return m;
}

void calcShortestPathsMoore(int n, int* matrix, int m, const int* edges) {
  if (n <= 0 || !matrix) return;
  GVector<NumVector<int>> lists = graphAdjacencyLists(n, m, edges);
  KivBitSet visited(n);
  NumVector<int> queue;
  for (int s = 0; s < n; s++)
    calcShortestPathsToNode_internal(matrix + static_cast<long long>(s) * n, lists, s, visited, queue);
}

void calcShortestPathsToNode_internal(int* row, const GVector<NumVector<int>>& lists, int source,
                                      KivBitSet& visited, NumVector<int>& queue) {
  visited.setAll(false);
  visited.setBit(source);
  row[source] = 0;
  queue.clear();
  queue.append(source);
  // The queue grows while it is read: its size is taken afresh each step.
  for (int at = 0; at < queue.size(); at++) {
    const int u = queue[at];
    const NumVector<int>& next = lists[u];
    for (int j = 0; j < next.size(); j++) {
      const int w = next[j];
      if (visited[w]) continue;
      visited.setBit(w);
      row[w] = row[u] + 1;
      queue.append(w);
    }
  }
}
