// Least forms of later families: the match state's arrays and search
// levels, the search itself (finds nothing) and the per-atom environment
// words of a prepared structure (replaced by the substructure matcher),
// and the dense-matrix routines the graph potentials use (replaced by the
// numeric matrix library): temporary matrices, the inverse
// (Gauss-Jordan with partial pivoting) and the matrix-vector product.
#include <cmath>
#include <cstdlib>
#include <new>

#include "chem/model/atomcodes.h"

int alloc_mt_data(mt_data_t* m, int n) {
  if (n <= 0) return 0;
  size_t nn = size_t(n) * size_t(n);
  m->size = n;
  m->adjacency = new (std::nothrow) uint8_t[2 * nn];
  m->bondPtrs = new (std::nothrow) S_BO*[nn];
  m->scratch = new (std::nothrow) uint8_t[n];
  m->codes = new (std::nothrow) int32_t[n];
  m->maps[0] = new (std::nothrow) uint16_t[n];
  m->used[0] = new (std::nothrow) uint8_t[n];
  m->depth = 1;
  m->scratchWord = 0;
  m->scratchByte = 0;
  m->allocated = true;
  if (!m->adjacency || !m->bondPtrs || !m->scratch || !m->codes || !m->maps[0] || !m->used[0]) {
    free_mt_data(m);
    return 0;
  }
  return 1;
}

void free_mt_data(mt_data_t* m) {
  if (!m || !m->allocated) return;
  delete[] m->adjacency;
  delete[] m->bondPtrs;
  delete[] m->scratch;
  delete[] m->codes;
  m->adjacency = nullptr;
  m->bondPtrs = nullptr;
  m->scratch = nullptr;
  m->codes = nullptr;
  while (m->depth > 0) {
    --m->depth;
    delete[] m->maps[m->depth];
    delete[] m->used[m->depth];
    m->maps[m->depth] = nullptr;
    m->used[m->depth] = nullptr;
  }
  m->allocated = false;
}

void makeveve(unsigned options, ChemicalData* c, int32_t* codes, int depth, bool full) {
  c->storeAtomMapping(0);
  for (int i = 0; i < c->nAtoms(); ++i) {
    if (options & 0x204000)
      codes[i] = 0;
    else
      atom_fingerprint(options, c, i, &codes[i], depth, full);
  }
}

int push_mt_data(mt_data_t* m) {
  if (!m || !m->allocated || m->depth > 4 || m->size <= 0) return 0;
  uint16_t* map = new (std::nothrow) uint16_t[m->size];
  uint8_t* used = new (std::nothrow) uint8_t[m->size];
  if (!map || !used) {
    delete[] map;
    delete[] used;
    return 0;
  }
  m->maps[m->depth] = map;
  m->used[m->depth] = used;
  ++m->depth;
  return 1;
}

int pop_mt_data(mt_data_t* m) {
  if (!m || m->depth <= 0) return 0;
  --m->depth;
  delete[] m->maps[m->depth];
  delete[] m->used[m->depth];
  m->maps[m->depth] = nullptr;
  m->used[m->depth] = nullptr;
  return 1;
}

int chemMatch(unsigned, int, ChemicalData*, int, ChemicalData*, mt_data_t*, mt_data_t*, bool,
              uint32_t, int, int, ChemicalData*, int) {
  return 0;
}

double** kiv_allocMtmp(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  double** m = static_cast<double**>(malloc(sizeof(double*) * size_t(rows)));
  double* block = static_cast<double*>(malloc(sizeof(double) * size_t(rows) * size_t(cols)));
  if (!m || !block) {
    free(m);
    free(block);
    return nullptr;
  }
  for (int i = 0; i < rows; ++i) m[i] = block + size_t(i) * size_t(cols);
  return m;
}

void kiv_freeMtmp(double** m) {
  if (!m) return;
  free(m[0]);
  free(m);
}

int inverseM(double** a, double** inv, int n) {
  double** w = kiv_allocMtmp(n, 2 * n);
  if (!w) return 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      w[i][k] = a[i][k];
      w[i][n + k] = i == k ? 1 : 0;
    }
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[p][c])) p = r;
    if (w[p][c] == 0) {
      kiv_freeMtmp(w);
      return 0;
    }
    if (p != c)
      for (int k = 0; k < 2 * n; ++k) {
        double t = w[p][k];
        w[p][k] = w[c][k];
        w[c][k] = t;
      }
    double pivot = w[c][c];
    for (int k = 0; k < 2 * n; ++k) w[c][k] /= pivot;
    for (int r = 0; r < n; ++r) {
      if (r == c || w[r][c] == 0) continue;
      double f = w[r][c];
      for (int k = 0; k < 2 * n; ++k) w[r][k] -= f * w[c][k];
    }
  }
  double** out = inv ? inv : a;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) out[i][k] = w[i][n + k];
  kiv_freeMtmp(w);
  return 1;
}

void mulMVec(double** m, const double* x, double* out, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    double s = 0;
    for (int k = 0; k < cols; ++k) s += m[i][k] * x[k];
    out[i] = s;
  }
}
