// The matrix forms of a chemical graph: bond adjacency (L), atom adjacency
// with optional bond weights (M) and topological distances (D), the
// all-pairs closure mkdmt, the single-source search shortestPath and the
// atom path findPath built on it, and the two small helpers rng2ms and
// printMtx. Matrices are single byte blocks without per-entry allocation.
#include "chem/smiles/graphmatrix.h"

#include <cstdio>   // for printf
#include <cstdlib>  // for malloc, free
#include <cstring>  // for memset

#include "chem/model/chemdata.h"

const uint8_t boty_map[8] = {0, 6, 3, 2, 4, 0, 0, 0};

namespace graphmatrix_cpp {

const int kNoEdge = 255;
const uint32_t kBondScratch = 1u << 8;

// An n x n block filled with fill; null when n is 0 or memory is short.
uint8_t* newMatrix(int n, uint8_t fill) {
  if (n <= 0) return nullptr;
  size_t bytes = size_t(n) * size_t(n);
  uint8_t* m = static_cast<uint8_t*>(malloc(bytes));
  if (m) memset(m, fill, bytes);
  return m;
}

// The record of a pair joined through k: the byte-wise sums of the
// counters of (k, i) and (k, j), saturating at 255 (a long chain must not
// wrap round to a small count), every other byte zero.
S_BO_EX joined(const S_BO_EX& ki, const S_BO_EX& kj) {
  S_BO_EX r;
  memset(r.bytes, 0, sizeof r.bytes);
  for (int c = 2; c < 12; c += 2) {
    int sum = int(ki.bytes[c]) + int(kj.bytes[c]);
    r.bytes[c] = uint8_t(sum > 255 ? 255 : sum);
  }
  return r;
}

}  // namespace graphmatrix_cpp

uint8_t* ChemicalData::L() {
  using namespace graphmatrix_cpp;
  int m = nBonds();
  uint8_t* out = newMatrix(m, 0);
  if (!out) return nullptr;
  for (int i = 0; i < m; ++i) {
    S_BO& bi = bond(i);
    bi.flags &= ~kBondScratch;
    for (int j = i + 1; j < m; ++j) {
      const S_BO& bj = bond(j);
      if (bi.atomA == bj.atomA || bi.atomA == bj.atomB || bi.atomB == bj.atomA ||
          bi.atomB == bj.atomB)
        out[size_t(i) * m + j] = out[size_t(j) * m + i] = 1;
    }
  }
  return out;
}

uint8_t* ChemicalData::M(uint8_t fill, bool weighted, unsigned atomMask, unsigned bondMask) const {
  using namespace graphmatrix_cpp;
  int n = nAtoms();
  uint8_t* out = newMatrix(n, fill);
  if (!out) return nullptr;
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.atomA >= n || b.atomB >= n) continue;
    if (bondMask && !(b.flags & bondMask)) continue;
    if (atomMask && (!(atom(b.atomA).flags & atomMask) || !(atom(b.atomB).flags & atomMask)))
      continue;
    if (b.type == BT_NONE) continue;
    int type = (b.flags & BO_AROMATIC) ? int(BT_AROMATIC) : int(b.type);
    uint8_t v = weighted ? (type < 8 ? boty_map[type] : 0) : 1;
    out[size_t(b.atomA) * n + b.atomB] = out[size_t(b.atomB) * n + b.atomA] = v;
  }
  return out;
}

uint8_t* ChemicalData::D(bool weighted, unsigned atomMask, unsigned bondMask) const {
  uint8_t* d = M(255, weighted, atomMask, bondMask);
  if (!d) return nullptr;
  int n = nAtoms();
  for (int i = 0; i < n; ++i) d[size_t(i) * n + i] = 0;
  mkdmt(n, d, nullptr);
  return d;
}

namespace graphmatrix_cpp {

// The closure with or without path counters: the loop without them keeps
// no test of the counters in its innermost step.
template <bool Paths>
void closeDistances(size_t w, unsigned char* d, S_BO_EX* paths) {
  for (size_t k = 0; k < w; ++k) {
    const unsigned char* rowK = d + k * w;
    for (size_t i = 0; i < w; ++i) {
      int ik = d[i * w + k];
      // Nothing through k can beat 255 when i does not reach k.
      if (ik >= kNoEdge) continue;
      unsigned char* rowI = d + i * w;
      for (size_t j = i; j < w; ++j) {
        int s = ik + rowK[j];
        if (s >= rowI[j]) continue;
        rowI[j] = d[j * w + i] = uint8_t(s);
        if (Paths) paths[i * w + j] = paths[j * w + i] = joined(paths[k * w + i], paths[k * w + j]);
      }
    }
  }
}

}  // namespace graphmatrix_cpp

void mkdmt(int n, unsigned char* d, S_BO_EX* paths) {
  using namespace graphmatrix_cpp;
  size_t w = size_t(n > 0 ? n : 0);
  if (paths)
    closeDistances<true>(w, d, paths);
  else
    closeDistances<false>(w, d, nullptr);
}

int shortestPath(int n, unsigned char* d, short* out, int source) {
  if (n <= 0) return 1;
  short* dist = out;
  short* pred = out + n;
  const unsigned char* row = d + size_t(source) * n;
  // One mark per atom: still open (neither taken nor the source).
  GVector<uint8_t> open(n, 1);
  open.r(source) = 0;
  for (int k = 0; k < n; ++k) {
    dist[k] = row[k];
    pred[k] = short(row[k] <= 254 ? source : -1);
  }
  for (int taken = 0; taken < n; ++taken) {
    int best = -1;
    for (int k = 0; k < n; ++k)
      if (open[k] && dist[k] < 255 && (best < 0 || dist[k] < dist[best])) best = k;
    if (best < 0) break;
    open.r(best) = 0;
    const unsigned char* rb = d + size_t(best) * n;
    for (int j = 0; j < n; ++j) {
      if (!open[j]) continue;
      int s = dist[best] + rb[j];
      if (s < dist[j]) {
        dist[j] = short(s);
        pred[j] = short(best);
      }
    }
  }
  return 1;
}

bool ChemicalData::findPath(int from, int to, NumVector<int>& path, unsigned atomMask,
                            uint8_t* adjacency) const {
  int n = nAtoms();
  if (n == 0 || from < 0 || from >= n || to < -1 || to >= n) return false;
  if (to == from || to == -1) {
    path.append(from);
    return to == from;
  }
  uint8_t* d = adjacency ? adjacency : M(255, false, atomMask, 0);
  if (!d) return false;
  GVector<short> out(2 * n, short(0));
  shortestPath(n, d, out.refData(), from);
  if (!adjacency) free(d);
  const short* pred = out.data() + n;
  path.append(to);
  int cur = pred[to];
  // Predecessors always lead to atoms taken earlier; n steps bound the walk.
  for (int steps = 0; cur != -1 && cur != from && steps < n; ++steps) {
    path.append(cur);
    cur = pred[cur];
  }
  path.append(from);
  return cur == from;
}

KivBitSet rng2ms(ChemicalData* c, int ring) {
  if (!c) return KivBitSet();
  int n = c->nAtoms();
  KivBitSet out(n);
  if (ring < 0 || ring >= c->rings.size()) return out;
  const GVector<uint16_t>& r = c->rings[ring];
  for (int k = 0; k < r.size(); ++k)
    if (r[k] < n) out.setBit(r[k]);
  return out;
}

void printMtx(int n, unsigned char* m) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) printf("%-2d", m[size_t(i) * n + j]);
    printf("\n");
  }
}
