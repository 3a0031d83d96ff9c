// vkMatrixOperation: matrices and maps under + - * /, matrix equality and
// matrices joined column-wise with //. Every result is a new scratch
// record placed in the left word.
#include "engine/shell/vars/binmatrix.h"

#include <cmath>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/binop.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"

namespace binmatrix {

// The arithmetic codes are consecutive from PLUS to DIVIDE, and the dispatchers below test them as
// a range, so a code added between them would be taken for arithmetic.
enum { EQ = 17, NE = 22, JOIN = 25, PLUS = 26, MINUS = 27, TIMES = 28, DIVIDE = 29 };

bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }
double numberOf(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }
const S_VAMT* mt(const S_CMWD* w) { return static_cast<const S_VAMT*>(w->value); }

// Called last by each operation, because it overwrites the left word whose old value was one of
// the operands. Clearing real and notDetermined matters when that word held a number, as in 2 *
// matrix.
template <class A>
void place(S_CMWD* w, int type, A* a, long code) {
  w->type = type;
  w->code = code;
  w->real = 0;
  w->notDetermined = 0;
  w->value = a;
}

// ---- matrices

int rowsOf(const S_VAMT* m) { return m && m->mt && m->rows > 0 && m->cols > 0 ? m->rows : 0; }
// Goes through rowsOf, so a matrix without a block or with a non-positive dimension counts as 0 by
// 0, never as 0 by 5.
int colsOf(const S_VAMT* m) { return rowsOf(m) ? m->cols : 0; }

// Two empty matrices have the same shape, whatever their records say.
bool sameShape(const S_VAMT* a, const S_VAMT* b) { return rowsOf(a) == rowsOf(b) && colsOf(a) == colsOf(b); }

int elementWise(S_CMWD* l, const S_CMWD* r, int c) {
  const S_VAMT* a = mt(l);
  const S_VAMT* b = mt(r);
  if (!sameShape(a, b)) return wrer(c == PLUS ? "[2159] non-matching matrix dimensions" : "[2162] non-matching matrix dimensions");
  S_VAMT* m = mkbfmt(rowsOf(a), colsOf(a));
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) m->mt[i][j] = c == PLUS ? a->mt[i][j] + b->mt[i][j] : a->mt[i][j] - b->mt[i][j];
  place(l, WD_MATRIXCONST, m, 0);
  return 1;
}

// Rows of the left by columns of the right, summed in single precision.
int product(S_CMWD* l, const S_CMWD* r) {
  const S_VAMT* a = mt(l);
  const S_VAMT* b = mt(r);
  int n = rowsOf(a), k = colsOf(a), p = colsOf(b);
  // An empty operand is refused here too; without the tests of n and p, two empty matrices would
  // pass, as 0 columns equal 0 rows. A 2 by 3 matrix times a 3 by 4 one passes and gives 2 by 4.
  if (!n || !p || k != rowsOf(b)) return wrer("[2141] non-matching matrix dimensions");
  S_VAMT* m = mkbfmt(n, p);
  if (!m) return 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < p; j++) {
      float s = 0;
      for (int q = 0; q < k; q++) s += a->mt[i][q] * b->mt[q][j];
      m->mt[i][j] = s;
    }
  place(l, WD_MATRIXCONST, m, 0);
  return 1;
}

// rarray * matrix (vectorLeft) or matrix * rarray, rounded to single
// precision after every step.
int vectorProduct(S_CMWD* l, const S_CMWD* r, bool vectorLeft) {
  const S_VADBAY* v = static_cast<const S_VADBAY*>((vectorLeft ? l : r)->value);
  const S_VAMT* m = mt(vectorLeft ? r : l);
  // A missing or virtual array counts as length 0, which the checks below refuse because a
  // non-empty matrix has at least one row and column.
  int n = v && v->pt && v->size > 0 ? v->size : 0;
  int rows = rowsOf(m), cols = colsOf(m);
  if (vectorLeft && (!rows || n != rows)) return wrer("[2142] non-matching vector-matrix dimensions");
  if (!vectorLeft && (!rows || n != cols)) return wrer("[2143] non-matching matrix-vector dimensions");
  // The vector's length is summed away and the matrix's other dimension remains: 3 elements times
  // a 3 by 2 matrix give 2 elements, and a 3 by 2 matrix times 2 elements gives 3.
  int out = vectorLeft ? cols : rows;
  S_VADBAY* w = mkbfdbay(out);
  if (!w) return 0;
  for (int i = 0; i < out; i++) {
    float s = 0;
    for (int k = 0; k < n; k++)
      s = static_cast<float>(s + (vectorLeft ? v->pt[k] * m->mt[k][i] : m->mt[i][k] * v->pt[k]));
    w->pt[i] = s;
  }
  // An rarray word carries its element count in code, unlike the matrix and map words, which get
  // 0.
  place(l, WD_RARRAYCONST, w, w->size);
  return 1;
}

// A matrix and a number; numberLeft for number + - * matrix.
int scaled(S_CMWD* l, const S_CMWD* r, int c, bool numberLeft) {
  const S_VAMT* a = mt(numberLeft ? r : l);
  double x = numberOf(numberLeft ? l : r);
  if (c == DIVIDE) {
    if (numberLeft) return -1;
    if (x == 0) return wrer("[2154] Division by zero");
  }
  // The reciprocal is formed in double precision and rounded once, and division then multiplies by
  // it: dividing by 8 multiplies each element by 0.125.
  float f = static_cast<float>(x), inverse = c == DIVIDE ? static_cast<float>(1 / x) : 0;
  S_VAMT* m = mkbfmt(rowsOf(a), colsOf(a));
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) {
      float e = a->mt[i][j];
      switch (c) {
        case PLUS: m->mt[i][j] = e + f; break;
        // The side of the number decides the sign: for element 2, 5 - matrix gives 3 and matrix -
        // 5 gives -3.
        case MINUS: m->mt[i][j] = numberLeft ? f - e : e - f; break;
        case TIMES: m->mt[i][j] = e * f; break;
        default: m->mt[i][j] = e * inverse;
      }
    }
  place(l, WD_MATRIXCONST, m, 0);
  return 1;
}

// The right's columns after the left's; the row counts must agree (the
// operation fails without a message otherwise).
int joined(S_CMWD* l, const S_CMWD* r) {
  const S_VAMT* a = mt(l);
  const S_VAMT* b = mt(r);
  int n = rowsOf(a), p = colsOf(a), q = colsOf(b);
  if (!n || n != rowsOf(b)) return 0;
  // Added in 64 bits, since the sum of two int column counts could overflow before it is compared.
  if (static_cast<long long>(p) + q > 0x7fffffff) return 0;
  S_VAMT* m = mkbfmt(n, p + q);
  if (!m) return 0;
  for (int i = 0; i < n; i++) {
    memcpy(m->mt[i], a->mt[i], sizeof(float) * static_cast<size_t>(p));
    // The right's row starts after the left's p columns: 2 by 3 joined with 2 by 2 gives 2 by 5,
    // the right filling columns 3 and 4.
    memcpy(m->mt[i] + p, b->mt[i], sizeof(float) * static_cast<size_t>(q));
  }
  place(l, WD_MATRIXCONST, m, 0);
  return 1;
}

// Requires equal shapes, since b is indexed within a's bounds. The tolerance is an absolute
// difference, not one relative to the elements' size; two empty matrices are equal.
bool nearlyEqual(const S_VAMT* a, const S_VAMT* b) {
  for (int i = 0; i < rowsOf(a); i++)
    for (int j = 0; j < colsOf(a); j++)
      if (std::fabs(static_cast<double>(a->mt[i][j]) - b->mt[i][j]) > kRealTolerance) return false;
  return true;
}

int matrices(S_CMWD* l, S_CMWD* r, int c) {
  int L = l->type, R = r->type;
  if (L == WD_MATRIXCONST && R == WD_MATRIXCONST) {
    switch (c) {
      case PLUS:
      case MINUS: return elementWise(l, r, c);
      case TIMES: return product(l, r);
      case JOIN: return joined(l, r);
      case EQ:
        // Matrices of different shapes are an error under ==, while != below simply answers true
        // for them.
        if (!sameShape(mt(l), mt(r))) return wrer("[2170] non-matching matrix dimensions");
        setLogical(l, nearlyEqual(mt(l), mt(r)));
        return 1;
      case NE:
        // The shape test must come first: it keeps nearlyEqual from reading outside the smaller
        // matrix.
        setLogical(l, !sameShape(mt(l), mt(r)) || !nearlyEqual(mt(l), mt(r)));
        return 1;
      default: return -1;
    }
  }
  if (c == TIMES && L == WD_RARRAYCONST && R == WD_MATRIXCONST) return vectorProduct(l, r, true);
  if (c == TIMES && L == WD_MATRIXCONST && R == WD_RARRAYCONST) return vectorProduct(l, r, false);
  bool arithmetic = c >= PLUS && c <= DIVIDE;
  if (arithmetic && L == WD_MATRIXCONST && isNumber(r)) return scaled(l, r, c, false);
  if (arithmetic && isNumber(l) && R == WD_MATRIXCONST) return scaled(l, r, c, true);
  return -1;
}

// ---- maps

// Header words: the statistics minimum,
// maximum and mean at word 19 on, the root-mean-square deviation at 54.
enum { MAP_HEADER = 1024, MAP_MIN = 19, MAP_MAX = 20, MAP_MEAN = 21, MAP_RMS = 54 };

struct S_MAPVIEW {
  int size[3];
  int layers;
  long long count;  // values, never more than the block holds
};

// False when there is no block or it is too short for the header; the callers then answer -1,
// before anything reads the statistics words.
bool viewOf(const S_VAMP* m, S_MAPVIEW* v) {
  if (!m || !m->fi || m->bytes < MAP_HEADER) return false;
  mapSizes(m, &v->size[0], &v->size[1], &v->size[2]);
  // A layer count of zero or less is read as one layer, so such maps match single-layer ones.
  v->layers = m->layers > 0 ? m->layers : 1;
  v->count = mapValueCount(m);
  return true;
}

float* statsOf(S_VAMP* m) { return static_cast<float*>(m->fi); }

// A scratch copy of the map (header and values).
S_VAMP* copyMap(const S_VAMP* m) {
  S_VAMP* t = mkbfmp(m->bytes, m->layers);
  if (!t) return nullptr;
  memcpy(t->fi, m->fi, static_cast<size_t>(m->bytes));
  return t;
}

// Minimum, maximum, mean and root-mean-square deviation anew.
void restat(S_VAMP* m, long long n) {
  float* h = statsOf(m);
  // With no values the copied header keeps its statistics; this also guards the read of grid[0]
  // and the divisions by n.
  if (n <= 0) return;
  double lo = m->grid[0], hi = m->grid[0], sum = 0, squares = 0;
  for (long long i = 0; i < n; i++) {
    double x = m->grid[i];
    lo = x < lo ? x : lo;
    hi = x > hi ? x : hi;
    sum += x;
    squares += x * x;
  }
  // Mean of the squares less the square of the mean: values 1 and 3 give (10 - 16 / 2) / 2 = 1,
  // with mean 2.
  double variance = (squares - sum * sum / n) / n;
  h[MAP_MIN] = static_cast<float>(lo);
  h[MAP_MAX] = static_cast<float>(hi);
  h[MAP_MEAN] = static_cast<float>(sum / n);
  // Rounding can leave a nearly constant map with a slightly negative variance, whose square root
  // would not be a number.
  h[MAP_RMS] = variance > 0 ? static_cast<float>(std::sqrt(variance)) : 0.f;
}

int mapWithMap(S_CMWD* l, const S_CMWD* r, int c) {
  const S_VAMP* a = static_cast<const S_VAMP*>(l->value);
  const S_VAMP* b = static_cast<const S_VAMP*>(r->value);
  S_MAPVIEW va, vb;
  if (!viewOf(a, &va) || !viewOf(b, &vb)) return -1;
  if (memcmp(va.size, vb.size, sizeof va.size) != 0 || va.layers != vb.layers)
    return wrer("[2144] non-matching maps dimensions");
  S_VAMP* m = copyMap(a);
  if (!m) return 0;
  for (long long i = 0; i < va.count; i++) {
    float x = m->grid[i], y = b->grid[i];
    m->grid[i] = c == PLUS ? x + y : c == MINUS ? x - y : c == TIMES ? x * y : x / y;
  }
  // The result's extremes and deviation don't follow from the operands' statistics, so the values
  // are scanned again.
  restat(m, va.count);
  place(l, WD_MAPCONST, m, 0);
  return 1;
}

// A map and a number; numberLeft for number + - * map.
int mapWithNumber(S_CMWD* l, const S_CMWD* r, int c, bool numberLeft) {
  const S_VAMP* a = static_cast<const S_VAMP*>((numberLeft ? r : l)->value);
  double x = numberOf(numberLeft ? l : r);
  S_MAPVIEW v;
  if (!viewOf(a, &v) || (numberLeft && c == DIVIDE)) return -1;
  if (c == DIVIDE) {
    if (x == 0) return wrer("[2155] Division by zero");
    // Division becomes multiplication by the reciprocal, so the value loop and the statistics
    // below need no case for it.
    x = 1 / x;
    c = TIMES;
  }
  S_VAMP* m = copyMap(a);
  if (!m) return 0;
  float f = static_cast<float>(x);
  float* h = statsOf(m);
  for (long long i = 0; i < v.count; i++) {
    float& e = m->grid[i];
    e = c == PLUS ? e + f : c == TIMES ? e * f : numberLeft ? f - e : e - f;
  }
  // Both are read before either word is written, since a negative factor or a reversed subtraction
  // swaps them. The statistics are derived from the header, without another pass over the values.
  float lo = h[MAP_MIN], hi = h[MAP_MAX];
  if (c == TIMES) {
    // A negative factor turns the order round: a range of 1 to 3 times -2 becomes -6 to -2.
    h[MAP_MIN] = f > 0 ? lo * f : hi * f;
    h[MAP_MAX] = f > 0 ? hi * f : lo * f;
    h[MAP_MEAN] *= f;
    // A deviation can't be negative, so it scales by the factor's size; the shifts below leave it
    // as it is.
    h[MAP_RMS] *= std::fabs(f);
  } else if (c == MINUS && numberLeft) {
    // The largest value gives the smallest difference: 10 minus a range of 1 to 3 runs from 7 to
    // 9.
    h[MAP_MIN] = f - hi;
    h[MAP_MAX] = f - lo;
    h[MAP_MEAN] = f - h[MAP_MEAN];
  } else {
    float d = c == PLUS ? f : -f;
    h[MAP_MIN] += d;
    h[MAP_MAX] += d;
    h[MAP_MEAN] += d;
  }
  place(l, WD_MAPCONST, m, 0);
  return 1;
}

int maps(S_CMWD* l, S_CMWD* r, int c) {
  // Maps have arithmetic only; joins and comparisons get -1 here.
  if (c < PLUS || c > DIVIDE) return -1;
  if (l->type == WD_MAPCONST && r->type == WD_MAPCONST) return mapWithMap(l, r, c);
  if (l->type == WD_MAPCONST && isNumber(r)) return mapWithNumber(l, r, c, false);
  if (isNumber(l) && r->type == WD_MAPCONST) return mapWithNumber(l, r, c, true);
  return -1;
}

}  // namespace binmatrix

int vkMatrixOperation(S_CMWD* l, S_CMWD* r, int c) {
  // Matrices are tested first, so a matrix paired with a map goes to the matrix rules, which have
  // none for it and return -1.
  if (l->type == WD_MATRIXCONST || r->type == WD_MATRIXCONST) return binmatrix::matrices(l, r, c);
  if (l->type == WD_MAPCONST || r->type == WD_MAPCONST) return binmatrix::maps(l, r, c);
  return -1;
}
